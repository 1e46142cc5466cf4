// PPD option, choice and attribute queries.
//
// The queries are tolerant: a null argument gives the not-found value of each function (0, -1,
// false, nullopt) rather than an error, so a PPD without an option reads as a printer without the
// feature.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pde/namespace.h"
#include "vq/text.h"

VQ_PDE_BEGIN

// The PPD LanguageEncoding names the encoding table knows.
inline constexpr const char* kISOLatin1 = "ISOLatin1";
inline constexpr const char* kJIS83_RKSJ = "JIS83-RKSJ";
inline constexpr const char* kWindowsANSI = "WindowsANSI";
inline constexpr const char* kUTF_8 = "UTF-8";
inline constexpr const char* kUTF8 = "UTF8";

// Prefix of the vendor's PPD main keywords, and the Manufacturer value of the vendor's PPDs.
inline constexpr const char* KVendorPPDPrefix = "VQ";
inline constexpr const char* KVendorPPDValue = "VQ";

// A PPD choice keyword has at most 40 bytes; buffers that receive one hold 41.
inline constexpr std::size_t kPPDKeywordBufferSize = 41;

// ---- Option and choice queries ----------------------------------------------------------

bool CheckPPDKeyIsExist(ppd_file_t* ppd, const char* key);
int GetPPDKeyOptionCount(ppd_file_t* ppd, const char* key);
// Copies choice `index`'s keyword (at most 40 bytes, terminated) into `out`; leaves `out`
// untouched when the index is out of range or the option is absent.
void GetValueFromPPDByIndex(ppd_file_t* ppd, const char* key,
                            std::span<char, kPPDKeywordBufferSize> out, int index);
// Index of the first choice named `choice`; 0 when not found (also the first choice's index).
int GetIndexFromPPDByKeyword(const ppd_option_t* option, const char* choice);
// Index of the choice; 0 when the option is absent or empty; the choice count when none matches.
int GetChoiceIndex(ppd_file_t* ppd, const char* key, const char* choice);
// Index in `values` of the option's default choice; -1 when absent or not listed.
int GetValueFromPPD(ppd_file_t* ppd, const char* key, std::span<const std::string> values);
// Sets `out` to the option's default choice, or nullopt when the option is absent; returns 0.
int GetUIDefaultFromPPD(ppd_file_t* ppd, const char* key, std::optional<std::string>& out);
// Index of the default choice; -1 when the option is absent or the default names no choice.
int GetUIDefaultValueFromPPD(ppd_file_t* ppd, const char* key);
// Sets `out` to the option's title decoded from the PPD's encoding (UTF-8), or nullopt; returns 0.
int GetUITitleFromPPD(ppd_file_t* ppd, const char* key, std::optional<std::string>& out);
// Index of the marked choice, else of the default choice; -1 when neither exists.
int GetIndexOfMarkedOptionWithKey(ppd_option_t* option, ppd_file_t* ppd, const char* key);
// Index of the first (key, value) pair equal to the arguments; -1 when none.
int FindPPDKeyPairsMatch(std::span<const std::pair<std::string, std::string>> pairs,
                         std::string_view key, std::string_view value);
// The decimal digits of the default choice's keyword as an integer; -1 when the option is absent.
int GetPWMiniIntValueFromPPD(ppd_file_t* ppd, const char* key);

// ---- Attribute queries -------------------------------------------------------------------

// First attribute whose name begins with `name` (prefix match); `spec` is not used.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name, const char* spec);
// First attribute whose name begins with `name` and whose spec begins with `spec`.
ppd_attr_t* ppdFindAttr_ALT_SPEC(ppd_file_t* ppd, const char* name, const char* spec);
// ppdFindAttr_ALT on a name given as UTF-16; names longer than 19 UTF-8 bytes are not found.
bool CDFKeyExist(ppd_file_t* ppd, std::u16string_view name);
// True when the attribute exists, has a value, and the value begins with `text`.
bool CheckIfPPDKeywordSupported(ppd_file_t* ppd, const char* name, const char* text);
// First integer in the attribute's value; -1 when absent or none.
int GetCorvidPWMiniIntValueFromPPD(ppd_file_t* ppd, const char* name);
// Digits among the first three bytes of the value (in the PPD's encoding); 0 when absent.
int GetMBMaxNumberFromPPD(ppd_file_t* ppd, const char* name);
// The PPD's text encoding; Mac Roman when unknown. Returns 0.
int GetCFStringEncodingFromPPD(ppd_file_t* ppd, vq::text::Encoding& out);
// `keyword` with its vendor prefix spelled "VQ" when the PPD is the vendor's.
std::string FixPPDKeywordAccordingToType(ppd_file_t* ppd, std::string_view keyword);
// The same into a caller's buffer, truncated to fit and always terminated.
void FixPPDKeywordAccordingToType(ppd_file_t* ppd, const char* keyword, std::span<char> out);
// Decimal value of the digits among the first `length` bytes (stops at a NUL); 0 for none.
int getIntFromString(const char* bytes, std::size_t length);

VQ_PDE_END
