// The numbers behind the Features panel's setup windows: the separator page list (its check, the
// stored and the shown form) and the millimetre/inch field pairs (what a field accepts, the
// stepper value typed text gives, the conversions between the units at the range ends).
#include <gtest/gtest.h>

#include <string>

#include "InchMMUnits.h"
#include "SeparatorPages.h"

namespace {

using vqpde::PageListCheck;
using vqpde::ValueRange;

// The tab margin's ranges: 0.0 to 15.0 mm and 0.00 to 0.59 in, in stepper units.
constexpr ValueRange kTabMM{0, 150};
constexpr ValueRange kTabInch{0, 59};

std::string TwentyPages(int extra) {
  std::string list;
  for (int page = 2; page < 22 + extra; ++page)
    list += (list.empty() ? "" : ",") + std::to_string(page);
  return list;
}

TEST(SeparatorPageList, CheckAndStoredForm) {
  struct Case {
    std::string text;
    PageListCheck check;
    const char* stored;  // for a valid list
  } cases[] = {
      {"2,5,10", PageListCheck::kValid, "2 5 10"},
      {"10, 2", PageListCheck::kValid, "2 10"},
      {"9, 2,5", PageListCheck::kValid, "2 5 9"},
      {"5,5", PageListCheck::kValid, "5 5"},
      {"9999", PageListCheck::kValid, "9999"},
      {"0002", PageListCheck::kValid, "2"},
      {"1,5", PageListCheck::kInvalid, nullptr},
      {"2,,5", PageListCheck::kInvalid, nullptr},
      {",2", PageListCheck::kInvalid, nullptr},
      {"2,", PageListCheck::kInvalid, nullptr},
      {"   ", PageListCheck::kInvalid, nullptr},
      {"", PageListCheck::kInvalid, nullptr},
      {"2;5", PageListCheck::kInvalid, nullptr},
      {"-2", PageListCheck::kInvalid, nullptr},
      {"10000", PageListCheck::kInvalid, nullptr},
      // 2^32 + 2 would wrap to 2 in a 32-bit conversion.
      {"4294967298", PageListCheck::kInvalid, nullptr},
      {"99999999999999999999999", PageListCheck::kInvalid, nullptr},
      {TwentyPages(0), PageListCheck::kValid, nullptr},
      {TwentyPages(1), PageListCheck::kTooManyPages, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vqpde::CheckSeparatorPageList(c.text), c.check) << c.text;
    if (c.stored) {
      EXPECT_EQ(vqpde::StoredSeparatorPageList(c.text), c.stored) << c.text;
    }
  }
}

TEST(SeparatorPageList, ShownFormAndTheLongestList) {
  EXPECT_EQ(vqpde::ShownSeparatorPageList("2 5 9"), "2,5,9");
  EXPECT_EQ(vqpde::ShownSeparatorPageList(""), "");
  EXPECT_EQ(vqpde::StoredSeparatorPageList(""), "");
  // Twenty pages of four digits fit the stored 255 bytes with room to spare.
  std::string list;
  for (int i = 0; i < 20; ++i) list += (list.empty() ? "" : ",") + std::to_string(9999 - i);
  ASSERT_EQ(vqpde::CheckSeparatorPageList(list), PageListCheck::kValid);
  const std::string stored = vqpde::StoredSeparatorPageList(list);
  EXPECT_EQ(stored.size(), 20u * 5 - 1);
  EXPECT_EQ(stored.substr(0, 9), "9980 9981");
}

TEST(UnitFields, WhatEachFieldAccepts) {
  struct Case {
    const char* text;
    bool millimetres;
    bool inches;
  } cases[] = {
      {"12.7", true, false},
      {"15", true, false},
      {"15.0", true, false},
      {"0", true, true},
      {"0.0", true, true},
      {"12.75", false, false},
      {"15.1", false, false},
      {"1.2.3", false, false},
      {".5", false, false},
      {"5.", false, false},
      {"", false, false},
      {"-1", false, false},
      {"1e1", false, false},
      {"0.5", true, true},
      {"0.50", false, true},
      {"0.59", false, true},
      {"0.60", false, false},
      {"1", true, false},
      {"99999999999999999999", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vqpde::IsMillimetreTextValid(c.text, kTabMM), c.millimetres) << c.text;
    EXPECT_EQ(vqpde::IsInchTextValid(c.text, kTabInch), c.inches) << c.text;
  }
}

TEST(UnitFields, TypedTextGivesTheStepperValue) {
  EXPECT_EQ(vqpde::MillimetreStepperValue("12.7"), 127);
  EXPECT_EQ(vqpde::MillimetreStepperValue("15"), 150);
  EXPECT_EQ(vqpde::InchStepperValue("0.25"), 25);
  EXPECT_EQ(vqpde::InchStepperValue("0.5"), 50);
  EXPECT_EQ(vqpde::InchStepperValue("0.59"), 59);
  EXPECT_EQ(vqpde::InchStepperValue("x"), 0);
}

TEST(UnitFields, ConversionsBothWaysAtTheRangeEnds) {
  struct Case {
    const char* from;
    bool fromInches;
    ValueRange to;
    const char* expected;
  } cases[] = {
      {"0.25", true, kTabMM, "6.4"},  // 63.5 in single precision, rounded half up
      {"0.50", true, kTabMM, "12.7"},
      {"0.59", true, kTabMM, "15.0"},  // 149.86
      {"0", true, kTabMM, "0.0"},
      {"12.7", false, kTabInch, "0.50"},
      {"15.0", false, kTabInch, "0.59"},  // 59.06
      {"0.0", false, kTabInch, "0.00"},
      {"6.4", false, kTabInch, "0.25"},
      // Capped at the other field's maximum.
      {"15.0", false, ValueRange{0, 50}, "0.50"},
      {"0.59", true, ValueRange{0, 100}, "10.0"},
      // A negative value rounds towards the minimum and keeps its sign.
      {"-0.05", true, ValueRange{-20, 20}, "-1.3"},
      {"-2.0", false, ValueRange{-8, 8}, "-0.08"},
  };
  for (const auto& c : cases) {
    const std::string out = c.fromInches ? vqpde::InchTextToMillimetreText(c.from, c.to)
                                         : vqpde::MillimetreTextToInchText(c.from, c.to);
    EXPECT_EQ(out, c.expected) << c.from;
  }
  EXPECT_EQ(vqpde::InchTextToMillimetreText("abc", kTabMM), "");
}

TEST(UnitFields, StepperTextCutToTheField) {
  EXPECT_EQ(vqpde::MillimetreStepperText(127, 4), "12.7");
  EXPECT_EQ(vqpde::MillimetreStepperText(0, 4), "0.0");
  EXPECT_EQ(vqpde::MillimetreStepperText(2020, 5), "202.0");
  EXPECT_EQ(vqpde::InchStepperText(50, 4), "0.50");
  EXPECT_EQ(vqpde::InchStepperText(5, 4), "0.05");
  EXPECT_EQ(vqpde::InchStepperText(795, 4), "7.95");
  EXPECT_EQ(vqpde::InchStepperText(-8, 5), "-0.08");
}

}  // namespace
