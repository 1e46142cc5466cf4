#include "print_options.h"

#include <openssl/crypto.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "secblobenc/secblobenc.h"
#include "utility_function_filter.h"

namespace jobfilter {
namespace {

// Lets a unique_ptr own the PPD, so that it is closed on every way out of GetPPDOptions.
struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// The value of an option, or nullptr when it is absent.
const char* Option(const ReadContext& ctx, const char* key) { return ctx.options->Get(key); }

// A text option as the panels wrote it, decoded from its first 1023 bytes; "" when absent.
std::string DecodedOption(const ReadContext& ctx, const char* key) {
  const char* value = Option(ctx, key);
  if (value == nullptr) return {};
  return vq::joboptions::DecodeTicketText(std::string_view(value).substr(0, 1023));
}

using PT = PrintTypeBlock;
using JBA = JBABlock;
using FB = FeaturesBlock;

// The builders fill a row in the order key, rule, text field, integer field, width. An integer row
// has no text field and no width.
template <class B>
constexpr TicketRow<B> Int(const char* key, std::int32_t B::*field) {
  return {key, GetTicketInteger, nullptr, field, 0};
}
template <class B>
constexpr TicketRow<B> Text(const char* key, std::string B::*field, std::size_t width,
                            ReadRule rule = GetTicketStringConvertedToPrtLang) {
  return {key, rule, field, nullptr, width};
}
template <class B>
constexpr TicketRow<B> Utf8(const char* key, std::string B::*field, std::size_t width) {
  return {key, GetTicketStringConvertedToPrtLangForUTF8, field, nullptr, width};
}
// The width of 2048 bounds the encrypted result, not the password as typed.
template <class B>
constexpr TicketRow<B> Password(const char* key, std::string B::*field) {
  return {key, GetTicketPasswordStringConvertedToEncryption, field, nullptr, 2048};
}

// Print type. Rows marked (U) in the UTF-8 variant re-encode with the UTF-8 rule.
#define VQ_PRINT_TYPE_ROWS(U)                                                                  \
  Int(VQ_JOB_OPTION_KEY("PrintTypeTicketKey"), &PT::PrintTypeTicketKey),                       \
      U(VQ_JOB_OPTION_KEY("PrintTypeUserNameTicketKey"), &PT::PrintTypeUserNameTicketKey, 73), \
      Text(VQ_JOB_OPTION_KEY("PrintTypePasswordTicketKey"), &PT::PrintTypePasswordTicketKey,   \
           2048),                                                                              \
      Int(VQ_JOB_OPTION_KEY("DocumentNameTypeTicketKey"), &PT::DocumentNameTypeTicketKey),     \
      U(VQ_JOB_OPTION_KEY("DocumentNameTicketKey"), &PT::DocumentNameTicketKey, 193),          \
      Text(VQ_JOB_OPTION_KEY("DelayPrintTicketKey"), &PT::DelayPrintTicketKey, 17)

// Authentication and accounting, common part then administrator part; (U) rows as above.
#define VQ_JBA_COMMON_ROWS(U)                                                                      \
  Text(VQ_JOB_OPTION_KEY("JBAMacHostNameStringTicket"), &JBA::JBAMacHostNameStringTicket, 33),     \
      Int(VQ_JOB_OPTION_KEY("JBAManageTypeListTicketKey"), &JBA::JBAManageTypeListTicketKey),      \
      Int(VQ_JOB_OPTION_KEY("JBAUserIDListCtrlTicket"), &JBA::JBAUserIDListCtrlTicket),            \
      U(VQ_JOB_OPTION_KEY("JBAUserIDTextEditTicket"), &JBA::JBAUserIDTextEditTicket, 253),         \
      Password(VQ_JOB_OPTION_KEY("JBAUserPasswordTextEditTicket"),                                 \
               &JBA::JBAUserPasswordTextEditTicket),                                               \
      Text(VQ_JOB_OPTION_KEY("JBADomainNameTextEditTicket"), &JBA::JBADomainNameTextEditTicket,    \
           65),                                                                                    \
      Text(VQ_JOB_OPTION_KEY("JBAAccountIDTextEditTicket"), &JBA::JBAAccountIDTextEditTicket, 33), \
      U(VQ_JOB_OPTION_KEY("JBAStorageIDTextEditTicket"), &JBA::JBAStorageIDTextEditTicket, 73),    \
      Password(VQ_JOB_OPTION_KEY("JBAStoragePasswordTextEditTicket"),                              \
               &JBA::JBAStoragePasswordTextEditTicket),                                            \
      Int(VQ_JOB_OPTION_KEY("JBAUserInputRadioBtnTicket"), &JBA::JBAUserInputRadioBtnTicket),      \
      Int(VQ_JOB_OPTION_KEY("JBAInputStrgRadioBtnTicketKey"),                                      \
          &JBA::JBAInputStrgRadioBtnTicketKey),                                                    \
      U(VQ_JOB_OPTION_KEY("JBAInputStorageIDTextEditTicket"),                                      \
        &JBA::JBAInputStorageIDTextEditTicket, 73),                                                \
      Password(VQ_JOB_OPTION_KEY("JBAInputStoragePasswordTextEditTicket"),                         \
               &JBA::JBAInputStoragePasswordTextEditTicket),                                       \
      U(VQ_JOB_OPTION_KEY("JBAInputUserIDTextEditTicket"), &JBA::JBAInputUserIDTextEditTicket,     \
        253),                                                                                      \
      Password(VQ_JOB_OPTION_KEY("JBAInputUserPasswordTextEditTicket"),                            \
               &JBA::JBAInputUserPasswordTextEditTicket),                                          \
      Text(VQ_JOB_OPTION_KEY("JBAInputAccountIDTextEditTicket"),                                   \
           &JBA::JBAInputAccountIDTextEditTicket, 33),                                             \
      Text(VQ_JOB_OPTION_KEY("JBAInputDomainNameTextEditTicket"),                                  \
           &JBA::JBAInputDomainNameTextEditTicket, 65),                                            \
      Text(VQ_JOB_OPTION_KEY("JBALoginTextEditTicket"), &JBA::JBALoginTextEditTicket, 64)

#define VQ_JBA_ADMIN_ROWS(U)                                                                     \
  U(VQ_JOB_OPTION_KEY("JBAAdminUserIDTextEditTicket"), &JBA::JBAAdminUserIDTextEditTicket, 253), \
      Text(VQ_JOB_OPTION_KEY("JBAAdminDomainNameTextEditTicket"),                                \
           &JBA::JBAAdminDomainNameTextEditTicket, 65),                                          \
      Password(VQ_JOB_OPTION_KEY("JBAAdminUserPasswordTextEditTicket"),                          \
               &JBA::JBAAdminUserPasswordTextEditTicket),                                        \
      Text(VQ_JOB_OPTION_KEY("JBAAdminAccountIDTextEditTicket"),                                 \
           &JBA::JBAAdminAccountIDTextEditTicket, 33),                                           \
      U(VQ_JOB_OPTION_KEY("JBAAdminStorageIDTextEditTicket"),                                    \
        &JBA::JBAAdminStorageIDTextEditTicket, 73),                                              \
      Password(VQ_JOB_OPTION_KEY("JBAAdminStoragePasswordTextEditTicket"),                       \
               &JBA::JBAAdminStoragePasswordTextEditTicket)

// Stands in for U in the row macros where the plain text rule is wanted, as Utf8 does for the
// other variant. DocumentNameTicketKey, for example, is read with width 193 in both tables but by
// a different rule in each.
template <class B>
constexpr TicketRow<B> PlainU(const char* key, std::string B::*field, std::size_t width) {
  return Text(key, field, width);
}

// Each pair of tables expands from one macro, so both variants keep the same keys, fields and
// widths. A row added to the macro reaches both.
const TicketRow<PT> PrintTypeticketData[] = {VQ_PRINT_TYPE_ROWS(PlainU)};
const TicketRow<PT> PrintTypeticketDataForUTF8[] = {VQ_PRINT_TYPE_ROWS(Utf8)};
const TicketRow<JBA> JBAticketDataCommon[] = {VQ_JBA_COMMON_ROWS(PlainU)};
const TicketRow<JBA> JBAticketDataAdmin[] = {VQ_JBA_ADMIN_ROWS(PlainU)};
const TicketRow<JBA> JBAticketDataCommonForUTF8[] = {VQ_JBA_COMMON_ROWS(Utf8)};
const TicketRow<JBA> JBAticketDataAdminForUTF8[] = {VQ_JBA_ADMIN_ROWS(Utf8)};

#undef VQ_PRINT_TYPE_ROWS
#undef VQ_JBA_COMMON_ROWS
#undef VQ_JBA_ADMIN_ROWS

// Used by the table row and by the presence test in FeaturesGetTicketFromPDE; the two must name
// the same key, or the fallback would run at the wrong time.
constexpr const char* kPMDuplexing = "com.apple.print.PrintSettings.PMDuplexing..n.";

// These options have a single table for both encodings. The number-up row brings its own rule
// because it has a fallback to other keys when its option is absent.
const TicketRow<FB> FeaturesticketData[] = {
    Text("number-up", &FB::numberUp, 64, GetNumberUpTicketString),
    Int(kPMDuplexing, &FB::duplex),
    Text("Collate", &FB::Collate, 64),
    Text("media", &FB::media, 64),
    Text("InputSlot", &FB::InputSlot, 64),
    Text("MediaType", &FB::MediaType, 64),
    Text("VQColorMode", &FB::VQColorMode, 64),
    Text("VQOutputMode", &FB::VQOutputMode, 64),
    Text("VQStaple", &FB::VQStaple, 64),
    Text("VQPunch", &FB::VQPunch, 64),
    Text("VQNumPunchHoles", &FB::VQNumPunchHoles, 64),
    Text("Jog", &FB::Jog, 64),
    Text("VQIntCoverSheet", &FB::VQIntCoverSheet, 64),
    Text("VQIntBackCoverSheet", &FB::VQIntBackCoverSheet, 64),
    Text("VQSignature", &FB::VQSignature, 64),
    Text("VQSigVol", &FB::VQSigVol, 64),
    Text(VQ_JOB_OPTION_KEY("BookletMarginSwitchTicket"), &FB::BookletMarginSwitchTicket, 64),
    Text(VQ_JOB_OPTION_KEY("BookletMarginMMShiftTicket"), &FB::BookletMarginMMShiftTicket, 64),
};

// Host duplex key absent (a Linux dialog): take CUPS' own sides, then the PPD's Duplex option,
// so that a one-sided request never becomes a duplex job.
std::int32_t DuplexFromCupsOptions(const CupsOptions& options) {
  // An unrecognised value does not end the search but falls through to Duplex. A recognised one
  // wins: sides=one-sided gives 1 even beside Duplex=DuplexNoTumble.
  if (const char* sides = options.Get("sides")) {
    if (std::strcmp(sides, "one-sided") == 0) return 1;
    if (std::strcmp(sides, "two-sided-long-edge") == 0) return 2;
    if (std::strcmp(sides, "two-sided-short-edge") == 0) return 3;
  }
  if (const char* duplex = options.Get("Duplex")) {
    if (std::strcmp(duplex, "None") == 0) return 1;
    if (std::strcmp(duplex, "DuplexNoTumble") == 0) return 2;
    if (std::strcmp(duplex, "DuplexTumble") == 0) return 3;
  }
  // The same mark for "not given" that GetTicketInteger leaves for an absent key.
  return -1;
}

// Reads into a fresh block and moves it over the old one as a whole, so no value from an earlier
// read survives. The other two block readers do the same.
int PrintTypeGetTicketFromPDE(const ReadContext& ctx, PrintOptions& options) {
  PrintTypeBlock stPrintTypeOption;
  if (options.Utf8Mode())
    GetTicketFromArray<PT>(ctx, PrintTypeticketDataForUTF8, stPrintTypeOption);
  else
    GetTicketFromArray<PT>(ctx, PrintTypeticketData, stPrintTypeOption);
  options.printType = std::move(stPrintTypeOption);
  return 1;
}

// Both tables fill the same block. Their fields do not overlap, so neither read overwrites the
// other.
int JBAGetTicketFromPDE(const ReadContext& ctx, PrintOptions& options) {
  JBABlock stJBAOption;
  if (options.Utf8Mode()) {
    GetTicketFromArray<JBA>(ctx, JBAticketDataCommonForUTF8, stJBAOption);
    GetTicketFromArray<JBA>(ctx, JBAticketDataAdminForUTF8, stJBAOption);
  } else {
    GetTicketFromArray<JBA>(ctx, JBAticketDataCommon, stJBAOption);
    GetTicketFromArray<JBA>(ctx, JBAticketDataAdmin, stJBAOption);
  }
  options.jba = std::move(stJBAOption);
  return 1;
}

// The encryption library reports its failures on standard output, which is the printer's job
// stream; while passwords are handled those lines go to standard error instead.
class LibraryDiagnosticsToStderr {
 public:
  // Job bytes still in the stdout buffer must leave before the descriptor is switched, or they
  // would go to standard error with the library's messages.
  LibraryDiagnosticsToStderr() {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    // When dup fails there would be no way back, so standard output is left as it is and the
    // destructor only flushes.
    if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  ~LibraryDiagnosticsToStderr() {
    // Flushes the library's text while the descriptor still leads to standard error; after the
    // switch back it would land in the job stream.
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  LibraryDiagnosticsToStderr(const LibraryDiagnosticsToStderr&) = delete;
  LibraryDiagnosticsToStderr& operator=(const LibraryDiagnosticsToStderr&) = delete;

 private:
  // Duplicate of the real standard output, owned by this object; -1 when nothing was redirected.
  int saved_ = -1;
};

int FeaturesGetTicketFromPDE(const ReadContext& ctx, PrintOptions& options) {
  FeaturesBlock stFeaturesOption;
  GetTicketFromArray<FB>(ctx, FeaturesticketData, stFeaturesOption);
  // Tests whether the key is present, not what it holds: a host value is kept even if it reads as
  // 0, and the CUPS options count only without one.
  if (Option(ctx, kPMDuplexing) == nullptr)
    stFeaturesOption.duplex = DuplexFromCupsOptions(*ctx.options);
  options.features = std::move(stFeaturesOption);
  return 1;
}

}  // namespace

// An absent key gives -1, which keeps it apart from a stored 0. Text without a leading number also
// reads as 0, by the rule of atoi. The unnamed parameters are there because all rules must fit the
// same table slot.
void GetTicketInteger(const ReadContext& ctx, const char* key, std::string*, std::int32_t* integer,
                      std::size_t) {
  const char* value = Option(ctx, key);
  *integer = value ? std::atoi(value) : -1;
}

// The width counts bytes after decoding: with width 64, a decoded text of 70 bytes keeps its first
// 64. An absent option gives an empty string.
void GetTicketStringConvertedToPrtLang(const ReadContext& ctx, const char* key, std::string* text,
                                       std::int32_t*, std::size_t width) {
  *text = DecodedOption(ctx, key).substr(0, width);
}

void GetTicketStringConvertedToPrtLangForUTF8(const ReadContext& ctx, const char* key,
                                              std::string* text, std::int32_t*, std::size_t width) {
  // The width goes to the converter here instead of a plain byte cut afterwards. An absent option
  // skips the conversion and gives an empty string.
  const char* value = Option(ctx, key);
  *text = value ? ConvertUTF8ToEncodingForUTF8(DecodedOption(ctx, key), width) : std::string();
}

void GetTicketPasswordStringConvertedToEncryption(const ReadContext& ctx, const char* key,
                                                  std::string* text, std::int32_t*,
                                                  std::size_t width) {
  text->clear();
  const char* value = Option(ctx, key);
  if (value == nullptr || *value == '\0') return;
  const std::string stored(std::string_view(value).substr(0, 1023));
  std::optional<std::string> plain = secblobenc::StorageDecryptText(stored, ctx.config->seeds);
  if (!plain || plain->size() > vq::joboptions::kMaxStoredPasswordBytes) {
    if (plain) OPENSSL_cleanse(plain->data(), plain->size());
    return;
  }
  const auto blob = secblobenc::KeyTransportEncryptText(*plain, ctx.config->printerKey);
  // The plaintext lives only between decryption and re-encryption.
  OPENSSL_cleanse(plain->data(), plain->size());
  if (!blob || blob->size() >= width) return;
  *text = *blob;
}

// Yields "N" and the page count, or a bare "1" when no layout is given. An explicit number-up of 2
// gives "N2" and skips the layout keys; without it, 2 rows by 3 columns give "N6".
void GetNumberUpTicketString(const ReadContext& ctx, const char* key, std::string* text,
                             std::int32_t*, std::size_t width) {
  std::string numberUp = "1";
  if (const char* value = Option(ctx, key)) {
    numberUp = std::string("N") + value;
  } else {
    const char* rows = Option(ctx, "com.apple.print.PrintSettings.PMLayoutRows..n.");
    const char* columns = Option(ctx, "com.apple.print.PrintSettings.PMLayoutColumns..n.");
    if (rows && columns) {
      // Widened before multiplying, since two large int values could overflow: 100000 by 100000 is
      // 10000000000.
      const long long product =
          static_cast<long long>(std::atoi(rows)) * static_cast<long long>(std::atoi(columns));
      // A 1 by 1 layout, or a count that reads as 0, keeps the plain "1".
      if (product >= 2) numberUp = "N" + std::to_string(product);
    }
  }
  *text = ConvertUTF8ToEncoding(numberUp, width);
}

// Compares only the first strlen(name) characters, so a longer attribute name that begins with
// `name` matches too, and the first match in the PPD's order wins. The result belongs to `ppd` and
// is valid only until that is closed.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name) {
  if (ppd == nullptr || name == nullptr) return nullptr;
  const std::size_t length = std::strlen(name);
  for (int i = 0; i < ppd->num_attrs; ++i) {
    ppd_attr_t* attr = ppd->attrs[i];
    if (attr != nullptr && std::strncmp(attr->name, name, length) == 0) return attr;
  }
  return nullptr;
}

void GetPPDOptions(PPDBlock& block) {
  // Reset first, so a missing PPD variable, a file that does not open or an absent attribute
  // leaves the block's defaults in place.
  block = PPDBlock{};
  const char* path = std::getenv("PPD");
  if (path == nullptr) return;
  // The PPD closes when this function returns, so the values are copied into strings and no
  // pointer into it is kept.
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdOpenFile(path));
  if (!ppd) return;
  if (ppd_attr_t* attr = ppdFindAttr_ALT(ppd.get(), "VQPrinterLanguageEncoding");
      attr && attr->value)
    block.printerLanguageEncoding = std::string(attr->value).substr(0, 63);
  // defchoice is an array inside the option, so unlike attr->value it needs no null check.
  if (ppd_option_t* option = ppdFindOption(ppd.get(), "VQEmitPageSizeCommand"))
    block.pageSizeCommandDefault = std::string(option->defchoice).substr(0, 63);
}

// The context only points at options.job.parsed and `config`, so the job arguments must have been
// read before this call. The three readers fill separate blocks of `options`.
int GetTicketFromPDE(PrintOptions& options, const vq::config::DriverConfig& config) {
  const ReadContext ctx{&options.job.parsed, &config};
  PrintTypeGetTicketFromPDE(ctx, options);
  JBAGetTicketFromPDE(ctx, options);
  FeaturesGetTicketFromPDE(ctx, options);
  return 1;
}

int GetPrintOptions(int argc, char* argv[], PrintOptions& options,
                    const vq::config::DriverConfig& config) {
  // Must come first: the names and the ticket blocks below are all derived from the job read here.
  options.job = ReadJobArguments(argc, argv);
  GetPPDOptions(options.ppd);
  // Asked after the job and PPD blocks are filled; this one answer serves both the user name and
  // the document names.
  const bool utf8 = options.Utf8Mode();
  options.names.StdJBAUserName = MakeStdJBAUserName(options.job.user.c_str(), utf8);

  // Stays empty when the option is absent, so that MakeDocumentNames can tell a missing product
  // type from type 0.
  std::optional<int> productType;
  if (const char* p = options.job.parsed.Get(VQ_JOB_OPTION_KEY("PrintTypeProductTypeTicketKey")))
    productType = std::atoi(p);
  const NameFields docNames = MakeDocumentNames(options.job.title.c_str(), utf8, productType);
  options.names.StdDocumentName = docNames.StdDocumentName;
  options.names.PTStdDocumentName = docNames.PTStdDocumentName;
  options.names.PTStdDocumentNameForUTF8 = docNames.PTStdDocumentNameForUTF8;

  std::setvbuf(stderr, nullptr, _IONBF, 0);
  // Declared before the ticket is read and alive until the return, so it covers all password
  // handling. Nothing meant for the printer may be written to stdout while it exists.
  const LibraryDiagnosticsToStderr diagnostics;
  GetTicketFromPDE(options, config);
  return 1;
}

}  // namespace jobfilter
