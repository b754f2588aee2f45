#pragma once
// A stand-in for the maker's web site: testsupport/loopback_site.py on a
// free port of 127.0.0.1, answering from a scenario the test sets and
// logging every request it gets. Started by the constructor, ended (by its
// process id) by the destructor.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/files.h"

namespace papyrion::test {

struct SiteRoute {
    std::string method;  // empty: any
    std::string path;    // without the query
    int status = 200;
    std::string body;
    std::filesystem::path body_file;  // served instead of `body` when set
    int repeat = 1;
    std::vector<std::pair<std::string, std::string>> headers;
    // normal | chunked | truncated | stall | trickle | endless (see the script)
    std::string mode = "normal";
    double seconds = 60;
    std::vector<std::pair<std::string, std::string>> when_form;
    std::string when_cookie;
};

struct SiteRequest {
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case

    std::string Header(const std::string& lower_name) const;
};

class LoopbackSite {
  public:
    // Fails the test (and leaves Port() 0) when the site cannot start.
    explicit LoopbackSite(std::vector<SiteRoute> routes = {});
    ~LoopbackSite();
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    // Takes effect from the next request on. Unmatched requests get
    // `fallback` (a 404 page unless set).
    void SetRoutes(std::vector<SiteRoute> routes);
    void SetFallback(SiteRoute fallback);

    int Port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    // Every request so far, in order.
    std::vector<SiteRequest> Requests() const;

  private:
    void WriteScenario() const;

    TempFolder folder_;
    std::vector<SiteRoute> routes_;
    SiteRoute fallback_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace papyrion::test
