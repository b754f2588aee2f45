/*
 * Performs HTTP GET, form POST and file downloads with libcurl, following redirects itself so each
 * target can be checked before anything is sent to it. Each public call builds a Sink that caps
 * and stores the body, in memory or in a side file, and passes it to Session::Transfer. Transfer
 * runs one easy handle per hop and maps libcurl's result to an Outcome. Cookies live only in
 * memory and are shared between the requests of one client through a share handle. Downloads go to
 * a side file beside the target and replace it only after syncing and the caller's acceptance
 * check.
 */
#include "platform/httpclient_curl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/atomicfile.h"
#include "platform/text.h"

namespace papyrion {
namespace {

namespace fs = std::filesystem;
using Outcome = HttpResult::Outcome;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Runs curl_global_init once per process, however many clients are built.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where a body goes: memory or the side file of a download. Either stops
// taking bytes past the cap.
class Sink {
  public:
    Sink(std::uint64_t cap, std::string* memory, int fd) : cap_(cap), memory_(memory), fd_(fd) {}

    // The cap is checked before anything is stored, so a chunk that would pass it is refused
    // whole. Example: cap 100, 90 received, a 20-byte chunk is refused.
    bool Take(const char* data, std::size_t size) {
        if (received_ + size > cap_) {
            too_large_ = true;
            return false;
        }
        received_ += size;
        if (memory_ != nullptr) {
            memory_->append(data, size);
            return true;
        }
        // Descriptor path: write failures are flagged so OutcomeOf can report kNotWritten instead
        // of a generic failure.
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd_, data + written, size - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                write_failed_ = true;
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The body of a redirect is not the answer.
    bool Reset() {
        received_ = 0;
        if (memory_ != nullptr) memory_->clear();
        // Truncating and rewinding let the next hop write from offset 0 into an empty file.
        if (fd_ >= 0) return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
        return true;
    }

    bool TooLarge() const { return too_large_; }
    bool WriteFailed() const { return write_failed_; }

  private:
    std::uint64_t cap_;
    std::string* memory_;
    int fd_;
    std::uint64_t received_ = 0;
    bool too_large_ = false;
    bool write_failed_ = false;
};

// libcurl hands over size*count bytes per call.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    // Anything but the full count makes curl stop with a write error.
    return sink->Take(data, size * count) ? size * count : 0;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which maps to kCancelled. A
// null flag never cancels.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

// A redirect is followed only when scheme, host and port all match the first address.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    friend bool operator==(const Origin&, const Origin&) = default;
};

// Returns nullopt when the address does not parse or lacks any of the three parts.
std::optional<Origin> OriginOf(const std::string& url) {
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    Origin origin;
    const auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK) return false;
        into = text;
        curl_free(text);
        return true;
    };
    if (!part(CURLUPART_SCHEME, 0, origin.scheme) || !part(CURLUPART_HOST, 0, origin.host) ||
        !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port)) {
        return std::nullopt;
    }
    origin.scheme = LowerCaseAscii(origin.scheme);
    origin.host = LowerCaseAscii(origin.host);
    return origin;
}

// One table from libcurl's codes to ours.
Outcome OutcomeOf(CURLcode code, const Sink& sink) {
    switch (code) {
        case CURLE_OK:
            return Outcome::kAnswered;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SEND_ERROR:
            return Outcome::kUnreachable;
        case CURLE_OPERATION_TIMEDOUT:
            return Outcome::kTimedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return Outcome::kTooLarge;
        // A write error comes from a Sink refusal, and its flags tell the size cap apart from a
        // failed disk write.
        case CURLE_WRITE_ERROR:
            if (sink.TooLarge()) return Outcome::kTooLarge;
            return sink.WriteFailed() ? Outcome::kNotWritten : Outcome::kFailed;
        case CURLE_ABORTED_BY_CALLBACK:
            return Outcome::kCancelled;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return Outcome::kIncomplete;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return Outcome::kBadRequest;
        case CURLE_TOO_MANY_REDIRECTS:
            return Outcome::kRedirectRefused;
        default:
            return Outcome::kFailed;
    }
}

}  // namespace

// Holds the share handle that carries cookies across every request and hop of one client.
struct CurlHttpClient::Session {
    std::unique_ptr<CURLSH, ShareDeleter> share;

    // One request, following redirects by hand so that each target is
    // checked before anything is sent to it.
    HttpResult Transfer(const HttpRequest& request, const std::string* post_body, Sink& sink,
                        std::string* memory) {
        HttpResult result;
        // Only http and https are accepted. The origin found here is also the one every redirect
        // must match.
        const std::optional<Origin> origin = OriginOf(request.url);
        if (!origin || (origin->scheme != "http" && origin->scheme != "https")) {
            result.outcome = Outcome::kBadRequest;
            result.error = "not a web address: " + request.url;
            return result;
        }
        std::unique_ptr<curl_slist, SlistDeleter> headers;
        for (const std::string& line : request.headers) {
            // curl_slist_append returns null and keeps the list on failure. On success `grown`
            // heads the same list, so the old pointer is released rather than freed before being
            // taken back.
            curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
            if (grown == nullptr) {
                result.error = "out of memory";
                return result;
            }
            headers.release();
            headers.reset(grown);
        }

        std::string url = request.url;
        // `redirects` counts the hops already followed; each hop gets a fresh easy handle.
        for (int redirects = 0;; ++redirects) {
            EasyHandle handle(curl_easy_init());
            if (!handle) {
                result.error = "the HTTP library could not start";
                return result;
            }
            CURL* h = handle.get();
            char error_text[CURL_ERROR_SIZE] = "";
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
            // libcurl's own following is off, so this loop sees every Location itself.
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(h, CURLOPT_USERAGENT, std::string(kHttpUserAgent).c_str());
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
            curl_easy_setopt(h, CURLOPT_SHARE, share.get());
            // An empty cookie file name turns the cookie engine on without reading any file.
            curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // cookies on, in memory only
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
            // NOSIGNAL keeps libcurl from using signals for its timeouts.
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(request.limits.connect.count()));
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.limits.low_speed_bytes);
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                             static_cast<long>(request.limits.low_speed_time.count()));
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(request.limits.total.count()));
            // Refuses at once a body announced larger than the cap; the sink
            // counts the rest.
            curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(request.limits.max_bytes));
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
            // The flag may be null; Progress treats null as never cancelled.
            curl_easy_setopt(h, CURLOPT_XFERINFODATA,
                             const_cast<std::atomic<bool>*>(request.cancel));
            if (post_body != nullptr) {
                // The size is set first so COPYPOSTFIELDS copies exactly that many bytes.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(post_body->size()));
                curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, post_body->c_str());
            }

            const CURLcode code = curl_easy_perform(h);
            result.final_url = url;
            result.outcome = OutcomeOf(code, sink);
            // The status is 0 when no answer arrived.
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
            if (code != CURLE_OK) {
                result.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
                // Both refusal paths, the announced size and the counted bytes, get the same
                // message naming the cap.
                if (sink.TooLarge() || code == CURLE_FILESIZE_EXCEEDED) {
                    result.error = "the answer is larger than " +
                                   std::to_string(request.limits.max_bytes) + " bytes";
                }
                return result;
            }
            char* location = nullptr;
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            // Only a 3xx with a Location on a GET or download is followed; a POST's redirect is
            // returned as it is.
            if (result.status < 300 || result.status >= 400 || location == nullptr ||
                post_body != nullptr) {
                return result;
            }
            const std::string next = location;
            const std::optional<Origin> next_origin = OriginOf(next);
            // The body of a redirect is not the answer.
            if (memory != nullptr) memory->clear();
            if (!next_origin || !(*next_origin == *origin)) {
                result.outcome = Outcome::kRedirectRefused;
                result.error = "redirect to another site refused: " + next;
                return result;
            }
            // With max_redirects 2, the hops at counts 0 and 1 are followed and a third redirect
            // is refused; with 0, the first one is.
            if (redirects >= request.limits.max_redirects) {
                result.outcome = Outcome::kRedirectRefused;
                result.error = "too many redirects";
                return result;
            }
            // A failed reset leaves errno from ftruncate or lseek for the message.
            if (!sink.Reset()) {
                result.outcome = Outcome::kNotWritten;
                result.error = std::strerror(errno);
                return result;
            }
            url = next;
        }
    }
};

CurlHttpClient::CurlHttpClient() : session_(std::make_unique<Session>()) {
    GlobalInit();
    session_->share.reset(curl_share_init());
    // If curl_share_init fails, share stays null, requests still run, and each hop keeps its own
    // cookies.
    if (session_->share) {
        curl_share_setopt(session_->share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
}

CurlHttpClient::~CurlHttpClient() = default;

// The body is returned whatever the outcome, holding whatever the last hop kept.
HttpResult CurlHttpClient::Get(const HttpRequest& request) {
    std::string body;
    Sink sink(request.limits.max_bytes, &body, -1);
    HttpResult result = session_->Transfer(request, nullptr, sink, &body);
    result.body = std::move(body);
    return result;
}

HttpResult CurlHttpClient::PostForm(const HttpRequest& request,
                                    const std::vector<std::pair<std::string, std::string>>& form) {
    const std::string encoded = EncodeForm(form);
    std::string body;
    Sink sink(request.limits.max_bytes, &body, -1);
    HttpResult result = session_->Transfer(request, &encoded, sink, &body);
    result.body = std::move(body);
    return result;
}

HttpResult CurlHttpClient::Download(const HttpRequest& request, const fs::path& target,
                                    const AcceptDownload& accept) {
    HttpResult result;
    fs::path side;
    // The side file gets mode 0644 exactly, whatever the umask.
    const int fd = CreateSideFile(target, side, 0644);
    if (fd < 0) {
        result.outcome = Outcome::kNotWritten;
        result.error = target.string() + ": " + std::strerror(errno);
        return result;
    }
    Sink sink(request.limits.max_bytes, nullptr, fd);
    result = session_->Transfer(request, nullptr, sink, nullptr);
    // Each later step runs only while `keep` holds, and the first failure sets the outcome and
    // error.
    bool keep = result.Ok();
    if (keep && ::fsync(fd) != 0) {
        result.outcome = Outcome::kNotWritten;
        result.error = target.string() + ": " + std::strerror(errno);
        keep = false;
    }
    if (::close(fd) != 0 && keep) {
        result.outcome = Outcome::kNotWritten;
        result.error = target.string() + ": " + std::strerror(errno);
        keep = false;
    }
    // The acceptance check sees the complete, synced file by its side path before it can replace
    // the target.
    if (keep && accept && !accept(side)) {
        result.outcome = Outcome::kRejected;
        result.error = "the downloaded content is not what was expected";
        keep = false;
    }
    if (keep) {
        if (const std::error_code error = RenameDurably(side, target)) {
            result.outcome = Outcome::kNotWritten;
            result.error = target.string() + ": " + error.message();
            keep = false;
        }
    }
    // After any failure the side file is removed and the target stays as it was.
    if (!keep) ::unlink(side.c_str());
    return result;
}

}  // namespace papyrion
