// PAPPL 1.3 behaviour the application must change but PAPPL offers no setting for: the log level
// PAPPL's /logs page can set, the DNS-SD device search without an avahi-daemon, web forms that
// change state without a login, and the release of a job that has no document. The application
// replaces those public PAPPL functions for the process (PAPPL calls them through the dynamic
// linker too) and passes on to the originals.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

// Whether an avahi-daemon answers on its socket; without one, DNS-SD stays off.
bool DnsSdAvailable();

// The administrator's login check the web forms of `system` must pass before PAPPL reads them.
using AdminCheck = http_status_t (*)(pappl_client_t* client);
void InstallPapplHooks(pappl_system_t* system, AdminCheck checkAdministrator);

}  // namespace printerapp
