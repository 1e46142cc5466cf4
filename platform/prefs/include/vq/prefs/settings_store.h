// Remembered values kept in the print settings between dialogs. On this host the panels keep
// their remembered values in the job's print settings under "...Reference" keys; the dialog host
// loads them from the user's preference file into a new dialog's settings and saves them back
// when the dialog is done, through the same atomic, locked file as the legacy store.
#pragma once

#include <string>
#include <string_view>

#include "vq/host/print_settings.h"
#include "vq/prefs/prefs.h"

namespace vq::prefs {

class SettingsBackedStore {
 public:
  explicit SettingsBackedStore(std::string userFile);

  // A key the panels remember values under: a print-settings key ending in "Reference".
  static bool IsRememberedKey(std::string_view key);
  // Copies every remembered value into `settings`; keys locked there keep their value. Returns
  // the number of values copied.
  int LoadInto(vq::host::PrintSettings& settings) const;
  // Stores every remembered value of `settings`; other keys never reach the file. False with a
  // message when the file cannot be written.
  bool SaveFrom(const vq::host::PrintSettings& settings, std::string& error);

 private:
  std::string path_;
};

}  // namespace vq::prefs
