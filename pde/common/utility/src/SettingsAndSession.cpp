// The print session's items and printer identity, and the print-settings writers.
#include "pde/SettingsAndSession.h"

#include <cstring>
#include <string>

#include "vq/text.h"

// Reads typed items from a print session, writes values into print settings, reports the OS
// version in Gestalt form and tests group membership. The settings writers all funnel into
// SetValueToSettingsWithTicketKeyAndLock, which checks and rewrites the text before storing it.
// The version is derived once from the host's release string and cached in osVersion; the user
// tests go through the identity service. Success is 0 in some functions and true in others, so
// check each one's return type.
VQ_PDE_BEGIN

int GetPPDRefFromSession(const vq::host::PrintSession* session, ppd_file_t*& out) {
  out = nullptr;
  if (session == nullptr) return kParamErr;
  int error = 0;
  const auto item = session->GetDataItem(vq::host::kPPDReferenceItem, &error);
  if (!item) return error;
  if (auto* const* ppd = std::get_if<ppd_file_t*>(&*item)) out = *ppd;
  return kNoErr;
}

// Unlike GetPPDRefFromSession, a wrong type counts as not found, and out keeps its old value on
// failure. The stored 64-bit number is narrowed to 32 bits.
int GetTicketFromSession(const vq::host::PrintSession* session, std::string_view key,
                         std::int32_t& out) {
  if (session == nullptr) return kPMDataNotFound;
  const auto item = session->GetDataItem(key);
  if (!item) return kPMDataNotFound;
  const auto* number = std::get_if<std::int64_t>(&*item);
  if (number == nullptr) return kPMDataNotFound;
  out = static_cast<std::int32_t>(*number);
  return kNoErr;
}

// Appends to the string rather than replacing it, and returns 0 on success or 1 on failure.
int SetPrinterString(const vq::host::PrintSession* session, std::string* str) {
  if (session == nullptr || str == nullptr) return 1;
  const auto& id = session->CurrentPrinterID();
  if (!id) return 1;
  str->append(*id);
  return 0;
}

// Appends the printer first and then the key: "Office" and ".tray" add "Office.tray" to whatever
// out already holds.
bool CreateKeyWithCurrentPrinter(const char* key, const char* printer, std::string* out) {
  if (key == nullptr || printer == nullptr || out == nullptr) return false;
  out->append(printer);
  out->append(key);
  return true;
}

int SetValueToSettingsWithTicketKeyAndLock(const char* value, vq::host::PrintSettings* settings,
                                           const char* key, bool lock) {
  if (value == nullptr || settings == nullptr || key == nullptr) return kParamErr;
  std::string_view text = value;
  if (!vq::text::IsValidUtf8(text)) return kMemFullErr;
  // The fullwidth broken bar (U+FFE4) is written as "|".
  static constexpr std::string_view kBrokenBar = "\xEF\xBF\xA4";
  std::string stored;
  stored.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The mark takes three bytes in UTF-8, so five bytes of "a", mark, "b" become the three of
    // "a|b". Since the text was validated, a match cannot begin in the middle of another
    // character.
    if (text.compare(i, kBrokenBar.size(), kBrokenBar) == 0) {
      stored.push_back('|');
      i += kBrokenBar.size();
    } else {
      stored.push_back(text[i++]);
    }
  }
  return settings->SetValue(key, stored, lock);
}

int SetIntegerValueToSettings(int value, vq::host::PrintSettings* settings, const char* key,
                              bool lock) {
  return SetValueToSettingsWithTicketKeyAndLock(std::to_string(value).c_str(), settings, key, lock);
}

bool SetCStringToTicket(vq::host::PrintSettings* settings, const char* value, const char* key,
                        bool lock) {
  if (value == nullptr) return false;
  // The value passes through a 256-byte buffer: what does not fit is stored as the empty string.
  const std::size_t length = std::strlen(value);
  // Text that is not valid UTF-8 is also stored as empty, so a true result does not prove that the
  // value itself was kept.
  const bool fits = length <= 255 && vq::text::IsValidUtf8(std::string_view(value, length));
  return SetValueToSettingsWithTicketKeyAndLock(fits ? value : "", settings, key, lock) == kNoErr;
}

VQ_PDE_END
