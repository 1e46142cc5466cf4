// PPD queries, printer identity, print-settings writes, the administrator test and the string,
// number and unit helpers that every panel and control of both plug-ins uses.
//
// The functions are tolerant: null arguments give the not-found value of each function (0, -1,
// false, nullopt) rather than an error, so a PPD without an option reads as a printer without the
// feature.
#pragma once

#include <cups/ppd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/print_session.h"
#include "vq/host/print_settings.h"
#include "vq/text.h"

VQ_PDE_BEGIN

// ---- Constants ----------------------------------------------------------------------------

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

// The host's classic result codes.
inline constexpr int kNoErr = 0;
inline constexpr int kParamErr = -50;
inline constexpr int kMemFullErr = -108;  // also: text that cannot be converted
inline constexpr int kFnfErr = -43;
inline constexpr int kPMDataNotFound = -30891;
inline constexpr int kImageFailure = 1001;

// Four-character selector codes of Gestalt_ALT.
constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
inline constexpr std::uint32_t gestaltSystemVersionMajor = FourCharCode("sys1");
inline constexpr std::uint32_t gestaltSystemVersionMinor = FourCharCode("sys2");
inline constexpr std::uint32_t gestaltSystemVersionBugFix = FourCharCode("sys3");
inline constexpr std::uint32_t gestaltSystemVersion = FourCharCode("sysv");

// ---- PPD option and choice queries --------------------------------------------------------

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

// ---- PPD attribute queries -----------------------------------------------------------------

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

// ---- Print session and printer identity --------------------------------------------------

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

// ---- Operating system and user -------------------------------------------------------------

// 0 and the requested version part; -1 (and a line on standard error) for an unknown selector.
int Gestalt_ALT(std::uint32_t selector, std::int32_t& out);
// The packed version 0x1XYZ a kernel release string stands for (0x1000 when unreadable).
std::int32_t PackedVersionFromRelease(std::string_view release);
// Forgets the cached version so the next Gestalt_ALT reads the host again (tests only).
void ResetGestaltCacheForTesting();

bool IsUserAdmin();
bool checkIfAdminUser(const char* user);
bool CheckUserGroups(const char* user, const char* group);

// Defined by each plug-in in its own panel source: its print-dialog kind and its own bundle.
const char* GetAppClientID();
std::optional<vq::bundle::Bundle> GetAppBundleRef();

// ---- Width and text ------------------------------------------------------------------------

// Width under rule A: 1 per UTF-16 unit below U+0080, else 2.
int GetStringLength(std::u16string_view str);
// Longest prefix whose rule-A width does not exceed `maxWidth`.
std::u16string GetShortenString(std::u16string_view str, int maxWidth);
// Width under rule B: 1 per UTF-16 unit below U+0100, else 2; 0 for null or invalid UTF-8.
int GetUTF8StringLength(const char* utf8);
// Copies every unit but U+0020 into `out` and terminates it; returns the units copied. Stops
// early when `out` is too small (it needs the input's length plus one).
int RemoveAllSpaces(std::u16string_view str, std::span<char16_t> out);
int GetStringPointCount(std::u16string_view str);
// 1-based position of the first "."; length + 1 when none.
int GetStringPointIndex(std::u16string_view str);
bool ExistNumericString(std::u16string_view str);
// True when every unit is U+0020 or U+3000; true for the empty string.
bool IsAllSpace(std::u16string_view str);
void AddNoRepeatStrToArray(std::vector<std::string>* array, const std::string* str);
// Splits at every `separator` byte and every line feed; empty pieces are kept.
void getStringBySeparator(std::vector<std::string>* array, std::string_view utf8, char separator);
// UTF-8 of `str`, or the empty string when it needs more than 255 bytes or cannot be converted.
std::string NSStringCreateWithCFString(std::u16string_view str);
int numCompare(long long a, long long b);
int pageNumCompare(std::span<const long long> a, std::span<const long long> b);
// Compares the values stored under `key` (a missing value counts as 0).
int pageNumCompareDict(const std::map<std::string, long long, std::less<>>& a,
                       const std::map<std::string, long long, std::less<>>& b,
                       std::string_view key);

// ---- Numbers -------------------------------------------------------------------------------

// Writes `value`'s digits right-aligned in `buf` (last byte the terminator) and returns the first
// digit; 0 and negatives give the empty string. Digits that do not fit are dropped from the left.
char* itoa(int value, char* buf, std::size_t len);
int GetIntegerLength(long long value);
void filterHeadZero(char* str);
// Tenths to text with one decimal place ("12.3"); truncated to fit `len`, always terminated.
void ConvertIntToFloatStr(const int* tenths, char* out, std::size_t len);
int ConvertFloatStrToInt(const char* str);
void WriteDword(std::uint8_t* buf, std::uint32_t value);
void WriteWord(std::uint8_t* buf, std::uint16_t value);

// ---- Units ---------------------------------------------------------------------------------

inline constexpr double UnitsPerInch = 72.0;

// Tenths of a millimetre from "12.5" style text; 0 for null.
int GetMillimetreFromStr(const char* str);
// Millimetres to inches with two decimals ("25.4" gives "1.00"); nullopt for null.
std::optional<std::string> TransformMillimetreToInches(const char* str);
// Points to millimetres (type 1) or inches (type 0) in units of 10^-decimals; the digits with a
// point before the last `decimals` go to `out` when given. -1 for another type.
int TransformPointByType(std::span<char> out, double points, int decimals, int type);

// ---- Resource names and help books ---------------------------------------------------------

// A resource name taken from a PPD or a string table (a layout, a help page, a string table) may
// hold only letters, digits, "_" and "-": anything else is treated as absent.
bool IsSafeResourceName(std::string_view name);
// Part 0: text before the first "-"; part 1: text after it; other parts: empty.
std::string GetAppResourceName(const char* name, int part);
std::string GetAppResourceNameNS(const char* name, int part);
std::string GetAppFullResourceName(std::string_view name, int part, std::string_view prefix0,
                                   std::string_view prefix1);
int RegisterMyHelpBook();
void RegisterHelpBook(const vq::bundle::Bundle* bundle);
// Opens the book named by the localized string `bookKey`; -43 without a bundle or name.
int GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page, std::string_view anchor,
                 std::string_view bookKey);
// Opens the book named by the bundle's CFBundleHelpBookName; nothing when it is missing.
void GotoHelpPage(const vq::bundle::Bundle* bundle, std::string_view page, std::string_view anchor);
void RemoveHelpCacheForBundleID(std::string_view bundleId);

// ---- Time and images -----------------------------------------------------------------------

std::string GetActualTimeZoneString();
int GetActualDSTSecondOffset();
// Image types: 0 tiff, 1 bmp, 2 gif, 3 jpg, 4 png, 5 jp2.
int ConvertImgType(const char* src, const char* dst, int type, bool addExtension);
// Normalises a BMP file in place (top-down rows, 72 dpi, no 32-bit pixels).
int VerticalReverse(std::span<std::uint8_t> bmp);

VQ_PDE_END
