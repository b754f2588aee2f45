/*
 * Test client that records each request in `requests` and answers through the `answer` callback,
 * or with Unreachable when none is set. Download writes the answer's body to the target through
 * the same side file, cap, acceptance check and rename as the real client.
 */
#include "platform/httpclient_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"

namespace papyrion {

HttpResult RecordingHttpClient::Ok(std::string body) {
    HttpResult result;
    result.outcome = HttpResult::Outcome::kAnswered;
    result.status = 200;
    result.body = std::move(body);
    return result;
}

HttpResult RecordingHttpClient::Unreachable() {
    HttpResult result;
    result.outcome = HttpResult::Outcome::kUnreachable;
    result.error = "no site in this test";
    return result;
}

// The request is stored first and the callback gets the stored copy. final_url defaults to the
// requested address.
HttpResult RecordingHttpClient::Respond(RecordedHttpRequest request) {
    requests.push_back(request);
    HttpResult result = answer ? answer(requests.back()) : Unreachable();
    if (result.final_url.empty()) result.final_url = requests.back().url;
    return result;
}

HttpResult RecordingHttpClient::Get(const HttpRequest& request) {
    return Respond({"GET", request.url, request.headers, {}, {}});
}

HttpResult RecordingHttpClient::PostForm(
    const HttpRequest& request, const std::vector<std::pair<std::string, std::string>>& form) {
    return Respond({"POST", request.url, request.headers, EncodeForm(form), {}});
}

HttpResult RecordingHttpClient::Download(const HttpRequest& request,
                                         const std::filesystem::path& target,
                                         const AcceptDownload& accept) {
    HttpResult result = Respond({"DOWNLOAD", request.url, request.headers, {}, target});
    // The body is moved out, so a download result never carries a body.
    const std::string body = std::move(result.body);
    result.body.clear();
    if (!result.Ok()) return result;
    // The cap is checked against the whole body at once, before any file is made.
    if (body.size() > request.limits.max_bytes) {
        result.outcome = HttpResult::Outcome::kTooLarge;
        return result;
    }
    std::filesystem::path side;
    const int fd = CreateSideFile(target, side, 0644);
    if (fd < 0) {
        result.outcome = HttpResult::Outcome::kNotWritten;
        result.error = std::strerror(errno);
        return result;
    }
    // A single write is made; anything short of the full size counts as a failure.
    const bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    ::close(fd);
    if (!written) {
        result.outcome = HttpResult::Outcome::kNotWritten;
    } else if (accept && !accept(side)) {
        result.outcome = HttpResult::Outcome::kRejected;
    } else if (RenameDurably(side, target)) {
        result.outcome = HttpResult::Outcome::kNotWritten;
    } else {
        return result;
    }
    ::unlink(side.c_str());
    return result;
}

}  // namespace papyrion
