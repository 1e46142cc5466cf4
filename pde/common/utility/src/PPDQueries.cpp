// PPD option, choice and attribute queries.
#include "pde/PPDQueries.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>

// Answers questions about a PPD already parsed by CUPS: options and their choices, raw attributes,
// text encoding and numbers embedded in values. Option queries go through ppdFindOption and then
// scan the choices, while attribute queries share the prefix search of ppdFindAttr_ALT. The result
// for "not found" differs between functions (0, -1, an empty optional or an untouched buffer), so
// check it before swapping one for another. Returned attribute pointers belong to the PPD and last
// no longer than it does.
VQ_PDE_BEGIN

namespace {

// Appends a decimal digit, saturating instead of overflowing on absurdly long digit runs.
int AppendDigit(int value, char digit) {
  // The test runs before the multiplication, so nothing overflows. With a 32-bit int, 214748364
  // followed by 7 gives 2147483647 exactly, while 214748364 followed by 8 exceeds the limit of
  // 214748363 and saturates.
  const int d = digit - '0';
  if (value > (INT_MAX - d) / 10) return INT_MAX;
  return value * 10 + d;
}

// The subtraction is valid only because the choice lies inside its own option's choices array; a
// copied ppd_choice_t would give a meaningless index.
int IndexOf(const ppd_choice_t* choice) {
  if (choice == nullptr || choice->option == nullptr) return -1;
  return static_cast<int>(choice - choice->option->choices);
}

}  // namespace

bool CheckPPDKeyIsExist(ppd_file_t* ppd, const char* key) {
  return ppd != nullptr && key != nullptr && ppdFindOption(ppd, key) != nullptr;
}

int GetPPDKeyOptionCount(ppd_file_t* ppd, const char* key) {
  if (ppd == nullptr || key == nullptr) return 0;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  return option == nullptr ? 0 : option->num_choices;
}

// On a bad argument or index the buffer is left as it was, so callers should initialise it. A
// keyword that is too long is cut to leave room for the terminator.
void GetValueFromPPDByIndex(ppd_file_t* ppd, const char* key,
                            std::span<char, kPPDKeywordBufferSize> out, int index) {
  if (ppd == nullptr || key == nullptr) return;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr || index < 0 || index >= option->num_choices) return;
  const char* keyword = option->choices[index].choice;
  const std::size_t n = strnlen(keyword, out.size() - 1);
  std::memcpy(out.data(), keyword, n);
  out[n] = '\0';
}

// A result of 0 means either the first choice or no match; callers that need to tell them apart
// must check the keyword themselves.
int GetIndexFromPPDByKeyword(const ppd_option_t* option, const char* choice) {
  if (option == nullptr || choice == nullptr) return 0;
  for (int i = 0; i < option->num_choices; ++i) {
    if (std::strcmp(option->choices[i].choice, choice) == 0) return i;
  }
  return 0;
}

// When the option exists but the choice is null or unknown, the result is num_choices, one past
// the last valid index. With 4 choices that is 4, so test the result before indexing.
int GetChoiceIndex(ppd_file_t* ppd, const char* key, const char* choice) {
  if (ppd == nullptr || key == nullptr) return 0;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr || option->num_choices <= 0) return 0;
  int i = 0;
  for (; i < option->num_choices; ++i) {
    if (choice != nullptr && std::strcmp(option->choices[i].choice, choice) == 0) break;
  }
  return i;
}

// The index returned is a position in the caller's values, not in the option's choices;
// GetUIDefaultValueFromPPD gives the latter.
int GetValueFromPPD(ppd_file_t* ppd, const char* key, std::span<const std::string> values) {
  if (ppd == nullptr || key == nullptr) return -1;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr) return -1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == option->defchoice) return static_cast<int>(i);
  }
  return -1;
}

// Always returns 0; success shows only in out, which stays empty for a missing option or a default
// that is not valid UTF-8.
int GetUIDefaultFromPPD(ppd_file_t* ppd, const char* key, std::optional<std::string>& out) {
  out.reset();
  if (ppd == nullptr || key == nullptr) return 0;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option != nullptr && vq::text::IsValidUtf8(option->defchoice)) out = option->defchoice;
  return 0;
}

int GetUIDefaultValueFromPPD(ppd_file_t* ppd, const char* key) {
  if (ppd == nullptr || key == nullptr) return -1;
  ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr) return -1;
  for (int i = 0; i < option->num_choices; ++i) {
    if (std::strcmp(option->choices[i].choice, option->defchoice) == 0) return i;
  }
  return -1;
}

// The option's text is in the PPD's own encoding, so that is worked out first and the title is
// then converted to UTF-8.
int GetUITitleFromPPD(ppd_file_t* ppd, const char* key, std::optional<std::string>& out) {
  out.reset();
  if (ppd == nullptr || key == nullptr) return 0;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr) return 0;
  vq::text::Encoding encoding{};
  GetCFStringEncodingFromPPD(ppd, encoding);
  out = vq::text::DecodeToUtf8(option->text, encoding);
  return 0;
}

// The marked choice wins; the option's default is used only when nothing is marked for the key.
// The two arguments are independent, so option should be the one that key names, or the fallback
// index refers to another list.
int GetIndexOfMarkedOptionWithKey(ppd_option_t* option, ppd_file_t* ppd, const char* key) {
  if (ppd != nullptr && key != nullptr) {
    if (const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, key); marked != nullptr) {
      return IndexOf(marked);
    }
  }
  if (option != nullptr) {
    if (const ppd_choice_t* def = ppdFindChoice(option, option->defchoice); def != nullptr) {
      return IndexOf(def);
    }
  }
  return -1;
}

int FindPPDKeyPairsMatch(std::span<const std::pair<std::string, std::string>> pairs,
                         std::string_view key, std::string_view value) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first == key && pairs[i].second == value) return static_cast<int>(i);
  }
  return -1;
}

// Digits are gathered from the whole default keyword, so "Tray12" gives 12. A keyword without
// digits gives 0, while a missing option gives -1.
int GetPWMiniIntValueFromPPD(ppd_file_t* ppd, const char* key) {
  if (ppd == nullptr || key == nullptr) return -1;
  const ppd_option_t* option = ppdFindOption(ppd, key);
  if (option == nullptr) return -1;
  return getIntFromString(option->defchoice, sizeof option->defchoice);
}

// Matches by case-sensitive prefix: asking for "Foo" also finds "FooBar" if it comes first in the
// file's attribute order. The spec argument has no effect; ppdFindAttr_ALT_SPEC compares it.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name, const char* /*spec*/) {
  if (ppd == nullptr || name == nullptr || ppd->attrs == nullptr) return nullptr;
  const std::size_t n = std::strlen(name);
  for (int i = 0; i < ppd->num_attrs; ++i) {
    if (std::strncmp(ppd->attrs[i]->name, name, n) == 0) return ppd->attrs[i];
  }
  return nullptr;
}

// Both name and spec are prefix matches, and a null or empty spec has length 0, so it accepts
// whatever spec the attribute carries.
ppd_attr_t* ppdFindAttr_ALT_SPEC(ppd_file_t* ppd, const char* name, const char* spec) {
  if (ppd == nullptr || name == nullptr || ppd->attrs == nullptr) return nullptr;
  const std::size_t n = std::strlen(name);
  const std::size_t s = spec == nullptr ? 0 : std::strlen(spec);
  for (int i = 0; i < ppd->num_attrs; ++i) {
    const ppd_attr_t* attr = ppd->attrs[i];
    if (std::strncmp(attr->name, name, n) == 0 &&
        std::strncmp(attr->spec, spec ? spec : "", s) == 0) {
      return ppd->attrs[i];
    }
  }
  return nullptr;
}

bool CDFKeyExist(ppd_file_t* ppd, std::u16string_view name) {
  // The name goes through a 20-byte buffer: longer names are not supported.
  const auto utf8 = vq::text::Utf16ToUtf8(name);
  // The limit counts UTF-8 bytes, not UTF-16 units: seven characters of three bytes each make 21
  // and are refused.
  if (ppd == nullptr || !utf8 || utf8->size() > 19) return false;
  return ppdFindAttr_ALT(ppd, utf8->c_str(), nullptr) != nullptr;
}

bool CheckIfPPDKeywordSupported(ppd_file_t* ppd, const char* name, const char* text) {
  if (text == nullptr) return false;
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, name, nullptr);
  if (attr == nullptr || attr->value == nullptr) return false;
  return std::strncmp(attr->value, text, std::strlen(text)) == 0;
}

int GetCorvidPWMiniIntValueFromPPD(ppd_file_t* ppd, const char* name) {
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, name, nullptr);
  if (attr == nullptr || attr->value == nullptr) return -1;
  // Tries strtol at each position until one parses, so the sign is kept and only the first number
  // counts: "ab-12c34" gives -12. Compare getIntFromString, which ignores signs and joins separate
  // digit runs.
  for (const char* p = attr->value; *p != '\0'; ++p) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end != p) {
      if (value > INT_MAX) return INT_MAX;
      if (value < INT_MIN) return INT_MIN;
      return static_cast<int>(value);
    }
  }
  return -1;
}

int GetMBMaxNumberFromPPD(ppd_file_t* ppd, const char* name) {
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, name, nullptr);
  if (attr == nullptr || attr->value == nullptr) return 0;
  vq::text::Encoding encoding{};
  GetCFStringEncodingFromPPD(ppd, encoding);
  const auto encoded = vq::text::EncodeFromUtf8(attr->value, encoding);
  if (!encoded || encoded->size() > 255) return 0;  // does not fit the 256-byte buffer
  // Only the first three encoded bytes are looked at: "1200" gives 120 and "12 up" gives 12.
  return getIntFromString(encoded->c_str(), 3);
}

// Out is always set: a missing or unknown encoding name leaves Mac Roman, and the return value is
// 0 in every case.
int GetCFStringEncodingFromPPD(ppd_file_t* ppd, vq::text::Encoding& out) {
  using vq::text::Encoding;
  out = Encoding::kMacRoman;
  if (ppd == nullptr || ppd->lang_encoding == nullptr) return 0;
  const std::string_view name = ppd->lang_encoding;
  if (name == kISOLatin1) {
    out = Encoding::kISOLatin1;
  } else if (name == kWindowsANSI) {
    out = Encoding::kWindowsLatin1;
  } else if (name == kJIS83_RKSJ) {
    out = Encoding::kMacJapanese;
  } else if (name == kUTF_8 || name == kUTF8) {
    out = Encoding::kUTF8;
  }
  return 0;
}

std::string FixPPDKeywordAccordingToType(ppd_file_t* ppd, std::string_view keyword) {
  std::string fixed(keyword);
  if (fixed.size() < 2) return fixed;
  const ppd_attr_t* maker = ppdFindAttr_ALT(ppd, "Manufacturer", nullptr);
  const bool vendorPPD = maker != nullptr && maker->value != nullptr &&
                         std::strcmp(maker->value, KVendorPPDValue) == 0;
  // The prefix is compared without regard to case and then rewritten with the constant's spelling;
  // the manufacturer value must match exactly.
  if (vendorPPD && strncasecmp(fixed.c_str(), KVendorPPDPrefix, 2) == 0) {
    fixed.replace(0, 2, KVendorPPDPrefix);
  }
  return fixed;
}

void FixPPDKeywordAccordingToType(ppd_file_t* ppd, const char* keyword, std::span<char> out) {
  if (keyword == nullptr || out.empty()) return;
  const std::string fixed = FixPPDKeywordAccordingToType(ppd, keyword);
  const std::size_t n = std::min(fixed.size(), out.size() - 1);
  std::memcpy(out.data(), fixed.data(), n);
  out[n] = '\0';
}

// Skips non-digits instead of stopping at them, so "4x6" reads as 46. It stops at length or at the
// terminator, whichever comes first, so a fixed-size field need not be terminated.
int getIntFromString(const char* bytes, std::size_t length) {
  if (bytes == nullptr) return 0;
  int value = 0;
  for (std::size_t i = 0; i < length && bytes[i] != '\0'; ++i) {
    if (bytes[i] >= '0' && bytes[i] <= '9') value = AppendDigit(value, bytes[i]);
  }
  return value;
}

VQ_PDE_END
