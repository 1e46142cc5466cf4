// The PAPPL system of velmora-printer-app: its creation from the command line's options, the
// state file and per-printer settings, the administrator's login, and the hooks that keep job
// secrets out of the job's attributes.
#pragma once

#include <pappl/pappl.h>

#include "app_context.h"

namespace printerapp {

inline constexpr const char* kAppName = "velmora-printer-app";

// pappl_ml_system_cb_t; `data` is the AppContext.
pappl_system_t* CreateSystem(int numOptions, cups_option_t* options, void* data);

// pappl_ml_usage_cb_t: the --help text.
void PrintUsage(void* data);

}  // namespace printerapp
