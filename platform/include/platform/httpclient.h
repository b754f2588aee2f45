#pragma once
// HTTP requests to the maker's web site: short text answers, file downloads
// and the account log-in. One client is one session: cookies the site sets
// live in the client's memory (never on disk) and go with its later requests.
// A client serves one request at a time; a worker thread may own it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace papyrion {

// The client names itself as the program always has: some sites answer by
// the user agent.
inline constexpr std::string_view kHttpUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

struct HttpLimits {
    // Time to set up the connection (name lookup, TCP and TLS).
    std::chrono::milliseconds connect{std::chrono::seconds(10)};
    // A transfer slower than `low_speed_bytes` per second for `low_speed_time`
    // is given up.
    long low_speed_bytes = 1;
    std::chrono::seconds low_speed_time{30};
    // The whole request; zero for none.
    std::chrono::milliseconds total{std::chrono::seconds(60)};
    // The most body bytes taken. Counted while receiving, so a body whose
    // length was never announced (chunked, or ended by closing) is stopped
    // at the cap too.
    std::uint64_t max_bytes = 64 * 1024;
    // Redirects followed, only to the same scheme, host and port.
    int max_redirects = 3;
};

struct HttpRequest {
    // http:// or https:// only; https is checked against the system's
    // certificate authorities.
    std::string url;
    // Extra header lines ("Accept: text/html, */*").
    std::vector<std::string> headers;
    HttpLimits limits;
    // Set from another thread to abandon the request; checked while waiting
    // and receiving.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResult {
    enum class Outcome {
        kAnswered,         // the site answered; `status` holds its code
        kUnreachable,      // no connection (name unknown, refused, TLS failed)
        kTimedOut,         // a limit of time or speed passed
        kTooLarge,         // the body passed max_bytes
        kRedirectRefused,  // a redirect to another scheme or host, or too many
        kIncomplete,       // the body ended before its announced end
        kNotWritten,       // the downloaded file could not be written or kept
        kRejected,         // a download whose content the caller did not accept
        kCancelled,
        kBadRequest,  // a URL that is not http(s) or cannot be parsed
        kFailed,      // anything else the transfer reported
    };
    Outcome outcome = Outcome::kFailed;
    long status = 0;
    std::string body;       // empty for a download
    std::string final_url;  // after redirects
    std::string error;      // what went wrong, in words

    bool Answered() const { return outcome == Outcome::kAnswered; }
    // A 2xx answer received whole.
    bool Ok() const { return Answered() && status >= 200 && status < 300; }
};

// Called with the complete downloaded bytes (in the side file) before they
// replace the target; false keeps the old target.
using AcceptDownload = std::function<bool(const std::filesystem::path& side_file)>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;

    virtual HttpResult Get(const HttpRequest& request) = 0;
    // A form POST (application/x-www-form-urlencoded); names and values are
    // encoded here. Redirects are not followed: the form would go along.
    virtual HttpResult PostForm(const HttpRequest& request,
                                const std::vector<std::pair<std::string, std::string>>& form) = 0;
    // Receives the body into a new file beside `target`, which replaces the
    // target (renamed over it, never written through a link there) only after
    // a 2xx answer that arrived whole and that `accept` took. Any other end
    // leaves the target as it was and no side file behind.
    virtual HttpResult Download(const HttpRequest& request, const std::filesystem::path& target,
                                const AcceptDownload& accept = {}) = 0;
};

// "name=value&..." with both sides percent-encoded (everything but letters,
// digits and "-._~").
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& form);
// Percent-encodes every byte but letters, digits and "-._~".
std::string PercentEncode(std::string_view text);

}  // namespace papyrion
