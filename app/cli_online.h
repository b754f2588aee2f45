#pragma once
// papyrion-cli --check-update and --fetch-stationery: the online services
// for administrators and scripts, and for testing from outside.

#include "cli_options.h"
#include "core/userinterface.h"

namespace papyrion {

// Runs the online commands of `options` with the saved settings; messages
// go through `ui`, results to standard output. Returns the exit status: 0
// when everything asked for worked, 1 otherwise.
int RunOnlineCommands(const CliOptions& options, UserInterface& ui);

}  // namespace papyrion
