#pragma once
// What the configuration window shows of the update check: the status line
// (Label69) and whether a downloaded installer can be started from there.
// The check itself lives with the online services.

#include <string>

namespace papyrion::ui {

class UpdateService {
  public:
    virtual ~UpdateService() = default;
    // The last answer of this run's check, as the user reads it; "" while
    // no check has run.
    virtual std::string StatusText() = 0;
    // Whether a newer version is on disk and may be installed.
    virtual bool DownloadEnabled() = 0;
};

// A program without update checks: it never has a status or a download.
class NoUpdateService : public UpdateService {
  public:
    std::string StatusText() override { return {}; }
    bool DownloadEnabled() override { return false; }
};

}  // namespace papyrion::ui
