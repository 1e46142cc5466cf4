// The printer's settings page in the web interface ("Velmora Settings"): its device URI and the
// printer's public key, behind the administrator's login. The defaults of every job option are
// PAPPL's own "Printing Defaults" page, which knows our vendor attributes too.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "app_context.h"

namespace printerapp {

// pappl_pr_create_cb_t: adds the settings page of a new or restored printer; `data` is the
// AppContext.
void AddSettingsPage(pappl_printer_t* printer, void* data);

// Points the printer at a new device: PAPPL 1.3 fixes a printer's device URI at creation, so the
// printer is made again under the same name, driver and defaults. Answers the new printer, or
// nullptr with `error` (the printer then keeps its device).
pappl_printer_t* ChangeDeviceUri(AppContext& app, pappl_printer_t* printer, const std::string& uri,
                                 std::string& error);

}  // namespace printerapp
