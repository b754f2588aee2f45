/*
 * The libcurl implementation of HttpClient: Get, PostForm and Download each override the
 * interface, and they share one private Session held by pointer, which is why copying is deleted.
 */
#pragma once
// The HTTP client of this platform, on libcurl.

#include <memory>

#include "platform/httpclient.h"

namespace papyrion {

class CurlHttpClient : public HttpClient {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpResult Get(const HttpRequest& request) override;
    HttpResult PostForm(const HttpRequest& request,
                        const std::vector<std::pair<std::string, std::string>>& form) override;
    HttpResult Download(const HttpRequest& request, const std::filesystem::path& target,
                        const AcceptDownload& accept = {}) override;

  private:
    // Only declared here, so its members stay out of this header; the destructor is declared out
    // of line because unique_ptr needs Session complete where it is destroyed.
    struct Session;
    std::unique_ptr<Session> session_;
};

}  // namespace papyrion
