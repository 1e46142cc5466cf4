// The print session of one dialog: the current printer's PPD handle, its identifier (the CUPS
// queue name), the destination type and the named data items the host keeps for the session.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vq::host {

// Destination types in the host's numbering.
enum class DestinationType : int {
  kPrinter = 1,
  kFile = 2,
  kFax = 3,
  kPreview = 4,
  kProcessPDF = 5,
};

// Session data item under which the host keeps the PPD handle.
inline constexpr const char* kPPDReferenceItem = "kPMPPDReference";

inline constexpr int kSessionNoErr = 0;
inline constexpr int kSessionItemNotFound = -30891;  // the host's "data not found"

// A session data item: the PPD handle, a number, or text.
using SessionItem = std::variant<ppd_file_t*, std::int64_t, std::string>;

class PrintSession {
 public:
  PrintSession() = default;
  // The PPD is not owned: the host opened it and closes it after the dialog.
  void SetPPD(ppd_file_t* ppd);
  void SetCurrentPrinterID(std::optional<std::string> id) { printerId_ = std::move(id); }
  void SetDestinationType(DestinationType type) { destination_ = type; }
  void SetDataItem(std::string_view key, SessionItem item);
  void RemoveDataItem(std::string_view key);

  // The item under `key`; kSessionItemNotFound in `error` when missing.
  std::optional<SessionItem> GetDataItem(std::string_view key, int* error = nullptr) const;
  ppd_file_t* PPD() const;
  // The current printer's identifier; empty when no printer is chosen.
  const std::optional<std::string>& CurrentPrinterID() const { return printerId_; }
  DestinationType GetDestinationType() const { return destination_; }

 private:
  std::map<std::string, SessionItem, std::less<>> items_;
  std::optional<std::string> printerId_;
  DestinationType destination_ = DestinationType::kPrinter;
};

}  // namespace vq::host
