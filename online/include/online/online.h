#pragma once
// What every online operation works with: the HTTP session, the site, the
// data folder, texts, the event log and the limits of each kind of request.
// The operations block while they talk to the site: the windows run them on
// a worker thread and apply the results on their own.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "online/site.h"
#include "platform/httpclient.h"

namespace papyrion {

struct OnlineLimits {
    HttpLimits version_answer;  // the update check's answer: under 300 bytes
    HttpLimits version_history;
    HttpLimits log_in;
    HttpLimits file_list;
    HttpLimits stationery;  // one PDF
    HttpLimits package;     // one installer package

    // Connect 10 s, abort below 1 byte/s for 30 s, 60 s in all for text
    // answers; files have a size cap and a generous total.
    static OnlineLimits Defaults();
};

// Filtered event-log entries ("00701I", "00703I"); EventLog::LogEvent in the
// program. May be empty.
using LogEventFn = std::function<void(std::string_view code, std::string_view text)>;

struct OnlineContext {
    HttpClient& http;
    SiteAddresses site;
    std::string data_dir;  // the application data folder, ending in "/"
    TranslateFn translate;
    LogEventFn log_event;
    OnlineLimits limits = OnlineLimits::Defaults();
    // Set from another thread to give up the requests under way.
    const std::atomic<bool>* cancel = nullptr;
    // The start-up window's activity log, one message a line (may be empty).
    std::function<void(const std::string& message)> activity;

    std::string Text(std::string_view keyword) const;
    void Activity(const std::string& message) const;
};

}  // namespace papyrion
