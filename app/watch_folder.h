#pragma once
// papyrion-cli --watch DIR: unattended use. Every accepted file that appears
// in DIR, once it is completely written (closed after writing, or moved in),
// goes through the processing run on its own, once; the files DIR holds at
// the start are taken too. The kernel tells us about new files (inotify):
// nothing is polled.
//
// - Outputs go where the settings and options say. This program's own files
//   (outputs, temporary and side files: IsOwnFileName) are never inputs,
//   nor is a file the run wrote under another name (an archive inside DIR,
//   an input replaced by its result).
// - A file that fails is moved into DIR/failed (under a free name) with the
//   reason on stderr and in the event log, and is not tried again.
// - Which files were processed is kept in the application data folder, so
//   that a restart of the watch (a new log-in, a restarted service) does not
//   print or mail them again; a file that is written anew is a new file.
// - SIGTERM and SIGINT let the current file finish (its output appears whole
//   or not at all) and end the watch with status 0. A file whose run failed
//   because the stop reached its helpers (LibreOffice) stays where it is and
//   is taken at the next start.

#include <string>

#include "core/runstate.h"
#include "core/sortedpathlist.h"
#include "core/userinterface.h"
#include "processing/processingrun.h"

namespace papyrion {

// The name of the folder inside DIR that failed files are moved to.
inline constexpr const char* kFailedFolderName = "failed";

// Why `folder` cannot be watched ("" when it can): it must be a directory.
std::string WatchFolderProblem(const std::string& folder);

// Watches `folder` with `run` (its action code and settings set by the
// caller) until SIGTERM or SIGINT. Every output is printed on stdout on a
// line of its own as it is made. `mailed` holds the outputs handed to the
// mail program, which stay on disk; every other temporary file of a file's
// run is removed once the file is done. Returns the exit status: 0 after a
// stop, 1 when the folder cannot be watched or disappears.
int WatchFolder(const std::string& folder, RunState& state, ProcessingRun& run,
                const SortedPathList& mailed, UserInterface& ui);

}  // namespace papyrion
