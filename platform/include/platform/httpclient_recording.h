#pragma once
// Test double of the HTTP client: records every request and answers from a
// function the test gives. A download whose answer is a 2xx writes the body
// to the target the way the real client does (beside it, then renamed).

#include <functional>
#include <string>
#include <vector>

#include "platform/httpclient.h"

namespace papyrion {

struct RecordedHttpRequest {
    std::string method;  // "GET", "POST" or "DOWNLOAD"
    std::string url;
    std::vector<std::string> headers;
    std::string form;  // the encoded form of a POST
    std::filesystem::path target;
};

class RecordingHttpClient : public HttpClient {
  public:
    // Without an answer function every request is unreachable.
    using Answer = std::function<HttpResult(const RecordedHttpRequest&)>;

    HttpResult Get(const HttpRequest& request) override;
    HttpResult PostForm(const HttpRequest& request,
                        const std::vector<std::pair<std::string, std::string>>& form) override;
    HttpResult Download(const HttpRequest& request, const std::filesystem::path& target,
                        const AcceptDownload& accept = {}) override;

    Answer answer;
    std::vector<RecordedHttpRequest> requests;

    // A 200 answer with `body`, and one that never connected.
    static HttpResult Ok(std::string body);
    static HttpResult Unreachable();

  private:
    HttpResult Respond(RecordedHttpRequest request);
};

}  // namespace papyrion
