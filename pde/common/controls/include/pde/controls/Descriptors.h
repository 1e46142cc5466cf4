// The static descriptor records every control is created from. Panel modules declare them as
// read-only global tables; the framework only reads them. Controls name one another by the
// address of a ControlID global whose value is the widget's tag.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// A widget tag, declared once per widget as a global; controls refer to it by address.
using ControlID = std::int32_t;

// The controls a rule acts on, in order. An empty list is "no rule".
using ControlList = std::span<const ControlID* const>;

// Rule lists indexed by the control's value index (list item index, check box 0/1, radio 0/1).
// An index beyond the table, or an empty element, means that value has no rule.
using ConstrainArray = std::span<const ControlList>;

// The four rule slots of a control; an empty slot has no rules.
struct ConstrainInfo {
  ConstrainArray disable;     // Disable while the value selects the list, Enable after
  ConstrainArray hide;        // Hide while selected, Show after
  ConstrainArray update;      // Update on every change
  ConstrainArray selfUpdate;  // DoSelfUpdate
};

// The list for value index `index` of `array`; empty when there is none.
inline ControlList ListAt(ConstrainArray array, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return {};
  return array[static_cast<std::size_t>(index)];
}

// Four-character value-type codes of AccessInfo.
constexpr std::uint32_t ValueTypeCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
inline constexpr std::uint32_t kPlainStringType = ValueTypeCode("cfst");
inline constexpr std::uint32_t kPasswordStringType = ValueTypeCode("pwcf");
inline constexpr std::uint32_t kDateType = ValueTypeCode("date");
inline constexpr std::uint32_t kNumericType = 0;

// Where a control's value is stored. Without a ticket key nothing is written to the print
// settings; without a preference key nothing is remembered.
struct AccessInfo {
  std::uint32_t ticketValueType = kNumericType;
  std::uint32_t preferenceValueType = kNumericType;
  const char* ticketKey = nullptr;
  const char* preferenceKey = nullptr;
};

// IniData of list controls.
struct PopupIniData {
  std::int32_t classField = 0;
  std::int32_t defaultValue = 0;          // 1-based item number
  std::int32_t initialUIValue = -1;       // -1: no previous value for the rules
  std::span<const char* const> itemKeys;  // localization keys of the items
};

// IniData of check boxes.
struct CheckBoxIniData {
  std::int32_t classField = 0;
  std::int32_t defaultValue = 0;
  std::int32_t initialUIValue = -1;
  const char* titleKey = nullptr;
};

// IniData of radio buttons.
struct RadioIniData {
  std::int32_t classField = 0;
  std::int32_t defaultValue = 0;
  std::int32_t initialUIValue = -1;
  const char* titleKey = nullptr;
  const char* summaryTitleKey = nullptr;
};

// IniData of steppers; values in tenths where the panel shows one decimal.
struct StepperIniData {
  std::int32_t classField = 0;
  std::int32_t defaultValue = 0;
  std::int32_t initialUIValue = -1;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 1;
  const void* reserved = nullptr;
};

// Size of a text control's value block: up to 255 bytes of UTF-8 and a terminator.
inline constexpr std::size_t kTextBlockSize = 256;

// IniData of text fields.
struct TextIniData {
  char firstText[kTextBlockSize] = {};
  char defaultText[kTextBlockSize] = {};
  std::int32_t minimumWidth = 0;
  std::int32_t maximumWidth = 0;
};

// Inclusive ranges; only the first `count` (at most 20) are used. A count of 0 accepts nothing.
struct InputFilterData {
  std::int32_t count = 0;
  std::array<std::array<std::int32_t, 2>, 20> ranges{};
};

struct TextEditFilterData {
  InputFilterData byteFilter;        // single bytes of the printer's encoding
  InputFilterData characterFilter;   // UTF-16 code units
  const char* messageKey = nullptr;  // localization key of the error message
};

// Ticket keys are this prefix plus a name; the plug-ins share it with the job filter.
using vq::joboptions::kTicketKeyPrefix;

// Preference keys whose values are only ever stored encrypted: the remembered secrets of the
// job-option table (a test holds this list to it).
inline constexpr std::array<const char*, 8> kJBApasswordStr = {
    VQ_JOB_OPTION_KEY("PrintTypePasswordReference"),
    VQ_JOB_OPTION_KEY("PrintTypeMBNPasswordReference"),
    VQ_JOB_OPTION_KEY("JBAUserPasswordTextEditReference"),
    VQ_JOB_OPTION_KEY("JBAStoragePasswordTextEditReference"),
    VQ_JOB_OPTION_KEY("JBAAdminUserPasswordTextEditReference"),
    VQ_JOB_OPTION_KEY("JBAAdminStoragePasswordTextEditReference"),
    VQ_JOB_OPTION_KEY("JBAInputUserPasswordTextEditReference"),
    VQ_JOB_OPTION_KEY("JBAInputStoragePasswordTextEditReference"),
};

// True when `key` is a remembered secret of the job-option table.
bool IsPasswordReferenceKey(const char* key);

VQ_PDE_END
