#pragma once
// The running executable, its folder, and starting it again.

#include <filesystem>
#include <functional>
#include <string>

namespace papyrion {

// The file of the running executable (from /proc/self/exe).
std::filesystem::path RunningExecutable();
// The executable named by the text of /proc/self/exe. A package upgrade
// replaces the file while the program runs, and the kernel then adds
// " (deleted)": the path itself is where the program lives, now its new
// version, which a restart or the log-in entry must name.
std::filesystem::path ExecutableFromLink(const std::string& link);

// The program folder: where the shipped data files (Translate.txt,
// Email_Model.txt, icons/ ...) of a program at `executable` are read from,
// with a trailing "/". That is the executable's own folder when the data lie
// next to it (the build tree), else ../share/papyrion beside it (installed,
// also when a package is unpacked somewhere else). When neither holds them,
// the executable's folder, so that what is missing is reported there. Empty
// for an empty `executable`. Nothing is ever written into this folder: it may
// belong to the system; what the program writes goes to the application data
// folder.
std::string ProgramFolderFor(const std::filesystem::path& executable);

// ProgramFolderFor the running executable.
std::string ProgramFolder();

// Starts `executable` as a new, detached process with no arguments (its
// standard input from /dev/null), then calls `terminate` to end this one.
// When the new process cannot be started, throws std::runtime_error naming the
// executable and does not call `terminate`: ending the program without a
// successor would leave the user with nothing running.
void RestartProgram(const std::filesystem::path& executable,
                    const std::function<void()>& terminate);

}  // namespace papyrion
