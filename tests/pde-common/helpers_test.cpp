// Width rules, text, number and unit helpers, resource names, help books, the time-zone text
// and the image helpers.
#include <gtest/gtest.h>

#include <Magick++.h>
#include <cstdlib>
#include <cstring>

#include "pde/HelpBook.h"
#include "pde/ImageHelpers.h"
#include "pde/NumberHelpers.h"
#include "pde/ResourceNames.h"
#include "pde/StringHelpers.h"
#include "pde/TimeZone.h"
#include "pde/UnitConversion.h"
#include "support.h"
#include "vq/host/host_services.h"

using namespace vqpde;

namespace {

// "abc" + two kanji, e-acute, a Latin-1 y-diaeresis, U+0100, and a character beyond the BMP.
const std::u16string kMixed = u"abc\u6F22\u5B57";
// The same five characters in UTF-8, nine bytes. Both rules give 7: one for each of the three
// letters and two for each kanji.
const std::string kMixedUtf8 = "abc\xE6\xBC\xA2\xE5\xAD\x97";

// The rules part on the Latin-1 letters: U+00E9 and U+00FF count 2 under rule A and 1 under rule
// B, while U+0100 counts 2 under both. A character beyond the BMP counts 4, two for each
// surrogate, so "a" and one of them give 5.
TEST(WidthRules, BothRulesOnEveryKindOfCharacter) {
  const struct {
    std::u16string units;
    std::string utf8;
    int ruleA, ruleB;
  } cases[] = {
      {u"", "", 0, 0},
      {kMixed, kMixedUtf8, 7, 7},
      {u"\u00E9", "\xC3\xA9", 2, 1},
      {u"\u00FF", "\xC3\xBF", 2, 1},
      {u"\u0100", "\xC4\x80", 2, 2},
      {u"a\U0001F600", "a\xF0\x9F\x98\x80", 5, 5},
      {u"\u3000", "\xE3\x80\x80", 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetStringLength(c.units), c.ruleA) << c.utf8;
    EXPECT_EQ(GetUTF8StringLength(c.utf8.c_str()), c.ruleB) << c.utf8;
  }
  // A lone lead byte has no width, and neither has null. Empty text also gives 0, so a caller
  // cannot tell bad input from nothing to draw.
  EXPECT_EQ(GetUTF8StringLength("\xC3"), 0);  // not UTF-8
  EXPECT_EQ(GetUTF8StringLength(nullptr), 0);
}

// Whole characters are kept while their widths fit. With limit 5, "ab" takes 2 and the first kanji
// brings it to 4; the second would make 6 and is dropped. Text that fits exactly comes back whole.
TEST(WidthRules, ShortenToWidth) {
  const struct {
    std::u16string in;
    int max;
    std::u16string out;
  } cases[] = {
      {u"ab\u6F22\u5B57", 5, u"ab\u6F22"},
      {u"ab\u6F22\u5B57", 0, u""},
      {u"ab\u6F22\u5B57", 6, u"ab\u6F22\u5B57"},
      {u"", 3, u""},
      {u"a\U0001F600b", 3, u"a"},  // the pair is never split
      {u"a\U0001F600b", 5, u"a\U0001F600"},
  };
  // With limit 3, "a" and the first surrogate would just fit, but half a pair is no character, so
  // "a" stays alone. Limit 5 has room for the four columns of the pair.
  for (const auto& c : cases) EXPECT_EQ(GetShortenString(c.in, c.max), c.out) << c.max;
}

TEST(TextHelpers, SpacesPointsDigitsAndArrays) {
  char16_t out[8];
  // U+0020 is what goes; the tab and the ideographic space stay. The result counts the units
  // written without the terminator, here 5.
  EXPECT_EQ(RemoveAllSpaces(u" a b\t\u3000c ", out), 5);
  EXPECT_EQ(std::u16string(out), u"ab\t\u3000c");
  // Three units hold two characters and the terminator, so "cdef" is dropped and the count is 2.
  char16_t tiny[3];
  EXPECT_EQ(RemoveAllSpaces(u"abcdef", tiny), 2);  // never past the output
  EXPECT_EQ(std::u16string(tiny), u"ab");

  EXPECT_EQ(GetStringPointCount(u"1.2.3"), 2);
  // The position counts from 1. Without a point it is one past the last character, so "125" gives
  // 4 and empty text gives 1, as if the point stood at the end.
  EXPECT_EQ(GetStringPointIndex(u"12.5"), 3);
  EXPECT_EQ(GetStringPointIndex(u"125"), 4);
  EXPECT_EQ(GetStringPointIndex(u""), 1);
  EXPECT_TRUE(ExistNumericString(u"ab3"));
  EXPECT_FALSE(ExistNumericString(u"abc\uFF13"));  // fullwidth digits do not count
  EXPECT_TRUE(IsAllSpace(u"\u3000\u3000"));
  // Empty text counts as all space; a caller that needs to know whether there is any text must ask
  // separately.
  EXPECT_TRUE(IsAllSpace(u""));
  EXPECT_FALSE(IsAllSpace(u" \t"));

  std::vector<std::string> array;
  const std::string a = "a", b = "b";
  // The first addition fixes an entry's place, and the second "a" changes nothing. A null array or
  // a null string is ignored.
  AddNoRepeatStrToArray(&array, &a);
  AddNoRepeatStrToArray(&array, &b);
  AddNoRepeatStrToArray(&array, &a);
  AddNoRepeatStrToArray(nullptr, &a);
  AddNoRepeatStrToArray(&array, nullptr);
  EXPECT_EQ(array, (std::vector<std::string>{"a", "b"}));

  std::vector<std::string> pieces;
  // A line feed separates as well as the given character, and empty pieces are kept: the two
  // commas at the end leave two empty strings after "c".
  getStringBySeparator(&pieces, "a,b\nc,,", ',');
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "b", "c", "", ""}));

  // The limit is on UTF-8 bytes, not characters. 255 bytes pass, while 128 letters of two bytes
  // make 256 and give empty text instead of a shortened one.
  EXPECT_EQ(NSStringCreateWithCFString(std::u16string(255, u'x')).size(), 255u);
  EXPECT_EQ(NSStringCreateWithCFString(std::u16string(128, u'\u00E9')), "");  // 256 bytes
  EXPECT_EQ(numCompare(1, 2), -1);
  EXPECT_EQ(numCompare(2, 2), 0);
  // The first numbers decide: 3 against 2 gives 1, although 0 against 9 in the second place would
  // say the opposite.
  const long long p[] = {3, 0}, q[] = {2, 9};
  EXPECT_EQ(pageNumCompare(p, q), 1);
  const std::map<std::string, long long, std::less<>> d1 = {{"page", 4}}, d2 = {{"page", 9}};
  EXPECT_EQ(pageNumCompareDict(d1, d2, "page"), -1);
  // A key found in neither dictionary makes them equal, so entries without the key are not put in
  // any order.
  EXPECT_EQ(pageNumCompareDict(d1, d2, "absent"), 0);
}

TEST(Numbers, DecimalTextHelpers) {
  // The minus sign counts as a place, so -123 needs 4, and zero still needs one digit.
  EXPECT_EQ(GetIntegerLength(-123), 4);
  EXPECT_EQ(GetIntegerLength(0), 1);
  // These are arrays because the text is changed in place. Text of zeros alone ends up empty, not
  // as a single "0".
  char zeros[] = "0012", allZero[] = "000";
  filterHeadZero(zeros);
  filterHeadZero(allZero);
  EXPECT_STREQ(zeros, "12");
  EXPECT_STREQ(allZero, "");

  std::uint8_t bytes[6] = {};
  // The low byte goes first whatever the machine's own order. The BMP builder further down writes
  // its header fields with these two functions.
  WriteDword(bytes, 0x11223344);
  WriteWord(bytes + 4, 0xAABB);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6),
            (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 0xBB, 0xAA}));
}

TEST(Numbers, FixedPointAndUnits) {
  const struct {
    int tenths;
    const char* text;
  } toText[] = {{5, "0.5"}, {123, "12.3"}, {0, "0.0"}, {7, "0.7"}, {10, "1.0"}, {-5, "-0.5"}};
  // The integer is in tenths. -5 shows that the sign must be handled apart from the whole part,
  // since -5 / 10 is 0 and would lose it.
  for (const auto& c : toText) {
    char out[16];
    ConvertIntToFloatStr(&c.tenths, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.tenths;
  }
  // The full text would be "1234.5"; three bytes hold "12" and the terminator, so the output is
  // cut but still ends properly.
  char small[3];
  const int big = 12345;
  ConvertIntToFloatStr(&big, small, sizeof small);
  EXPECT_STREQ(small, "12");

  const struct {
    const char* text;
    int tenths;
  } fromText[] = {{"12.5", 125}, {"12", 120},   {"012", 120},  {"7", 70},    {"12.34", 1234},
                  {"0.5", 5},    {"-1.5", -15}, {"-12", -120}, {"-0.5", -5}, {" -7", -70}};
  // Without a point the number is multiplied by ten; with one, the digits are joined across it.
  // The result is therefore in tenths for one decimal, but "12.34" gives 1234. A minus before a
  // zero whole part survives, and leading blanks are skipped.
  for (const auto& c : fromText) EXPECT_EQ(ConvertFloatStrToInt(c.text), c.tenths) << c.text;

  const struct {
    const char* mm;
    int tenths;
    const char* inches;
  } units[] = {{"25.4", 254, "1.00"},  {"12.5", 125, "0.49"}, {"10", 100, "0.39"},
               {"297", 2970, "11.69"}, {"0", 0, "0.00"},      {"215.9", 2159, "8.50"}};
  // The first result is in tenths of a millimetre, the second is inches with two decimals: "297"
  // gives 2970, and 297 / 25.4 = 11.69.
  for (const auto& c : units) {
    EXPECT_EQ(GetMillimetreFromStr(c.mm), c.tenths) << c.mm;
    EXPECT_EQ(TransformMillimetreToInches(c.mm), c.inches) << c.mm;
  }
  // Null reads as 0 millimetres, the same as the text "0", while the conversion to inches returns
  // no value at all.
  EXPECT_EQ(GetMillimetreFromStr(nullptr), 0);
  EXPECT_FALSE(TransformMillimetreToInches(nullptr));

  const struct {
    double points;
    int decimals, type, value;
    const char* text;
  } points[] = {
      {72, 1, 0, 10, "1.0"},      {72, 2, 1, 2540, "25.40"},  {36, 0, 1, 10, "10"},
      {595, 1, 1, 2100, "210.0"}, {842, 2, 0, 1169, "11.69"}, {1, 1, 0, 0, ".0"},
  };
  // Type 0 gives inches and type 1 millimetres; the value is the text without its point. The
  // millimetre rows come out in steps of ten: 595 points are 209.9 mm and give 2100, and 36 points
  // are 12.7 mm and give 10. Zero inches has no digit before the point.
  for (const auto& c : points) {
    char out[16] = {};
    EXPECT_EQ(TransformPointByType(out, c.points, c.decimals, c.type), c.value) << c.points;
    EXPECT_STREQ(out, c.text) << c.points;
  }
  // An empty output is allowed when just the value is wanted. A type other than the two known ones
  // gives -1.
  EXPECT_EQ(TransformPointByType({}, 72, 1, 0), 10);
  EXPECT_EQ(TransformPointByType({}, 72, 1, 2), -1);
}

TEST(ResourceNames, PartsAndPrefixes) {
  // The hyphen splits the name: part 0 stands before it, part 1 after it, and part 2 gives empty
  // text. A missing part is empty too, not an error.
  EXPECT_EQ(GetAppResourceName("Default00-Type02", 0), "Default00");
  EXPECT_EQ(GetAppResourceName("Default00-Type02", 1), "Type02");
  EXPECT_EQ(GetAppResourceName("Default00-Type02", 2), "");
  EXPECT_EQ(GetAppResourceName("-Type02", 0), "");
  EXPECT_EQ(GetAppResourceName("NoHyphen", 1), "");
  // Without a hyphen part 0 is the whole name, cut to 254 characters.
  EXPECT_EQ(GetAppResourceName(std::string(300, 'a').c_str(), 0).size(), 254u);
  EXPECT_EQ(GetAppResourceNameNS("A-B", 1), "B");
  // The number picks the prefix: 0 takes the first one, 1 the second, and 2 leaves the name as it
  // is.
  EXPECT_EQ(GetAppFullResourceName("Type02", 1, "Layout", "Margins"), "MarginsType02");
  EXPECT_EQ(GetAppFullResourceName("Type02", 0, "Layout", "Margins"), "LayoutType02");
  EXPECT_EQ(GetAppFullResourceName("Type02", 2, "Layout", "Margins"), "Type02");
}

// A bundle with a help book, written for the test.
class HelpBooks : public ::testing::Test {
 protected:
  vqtest::ScratchDir dir;
  vq::host::RecordingHost host;
  // Declared after the host it is given, so it is destroyed first and never outlives it. It is
  // optional so that SetUp can set the registry path before creating it.
  std::optional<vq::host::ScopedHost> scoped;
  std::filesystem::path bundlePath;

  void SetUp() override {
    bundlePath = dir / "Features.bundle";
    vqtest::WriteFile(bundlePath / "Info.json",
                      R"({"CFBundleIdentifier": "com.velmora.test.features",
                          "CFBundleHelpBookName": "Features Help"})");
    vqtest::WriteFile(bundlePath / "en.lproj/Localizable.strings",
                      "/* help */\n\"HelpBookKey\" = \"Features \\\"Help\\\"\";\n");
    vqtest::WriteFile(bundlePath / "Help/index.htm", "<html></html>");
    host.registryPath = dir / "help.plist";
    scoped.emplace(host);
    // The language decides which .lproj folder is read, so it is fixed here instead of being taken
    // from the machine.
    setenv("LANG", "en_US.UTF-8", 1);
  }
  // The environment belongs to the whole process; left set, the variable would hand this bundle to
  // later tests through GetAppBundleRef.
  void TearDown() override { unsetenv("VQ_TEST_APP_BUNDLE"); }
};

TEST_F(HelpBooks, RegisterOwnBook) {
  // GetAppBundleRef reads the variable on each call, so the same test can first have no bundle,
  // which gives -43, and then a valid one.
  unsetenv("VQ_TEST_APP_BUNDLE");
  EXPECT_EQ(RegisterMyHelpBook(), -43);
  setenv("VQ_TEST_APP_BUNDLE", bundlePath.c_str(), 1);
  EXPECT_EQ(RegisterMyHelpBook(), 0);
}

TEST_F(HelpBooks, PagesOpenThroughTheHost) {
  auto bundle = vq::bundle::Bundle::Open(bundlePath);
  ASSERT_TRUE(bundle);
  // An arbitrary number, to show that the host's own result is handed back unchanged.
  host.openResult = 7;
  EXPECT_EQ(GotoHelpPage(&*bundle, "index.htm", "top", "HelpBookKey"), 7);
  EXPECT_EQ(GotoHelpPage(nullptr, "index.htm", "top", "HelpBookKey"), -43);
  // Without a key the book's name comes from CFBundleHelpBookName; with one it is looked up in the
  // strings table, where the escaped quotes are resolved.
  GotoHelpPage(&*bundle, "index.htm", "");
  // Three calls but two pages: the null bundle never reached the host. The check must stop the
  // test here, because the entries are indexed next.
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.opened[0].book, "Features \"Help\"");
  EXPECT_EQ(host.opened[0].bookPath, bundlePath / "Help");
  EXPECT_EQ(host.opened[0].page, "index.htm");
  EXPECT_EQ(host.opened[0].anchor, "top");
  EXPECT_EQ(host.opened[1].book, "Features Help");

  // A book without a name in the information: nothing is opened.
  vqtest::WriteFile(dir / "Plain/Info.json", R"({"CFBundleIdentifier": "x"})");
  auto plain = vq::bundle::Bundle::Open(dir / "Plain");
  ASSERT_TRUE(plain);
  GotoHelpPage(&*plain, "index.htm", "");
  EXPECT_EQ(host.opened.size(), 2u);
}

// Both books appear twice, in the dictionary and in the order list, so a clean-up has to change
// both places. The url of the first book is the part that varies.
std::string Registry(const std::string& url) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>RegisteredBooks</key><dict>
  <key>com.velmora.test.features</key><array><dict><key>url</key><string>)" +
         url + R"(</string></dict></array>
  <key>com.other.book</key><array><dict><key>url</key><string>file:///o/en.lproj/</string></dict></array>
</dict>
<key>RegistrationOrder</key><array><string>com.other.book</string><string>com.velmora.test.features</string></array>
</dict></plist>
)";
}

TEST_F(HelpBooks, RegistryCleanUpRemovesLocalizedEntryOnly) {
  vqtest::WriteFile(host.registryPath, Registry("file:///b/en.lproj/Help"));
  RemoveHelpCacheForBundleID("com.velmora.test.features");
  // The identifier must be gone from the dictionary and from the order list. The other book also
  // has a localized url, yet it stays because its identifier differs.
  const auto after = vqtest::ReadFile(host.registryPath);
  EXPECT_EQ(after.find("com.velmora.test.features"), std::string::npos) << after;
  EXPECT_NE(after.find("<key>com.other.book</key>"), std::string::npos) << after;
  EXPECT_NE(after.find("<string>com.other.book</string>"), std::string::npos) << after;

  // No ".lproj" in the url, an unknown identifier, or no file: nothing changes.
  const std::string untouched = Registry("file:///b/Help");
  vqtest::WriteFile(host.registryPath, untouched);
  RemoveHelpCacheForBundleID("com.velmora.test.features");
  RemoveHelpCacheForBundleID("com.unknown");
  EXPECT_EQ(vqtest::ReadFile(host.registryPath), untouched);
  vqtest::WriteFile(host.registryPath, "not a property list");
  RemoveHelpCacheForBundleID("com.velmora.test.features");
  EXPECT_EQ(vqtest::ReadFile(host.registryPath), "not a property list");
  std::filesystem::remove(host.registryPath);
  RemoveHelpCacheForBundleID("com.velmora.test.features");
  EXPECT_FALSE(std::filesystem::exists(host.registryPath));
}

// POSIX TZ offsets count westwards, so "IST-5:30" lies east of Greenwich and reads "+0530". The
// second value is 3600 for the zones with a summer-time rule, whatever the date on which the test
// runs.
TEST(TimeZoneText, SeveralZones) {
  const struct {
    const char* tz;
    const char* text;
    int dst;
  } cases[] = {
      {"IST-5:30", "+0530", 0},
      {"HST10", "-1000", 0},
      {"JST-9", "+0900", 0},
      {"UTC0", "+0000", 0},
      {"EST5", "-0500", 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "+0100", 3600},  // standard time even in summer
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "+1000", 3600},
      {"NST3:30NDT,M3.2.0,M11.1.0", "-0330", 3600},
      {"XXX-0:30", "+030", 0},  // under an hour: three digits
      {"XXX-13", "+1300", 0},
      {"XXX12", "-1200", 0},
  };
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  const char* saved = std::getenv("TZ");
  const std::string restore = saved ? saved : "";
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(GetActualTimeZoneString(), c.text) << c.tz;
    EXPECT_EQ(GetActualDSTSecondOffset(), c.dst) << c.tz;
  }
  // Unset and empty are different states: an unset TZ means the system's zone, so it must not be
  // restored as an empty string.
  if (saved) {
    setenv("TZ", restore.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

// ---- Images --------------------------------------------------------------------------------

std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height, std::uint16_t depth,
                              std::uint32_t dpm, std::vector<std::uint8_t> pixels) {
  // The headers take 54 bytes: 14 for the file and 40 for the image. The pixels are appended as
  // given, with no check against width, height or depth, so callers pad the rows themselves and
  // can build a truncated image.
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  WriteDword(&b[2], static_cast<std::uint32_t>(54 + pixels.size()));
  WriteDword(&b[10], 54);
  WriteDword(&b[14], 40);
  WriteDword(&b[18], static_cast<std::uint32_t>(width));
  // The cast keeps the bits of a negative height, which is how a BMP says that its rows run from
  // top to bottom.
  WriteDword(&b[22], static_cast<std::uint32_t>(height));
  WriteWord(&b[26], 1);
  WriteWord(&b[28], depth);
  WriteDword(&b[30], depth == 32 ? 3 : 0);
  WriteDword(&b[34], static_cast<std::uint32_t>(pixels.size()));
  WriteDword(&b[38], dpm);
  WriteDword(&b[42], dpm);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// The inverse of the height written by Bmp. The top byte restores the sign: FE FF FF FF reads as
// -2.
std::int32_t Height(const std::vector<std::uint8_t>& b) {
  return static_cast<std::int32_t>(b[22] | b[23] << 8 | b[24] << 16 | b[25] << 24);
}

TEST(VerticalReverseBmp, NormalisesRowsResolutionAndDepth) {
  // 1x2 pixels at 24 bits: each row is 3 bytes padded to 4.
  const std::vector<std::uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
  auto ready = Bmp(1, 2, 24, 2835, rows);
  const auto before = ready;
  EXPECT_EQ(VerticalReverse(ready), 0);
  EXPECT_EQ(ready, before);  // already bottom-up at 72 dpi

  // 3780 pixels per metre is about 96 dpi. The height turns positive, the two rows change places
  // and the resolution becomes 2835, which is 72 dpi.
  auto topDown = Bmp(1, -2, 24, 3780, rows);
  EXPECT_EQ(VerticalReverse(topDown), 0);
  EXPECT_EQ(Height(topDown), 2);
  EXPECT_EQ(topDown[38], 0x13);  // 2835 = 0x0B13
  EXPECT_EQ(std::vector<std::uint8_t>(topDown.begin() + 54, topDown.end()),
            (std::vector<std::uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));

  // A bottom-up image at another resolution keeps its picture upright too.
  auto otherDpi = Bmp(1, 2, 24, 3780, rows);
  // The rows are swapped and the sign of the height changes with them. The two cancel out, so the
  // picture looks the same.
  EXPECT_EQ(VerticalReverse(otherDpi), 0);
  EXPECT_EQ(Height(otherDpi), -2);
  EXPECT_EQ(std::vector<std::uint8_t>(otherDpi.begin() + 54, otherDpi.end()),
            (std::vector<std::uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));

  // 32-bit pixels lose their fourth byte; rows are padded to four bytes.
  auto wide = Bmp(2, -1, 32, 2835, {1, 2, 3, 9, 4, 5, 6, 9});
  // Two pixels of three bytes make 6, padded to 8. The depth and compression fields must change
  // too, or a reader would still expect four bytes a pixel.
  EXPECT_EQ(VerticalReverse(wide), 0);
  EXPECT_EQ(wide[28], 24);
  EXPECT_EQ(wide[30], 0);
  EXPECT_EQ(std::vector<std::uint8_t>(wide.begin() + 54, wide.begin() + 62),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0, 0}));

  // 1-bit rows of 7 pixels still take four bytes each.
  auto mono = Bmp(7, -2, 1, 2835, {0x80, 0, 0, 0, 0x40, 0, 0, 0});
  // Seven bits fit in one byte, but the row is padded to four, so the second row starts at 58 and
  // the two marker bytes trade places.
  EXPECT_EQ(VerticalReverse(mono), 0);
  EXPECT_EQ(mono[54], 0x40);
  EXPECT_EQ(mono[58], 0x80);
}

TEST(VerticalReverseBmp, RejectsWhatItCannotHandle) {
  std::vector<std::uint8_t> empty;
  EXPECT_EQ(VerticalReverse(empty), -50);
  auto sixteen = Bmp(1, -1, 16, 2835, {0, 0, 0, 0});
  EXPECT_EQ(VerticalReverse(sixteen), 1001);
  auto deep = Bmp(1, -1, 48, 2835, {0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(VerticalReverse(deep), 1001);
  std::vector<std::uint8_t> shortHeader(20, 'B');
  EXPECT_EQ(VerticalReverse(shortHeader), 1001);
  // The header promises 100 rows of 300 bytes and 3 bytes follow. The size has to be checked
  // before anything is written, since the buffer must come back unchanged.
  auto truncated = Bmp(100, -100, 24, 2835, {1, 2, 3});
  const auto before = truncated;
  EXPECT_EQ(VerticalReverse(truncated), 1001);
  EXPECT_EQ(truncated, before);
}

class ImageConversion : public ::testing::Test {
 protected:
  vqtest::ScratchDir dir;
  std::filesystem::path source;
  void SetUp() override {
    // Magick++ has to be initialised before its images are used.
    Magick::InitializeMagick(nullptr);
    // 4x3, red top-left pixel, blue elsewhere: orientation shows after a round trip.
    std::vector<std::uint8_t> rgb;
    // Twelve blue pixels of three bytes each; changing bytes 0 and 2 then turns the first pixel
    // red.
    for (int i = 0; i < 12; ++i) rgb.insert(rgb.end(), {0, 0, 255});
    rgb[0] = 255;
    rgb[2] = 0;
    Magick::Image image(4, 3, "RGB", Magick::CharPixel, rgb.data());
    source = dir / "source.png";
    image.write(source.string());
  }
};

TEST_F(ImageConversion, AllSixFormats) {
  const struct {
    int type;
    const char* extension;
    std::string magic;
  } types[] = {{0, "tiff", "II*"},    {1, "bmp", "BM"},
               {2, "gif", "GIF8"},    {3, "jpg", "\xFF\xD8\xFF"},
               {4, "png", "\x89PNG"}, {5, "jp2", std::string("\0\0\0\x0CjP", 6)}};
  // The JPEG 2000 signature is given an explicit length because it begins with zero bytes, at
  // which a plain literal would end.
  for (const auto& t : types) {
    const auto out = dir / "out";
    EXPECT_EQ(ConvertImgType(source.c_str(), out.c_str(), t.type, true), 0) << t.extension;
    const auto written = std::filesystem::path(out.string() + "." + t.extension);
    const auto bytes = vqtest::ReadFile(written);
    EXPECT_TRUE(bytes.starts_with(t.magic)) << t.extension;
    Magick::Image back(written.string());
    EXPECT_EQ(back.columns(), 4u) << t.extension;
    EXPECT_EQ(back.rows(), 3u) << t.extension;
    if (t.type != 3 && t.type != 5) {  // lossless formats keep the red corner exactly
      const Magick::PixelPacket* corner = back.getConstPixels(0, 0, 1, 1);
      ASSERT_NE(corner, nullptr);
      // The limits suit 16-bit channels, where full red is 65535.
      EXPECT_GT(corner->red, 60000) << t.extension;
      EXPECT_LT(corner->blue, 5000) << t.extension;
    }
  }
  // The BMP is stored top-down at 72 dpi.
  const auto bmp = vqtest::ReadFile(dir / "out.bmp");
  std::vector<std::uint8_t> bytes(bmp.begin(), bmp.end());
  // The negative height comes with rows stored from the top, so the red corner checked above is
  // still the top left one.
  EXPECT_EQ(Height(bytes), -3);
}

TEST_F(ImageConversion, ExtensionsAndFailures) {
  // The extension is compared without regard to case, so no second one is added.
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "a.PNG").c_str(), 4, true), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "a.PNG"));
  // For type 3 the extension is "jpg"; "jpeg" is not taken as equal, and ".jpg" is appended.
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "b.jpeg").c_str(), 3, true), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.jpeg.jpg"));
  // With false the name is used exactly as given, even if it does not suit the format.
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "c.img").c_str(), 2, false), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "c.img"));

  vqtest::WriteFile(dir / "junk.png", "not an image");
  EXPECT_EQ(ConvertImgType((dir / "junk.png").c_str(), (dir / "d").c_str(), 4, false), 1001);
  EXPECT_EQ(ConvertImgType((dir / "absent.png").c_str(), (dir / "d").c_str(), 4, false), 1001);
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "no/such/dir/d").c_str(), 4, false), 1001);
  // None of the three failed conversions may leave a file behind. They give 1001; the calls below
  // fail on their arguments, null or a type outside 0 to 5, and give -50.
  EXPECT_FALSE(std::filesystem::exists(dir / "d"));
  EXPECT_EQ(ConvertImgType(nullptr, (dir / "d").c_str(), 4, false), -50);
  EXPECT_EQ(ConvertImgType(source.c_str(), nullptr, 4, false), -50);
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "d").c_str(), 6, false), -50);
  EXPECT_EQ(ConvertImgType(source.c_str(), (dir / "d").c_str(), -1, false), -50);
}

}  // namespace
