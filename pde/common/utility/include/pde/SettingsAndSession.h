// The print session's items and printer identity, and the print-settings writers.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pde/ResultCodes.h"
#include "pde/namespace.h"
#include "vq/host/print_session.h"
#include "vq/host/print_settings.h"

VQ_PDE_BEGIN

// ---- Print session and printer identity -------------------------------------------------

// The session's PPD handle (nullptr when the item is missing); the session's error code, else 0.
int GetPPDRefFromSession(const vq::host::PrintSession* session, ppd_file_t*& out);
// A numeric session item; 0, or -30891 when missing or not a number.
int GetTicketFromSession(const vq::host::PrintSession* session, std::string_view key,
                         std::int32_t& out);
// Appends the current printer's identifier; 0, or 1 without a string or a printer.
int SetPrinterString(const vq::host::PrintSession* session, std::string* str);
// Appends printer then key to `out` (the per-printer preference key); false for a null argument.
bool CreateKeyWithCurrentPrinter(const char* key, const char* printer, std::string* out);

// ---- Print-settings writers ----------------------------------------------------------------

// Stores `value` (UTF-8) under `key`, every fullwidth broken bar (U+FFE4) written as "|".
// -50 for a null argument, -108 for invalid UTF-8, else the store's result.
int SetValueToSettingsWithTicketKeyAndLock(const char* value, vq::host::PrintSettings* settings,
                                           const char* key, bool lock);
int SetIntegerValueToSettings(int value, vq::host::PrintSettings* settings, const char* key,
                              bool lock);
// Stores the value, or the empty string when it is longer than 255 bytes or not valid UTF-8;
// true when the store succeeded.
bool SetCStringToTicket(vq::host::PrintSettings* settings, const char* value, const char* key,
                        bool lock);

VQ_PDE_END
