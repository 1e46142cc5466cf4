// The print options record: every value the job stream needs, gathered once before any output
// from the job options (the dialog plug-ins' ticket keys and a few CUPS options), the PPD and the
// command line. Gathering is table-driven: one table of rows per block, walked by one routine.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "job_arguments.h"
#include "vq/config.h"
#include "vq/joboptions.h"

namespace jobfilter {

using vq::joboptions::kTicketKeyPrefix;

struct PrintTypeBlock {
  std::int32_t PrintTypeTicketKey = -1;
  std::string PrintTypeUserNameTicketKey;
  std::string PrintTypePasswordTicketKey;  // as stored by the Print Type panel
  std::int32_t DocumentNameTypeTicketKey = -1;
  std::string DocumentNameTicketKey;
  std::string DelayPrintTicketKey;  // the first 17 bytes of the start time
};

// Job authentication and accounting: three credential groups (user, administrator, entered at
// print time). Passwords hold the Base64 key-transport text for the printer.
struct JBABlock {
  std::string JBAMacHostNameStringTicket;
  std::int32_t JBAManageTypeListTicketKey = -1;
  std::int32_t JBAUserIDListCtrlTicket = -1;
  std::string JBAUserIDTextEditTicket;
  std::string JBADomainNameTextEditTicket;
  std::string JBAUserPasswordTextEditTicket;
  std::string JBAAccountIDTextEditTicket;
  std::string JBAStorageIDTextEditTicket;
  std::string JBAStoragePasswordTextEditTicket;
  std::int32_t JBAUserInputRadioBtnTicket = -1;
  std::string JBAAdminUserIDTextEditTicket;
  std::string JBAAdminDomainNameTextEditTicket;
  std::string JBAAdminUserPasswordTextEditTicket;
  std::string JBAAdminAccountIDTextEditTicket;
  std::string JBAAdminStorageIDTextEditTicket;
  std::string JBAAdminStoragePasswordTextEditTicket;
  std::int32_t JBAInputStrgRadioBtnTicketKey = -1;
  std::string JBAInputStorageIDTextEditTicket;
  std::string JBAInputStoragePasswordTextEditTicket;
  std::string JBAInputUserIDTextEditTicket;
  std::string JBAInputDomainNameTextEditTicket;
  std::string JBAInputUserPasswordTextEditTicket;
  std::string JBAInputAccountIDTextEditTicket;
  std::string JBALoginTextEditTicket;
};

struct FeaturesBlock {
  std::string numberUp;  // "1" or "N<pages per sheet>"
  std::string Collate;
  std::string media;
  std::string InputSlot;
  std::string MediaType;
  std::string VQColorMode;
  std::string VQOutputMode;
  std::string VQStaple;
  std::string VQPunch;
  std::string VQNumPunchHoles;
  std::string Jog;
  std::string VQIntCoverSheet;
  std::string VQIntBackCoverSheet;
  std::string VQSignature;
  std::string VQSigVol;
  std::int32_t duplex = -1;  // 1 simplex, 2 long edge, 3 short edge
  std::string BookletMarginSwitchTicket;
  std::string BookletMarginMMShiftTicket;
};

struct PPDBlock {
  std::string printerLanguageEncoding;  // VQPrinterLanguageEncoding
  std::string pageSizeCommandDefault;   // default choice of VQEmitPageSizeCommand
};

// Owner and document names derived from the command line (users of Parts of the stream).
struct NameFields {
  std::string StdJBAUserName;
  std::string StdDocumentName;
  std::string PTStdDocumentName;
  std::string PTStdDocumentNameForUTF8;
};

struct PrintOptions {
  JobArguments job;  // the command line, options parsed once
  PrintTypeBlock printType;
  JBABlock jba;
  FeaturesBlock features;
  PPDBlock ppd;
  NameFields names;

  // UTF-8 mode: the printer takes UTF-8 names; otherwise names go out in Shift_JIS.
  bool Utf8Mode() const { return ppd.printerLanguageEncoding == "UTF-8"; }
};

// What the reading rules need besides the job options: the storage key material and the printer
// key for passwords.
struct ReadContext {
  const CupsOptions* options = nullptr;
  const vq::config::DriverConfig* config = nullptr;
};

// A reading rule stores the value of `key` into the text or integer destination.
using ReadRule = void (*)(const ReadContext& ctx, const char* key, std::string* text,
                          std::int32_t* integer, std::size_t width);

void GetTicketInteger(const ReadContext&, const char* key, std::string*, std::int32_t* integer,
                      std::size_t);
void GetTicketStringConvertedToPrtLang(const ReadContext&, const char* key, std::string* text,
                                       std::int32_t*, std::size_t width);
void GetTicketStringConvertedToPrtLangForUTF8(const ReadContext&, const char* key,
                                              std::string* text, std::int32_t*, std::size_t width);
void GetTicketPasswordStringConvertedToEncryption(const ReadContext&, const char* key,
                                                  std::string* text, std::int32_t*,
                                                  std::size_t width);
void GetNumberUpTicketString(const ReadContext&, const char* key, std::string* text, std::int32_t*,
                             std::size_t width);

// One row of a ticket table: key, reading rule, destination field (text or integer), width.
template <class Block>
struct TicketRow {
  const char* key;
  ReadRule rule;
  std::string Block::*text;
  std::int32_t Block::*integer;
  std::size_t width;
};

// Applies each row's rule in order into `block`; returns 1.
template <class Block>
int GetTicketFromArray(const ReadContext& ctx, std::span<const TicketRow<Block>> table,
                       Block& block) {
  for (const auto& row : table) {
    row.rule(ctx, row.key, row.text ? &(block.*row.text) : nullptr,
             row.integer ? &(block.*row.integer) : nullptr, row.width);
  }
  return 1;
}

// Fills the PPD block from the PPD named by $PPD (left empty when it cannot be opened).
void GetPPDOptions(PPDBlock& ppd);
// The first PPD attribute whose keyword begins with `name`, in the library's attribute order.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name);

// Runs the three block readers (print type, authentication, features) in order on the job's
// parsed options.
int GetTicketFromPDE(PrintOptions& options, const vq::config::DriverConfig& config);

// The one reader of the command line: takes the job's arguments (the option string parsed once),
// then gathers the whole record and the name fields; always returns 1.
int GetPrintOptions(int argc, char* argv[], PrintOptions& options,
                    const vq::config::DriverConfig& config);

// The fallback job owner from the job's user (owner rules of the mode).
std::string MakeStdJBAUserName(const char* user, bool utf8Mode);
// The four document-name fields from the job's title and the product type (absent: nullopt).
NameFields MakeDocumentNames(const char* title, bool utf8Mode, std::optional<int> productType);

// Document-name validation against a table of byte and two-byte ranges.
struct ValidateDataScale {
  struct Range {
    unsigned lo, hi;
  };
  std::span<const Range> bytes;
  std::span<const Range> words;
};
extern const ValidateDataScale docuNameValidateDataScale;
extern const ValidateDataScale docuNameValidateDataScaleForProduct02;
extern const ValidateDataScale docuNameValidateDataScaleForProduct03;
bool ValidateDada(std::string_view text, const ValidateDataScale& table);

}  // namespace jobfilter
