// The filter's stages called directly: text conversion, option decoding, name rules, converter
// choice and ticket lines.
#include <gtest/gtest.h>
#include <regex.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "conversion.h"
#include "job_ticket.h"
#include "output.h"
#include "print_options.h"
#include "utility_function_filter.h"
#include "vq/text.h"

namespace jobfilter {
namespace {

// Both converters hold back one byte of the given size, so 4 leaves three bytes of "ABCDE". The
// cut is made on the converted bytes, not on the input: with room for two bytes, A plus a hiragana
// ends in the Shift_JIS lead byte 0x82 from one converter and in the UTF-8 lead byte 0xE3 from the
// other.
TEST(Encoding, ShiftJisAndUtf8Conversions) {
  struct Case {
    std::string in;
    std::size_t size;
    std::string sjis, utf8;
  } cases[] = {
      {"ABC", 255, "ABC", "ABC"},
      {"a\\b~c", 255,
       "a\x5C"
       "b\x7E"
       "c",
       "a\\b~c"},
      {"\xE3\x81\x82", 255, "\x82\xA0", "\xE3\x81\x82"},  // hiragana A
      {"\xE3\x81\x8B", 255, "\x82\xA9", "\xE3\x81\x8B"},  // KA: iconv holds it back for a mark
      {"x\xF0\x9F\x98\x80y", 255, "xy", "xy"},            // emoji dropped
      {"ABCDE", 4, "ABC", "ABC"},                         // cut after size - 1
      {"A\xE3\x81\x82", 3, "A\x82", "A\xE3"},             // the cut may split a character
      {"", 255, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertUTF8ToEncoding(c.in, c.size), c.sjis) << c.in;
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(c.in, c.size), c.utf8) << c.in;
  }
}

// The byte 0xFF cannot occur in UTF-8, so the whole text is refused rather than shortened. Each
// converter writes its own message, which is why one capture around both calls must hold the line
// twice.
TEST(Encoding, InvalidUtf8GivesEmptyResultAndMessage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ConvertUTF8ToEncoding("\xFF", 255), "");
  EXPECT_EQ(ConvertUTF8ToEncodingForUTF8("\xFF", 255), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CFStringCreateWithCString fail\nCFStringCreateWithCString fail\n");
}

// The two helpers count different things: FirstUtf16Units counts UTF-16 units, CutAtUtf8Boundary
// counts bytes. For "a" plus the emoji and a count of 3, the first keeps everything (1 + 2 units),
// while the second has room for only two of the emoji's four bytes and backs up to "a".
TEST(Encoding, UnitHelpersTheNameRulesCountWith) {
  using vq::text::CutAtUtf8Boundary;
  using vq::text::FirstUtf16Units;
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    std::string in;
    std::size_t count;
    std::string first, cut;
  } cases[] = {
      {"abc", 2, "ab", "ab"},
      {"abc", 5, "abc", "abc"},
      {"\xE3\x81\x82\xE3\x81\x84", 1, "\xE3\x81\x82", ""},  // the cut never splits a character
      {"a" + emoji, 2, "a", "a"},  // half a surrogate pair is left out, not written broken
      {"a" + emoji, 3, "a" + emoji, "a"},
      {"\xFF\xFE", 1, "\xFF\xFE", "\xFF"},  // not UTF-8: the first rule leaves it alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FirstUtf16Units(c.in, c.count), c.first);
    EXPECT_EQ(CutAtUtf8Boundary(c.in, c.count), c.cut);
  }
  // A high surrogate without its low half, and a low one without its high half, are both dropped
  // and the letters around them kept. The literal is split because "b" is a hexadecimal digit and
  // would otherwise be read as part of the escape before it.
  EXPECT_EQ(vq::text::Utf16ToUtf8Lenient(u"a\xD800"
                                         u"b\xDC00"),
            "ab");
  // "A" is a hexadecimal digit too, so it needs its own literal to stay a separate letter after
  // the two-byte code.
  EXPECT_EQ(vq::text::ShiftJisToUtf16("\x82\xA0"
                                      "A"),
            u"\u3042A");
  // A lead byte at the end of the text with no second byte gives no value at all, not a partial
  // string.
  EXPECT_FALSE(vq::text::ShiftJisToUtf16("\x82"));
  EXPECT_EQ(vq::text::Utf8ToPrinterShiftJis("\xFF", 0), "");  // no room: nothing judged
  // One byte of room is enough for the text to be judged, so the same input that gave an empty
  // string with 0 now gives no value.
  EXPECT_FALSE(vq::text::Utf8ToPrinterUtf8("\xFF", 1));
}

TEST(Encoding, KanaHeldBackForACombiningMarkIsNotLost) {
  // Shift_JIS X 0213 can join KA and a following semi-voiced mark into one code, so the converter
  // keeps KA until it sees what follows; the end of the text must bring it out.
  EXPECT_EQ(vq::text::Convert("\xE3\x81\x8B", "UTF-8", "SHIFT_JISX0213"), "\x82\xA9");
  // A letter before KA shows that the held character is added after the output already produced
  // and does not replace it.
  EXPECT_EQ(vq::text::Convert("a\xE3\x81\x8B", "UTF-8", "SHIFT_JISX0213"), "a\x82\xA9");
  // With nothing held back, the step at the end of the text must add no bytes.
  EXPECT_EQ(vq::text::Convert("", "UTF-8", "SHIFT_JISX0213"), "");
}

// The names are passed as Shift_JIS bytes, not UTF-8. The first table takes the empty name, ASCII,
// two kanji and a single-byte katakana but no control character. The second takes the symbol
// 0x8160 next to ASCII letters and refuses the hiragana 0x82A0.
TEST(DocumentNames, ValidationTables) {
  EXPECT_TRUE(ValidateDada("", docuNameValidateDataScale));
  EXPECT_TRUE(ValidateDada("Report 1", docuNameValidateDataScale));
  EXPECT_TRUE(ValidateDada("\x93\xFA\x96\x7B", docuNameValidateDataScale));
  EXPECT_TRUE(ValidateDada("\xB1", docuNameValidateDataScale));  // half-width katakana
  EXPECT_FALSE(ValidateDada("\x01", docuNameValidateDataScale));
  EXPECT_TRUE(ValidateDada("AB\x81\x60", docuNameValidateDataScaleForProduct02));
  EXPECT_FALSE(ValidateDada("\x82\xA0", docuNameValidateDataScaleForProduct02));
}

TEST(DocumentNames, ProductTypeLimits) {
  // Width estimate: Japanese letters count 2, so a cut lands between characters.
  std::string title;
  for (int i = 0; i < 8; ++i) title += "\xE3\x81\x82";  // 8 x hiragana A, 16 bytes in Shift_JIS
  const NameFields n = MakeDocumentNames(title.c_str(), false, 2);
  // The limit is a width of 12. Six hiragana of width 2 fill it, and they take 6 * 3 = 18 bytes in
  // UTF-8 but 12 in Shift_JIS, so the two results have different byte lengths for the same six
  // characters.
  EXPECT_EQ(n.PTStdDocumentNameForUTF8, title.substr(0, 6 * 3));
  EXPECT_EQ(n.StdDocumentName.size(), 12u);
  EXPECT_EQ(n.PTStdDocumentName, "");  // not valid for product type 2

  const NameFields ascii = MakeDocumentNames("ABCDEFGHIJKLMNOP", false, 2);
  EXPECT_EQ(ascii.PTStdDocumentName, "ABCDEFGHIJKL");
  EXPECT_EQ(ascii.PTStdDocumentNameForUTF8, "ABCDEFGHIJKL");

  // Odd limit crossing: 11 ASCII letters then a 2-wide character at the 12th place.
  const NameFields odd = MakeDocumentNames("ABCDEFGHIJK\xE3\x81\x82Z", false, 2);
  // Eleven letters plus a character of width 2 make 13, one over the limit, so the character is
  // left out whole. The Z behind it would still fit by itself but is not pulled forward: the name
  // ends at the first character that does not fit.
  EXPECT_EQ(odd.StdDocumentName, "ABCDEFGHIJK");
  EXPECT_EQ(odd.PTStdDocumentNameForUTF8, "ABCDEFGHIJK");

  // With the second argument true and product type 1 the limit is 32: the 26 letters and the first
  // six digits remain of the 36 characters.
  const NameFields utf8 = MakeDocumentNames("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true, 1);
  EXPECT_EQ(utf8.PTStdDocumentName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

// With the flag false, a name that is empty or only spaces becomes "UnknownUser". With the flag
// true an empty name stays empty, so a caller must be ready for that.
TEST(OwnerName, FallbackRules) {
  EXPECT_EQ(MakeStdJBAUserName("   ", false), "UnknownUser");
  EXPECT_EQ(MakeStdJBAUserName("", false), "UnknownUser");
  EXPECT_EQ(MakeStdJBAUserName("", true), "");
  EXPECT_EQ(MakeStdJBAUserName(std::string(70, 'a').c_str(), false), std::string(63, 'a'));
  // A long valid name is cut on a character boundary, not taken for broken text.
  std::string longName;
  for (int i = 0; i < 90; ++i) longName += "\xE3\x81\x82";
  // The limit of 63 counts characters here, not bytes: 90 hiragana are 270 bytes and the first 189
  // are kept.
  EXPECT_EQ(MakeStdJBAUserName(longName.c_str(), false), longName.substr(0, 63 * 3));
}

// The option removed is the last one on the first line that has one with digits, together with one
// character after it. That character may be a newline, which joins two lines, as the case with
// "=4\n" shows. A result of 0 comes with an empty output even for "Collate=true", and a string
// that held only the option gives an empty output with 1, so the return value must be read to tell
// them apart.
TEST(Conversion, OrientationIsRemovedWithTheFollowingCharacter) {
  struct Case {
    std::string in;
    int mode;
    std::string out;
  } cases[] = {
      {"sides=one-sided orientation-requested=4 Collate=true", 1, "sides=one-sided Collate=true"},
      {"orientation-requested=3", 1, ""},
      {"orientation-requested=3 a=1 orientation-requested=4 b=2", 1,
       "orientation-requested=3 a=1 b=2"},
      {"Collate=true", 0, ""},
      {"orientation-requested= orientation-requested", 0, ""},
      {"a=1\norientation-requested=3 b orientation-requested=4\norientation-requested=5", 1,
       "a=1\norientation-requested=3 b orientation-requested=5"},
      {"xorientation-requested=orientation-requested=56\tc=1", 1, "xorientation-requested=c=1"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RemoveOrientation(c.in.c_str(), out), c.mode) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(Conversion, OrientationIsFoundAsTheNewlineSensitivePatternFindsIt) {
  // Every string of up to five of these pieces, against the POSIX pattern the option is defined by.
  regex_t pattern;
  // REG_NEWLINE keeps the dot from crossing a newline, and the leading ".*" takes as much as it
  // can. Group 1 is therefore the last option on the first line that holds one, which is the rule
  // the hand-written search has to reproduce.
  ASSERT_EQ(::regcomp(&pattern, ".*(orientation-requested=[0-9]+)[ \t\f\r\n]*",
                      REG_EXTENDED | REG_NEWLINE),
            0);
  const std::string pieces[] = {"orientation-requested=", "4", "x", " ", "\n"};
  std::vector<std::string> inputs = {""};
  std::vector<std::string> longest = {""};
  // Each round appends the five pieces to the strings of the round before, so `longest` grows from
  // 1 to 5, 25, 125, 625 and 3125 strings. With the empty string that makes 3906 inputs.
  for (int n = 0; n < 5; ++n) {
    std::vector<std::string> next;
    for (const auto& s : longest)
      for (const auto& p : pieces) next.push_back(s + p);
    // The new strings are copied into `inputs` before `next` is moved away on the next line; the
    // other order would add nothing.
    inputs.insert(inputs.end(), next.begin(), next.end());
    longest = std::move(next);
  }
  for (const auto& input : inputs) {
    regmatch_t m[2];
    std::string expected;
    int expectedMode = 0;
    if (::regexec(&pattern, input.c_str(), 2, m, 0) == 0) {
      // The end of the option is moved on by one to drop the following character, and held to the
      // input's size because substr throws beyond it. For "orientation-requested=4" alone, rm_eo
      // is 23 and so is the size, so `end` stays 23 and not 24.
      const auto end = std::min<std::size_t>(m[1].rm_eo + 1, input.size());
      expected = input.substr(0, m[1].rm_so) + input.substr(end);
      expectedMode = 1;
    }
    std::string out;
    EXPECT_EQ(RemoveOrientation(input.c_str(), out), expectedMode) << input;
    EXPECT_EQ(out, expected) << input;
  }
  ::regfree(&pattern);
}

TEST(Conversion, OrientationSearchStaysLinearOnLongOptionStrings) {
  // Any user can send such a string with lp -o. A pattern search tries every letter "o" as the
  // start of the option: some twenty seconds for these before the fix, with or without a match.
  const std::string letters(100000, 'o');
  // The first string has no option, so the long text must be searched to its end and the output is
  // empty. In the second, the long first line has no match and must come through unchanged in
  // front of what is left of the second line.
  const struct {
    std::string in;
    int mode;
    std::string out;
  } cases[] = {
      {letters + " Collate=true", 0, ""},
      {letters + "\norientation-requested=4 Collate=true", 1, letters + "\nCollate=true"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RemoveOrientation(c.in.c_str(), out), c.mode);
    EXPECT_EQ(out, c.out);
  }
}

TEST(Conversion, TablesAreSearchedInOrderAndTheCostLimitHolds) {
  // The process number in the directory name keeps test processes that run at the same time from
  // sharing these files.
  const std::string dir = testing::TempDir() + "/vqconvs" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string first = dir + "/first.convs", second = dir + "/second.convs";
  // A row gives source type, target type, cost and converter. The stream is a temporary that
  // closes at the end of its statement, so the file is complete before it is read below.
  std::ofstream(first) << "application/pdf application/vnd.apple-pdf 1000 tooexpensive\n"
                       << "image/png application/vnd.apple-pdf 10 imagetopdf\n";
  std::ofstream(second) << "application/pdf application/vnd.apple-pdf 999 pdftopdf\n";
  // A row with cost 1000 does not count, even as the only one for its type, while the 999 in the
  // second table is accepted further down.
  EXPECT_EQ(BestFilter(first, "application/pdf", kTargetType), "");
  EXPECT_EQ(BestFilter(first, "image/png", kTargetType), "imagetopdf");
  vq::config::DriverConfig config;
  config.conversionTables = {dir + "/missing.convs", first, second};
  config.converterDir = "/usr/lib/cups/filter/";
  // A missing table is passed over, the first one offers only the row that costs too much, and the
  // second supplies the name.
  EXPECT_EQ(ChooseFilter("application/pdf", config), "/usr/lib/cups/filter/pdftopdf");
  // The result is the directory followed by the converter's name. When no table has a row for the
  // type, the directory alone comes back, so a result that is not empty does not prove that a
  // converter was found.
  EXPECT_EQ(ChooseFilter("text/plain", config), "/usr/lib/cups/filter/");
  std::filesystem::remove_all(dir);
}

TEST(TicketLines, ValuesAreEscapedAndLinesStayWithinTheirLimit) {
  EXPECT_EQ(TicketElementLine("\t\t", "RequestingUserName", "ab&c<\"'>"),
            "\t\t<RequestingUserName>ab&amp;c&lt;&quot;&apos;&gt;</RequestingUserName>\n");
  // The carriage return, the newline and the control character are left out, so a value cannot
  // break its line.
  EXPECT_EQ(TicketElementLine("\t\t", "Copies", "2\r\n\x01"), "\t\t<Copies>2</Copies>\n");
  const std::string line = TicketElementLine("\t\t", "JobName", std::string(300, '&'));
  EXPECT_LE(line.size(), kTicketLineMax);
  // The 300 ampersands would grow to 1500 bytes when escaped. The last 16 bytes are one whole
  // "&amp;" (5), the closing tag (10) and the newline (1), so the cut falls between escapes and
  // still leaves room for the end of the element.
  EXPECT_EQ(line.substr(line.size() - 16), "&amp;</JobName>\n");
  std::string kana;
  for (int i = 0; i < 100; ++i) kana += "\xE3\x81\x82";
  const std::string cut = TicketElementLine("\t\t", "JobName", kana);
  EXPECT_LE(cut.size(), kTicketLineMax);
  // Taking away the length of the empty element leaves the bytes of the value. They must divide by
  // 3, the size of one hiragana, or a character was split.
  EXPECT_EQ((cut.size() - std::string("\t\t<JobName></JobName>\n").size()) % 3, 0u);
}

// GetPrintOptions on an argument vector as the scheduler passes it.
PrintOptions Gather(std::string options, const std::string& ppdPath) {
  ::setenv("PPD", ppdPath.c_str(), 1);
  // The argument vector needs writable char pointers, so the texts are local strings; `options` is
  // taken by value for the same reason. The 6 passed below counts the entries before the closing
  // null.
  std::string queue = "q", id = "1", user = "alice", title = "Report", copies = "1";
  char* argv[] = {queue.data(),  id.data(),      user.data(), title.data(),
                  copies.data(), options.data(), nullptr};
  PrintOptions record;
  EXPECT_EQ(GetPrintOptions(6, argv, record, vq::config::DriverConfig{}), 1);
  return record;
}

TEST(PrintOptionsRecord, AbsentKeysAndReadingRules) {
  // A PPD file that cannot be found is no failure: the call still returns 1 and the encoding stays
  // empty. Absent numbers are then -1 and absent texts empty, but numberUp starts as "1".
  const PrintOptions empty = Gather("", "/nonexistent.ppd");
  EXPECT_EQ(empty.printType.PrintTypeTicketKey, -1);
  EXPECT_EQ(empty.jba.JBAManageTypeListTicketKey, -1);
  EXPECT_EQ(empty.features.duplex, -1);
  EXPECT_EQ(empty.features.numberUp, "1");
  EXPECT_EQ(empty.jba.JBAUserIDTextEditTicket, "");
  EXPECT_EQ(empty.ppd.printerLanguageEncoding, "");
  EXPECT_FALSE(empty.Utf8Mode());

  const std::string k = kTicketKeyPrefix;
  const PrintOptions r = Gather(k + "DelayPrintTicketKey=2024-06-05T09:30:00 " + k +
                                    "JBAAccountIDTextEditTicket=/81/49 " + k +
                                    "JBAUserIDTextEditTicket=" + std::string(300, 'u') + " " + k +
                                    "PrintTypeTicketKey=' 4x'",
                                "/nonexistent.ppd");
  // The time is cut to 17 characters, which drops the seconds and keeps the colon before them.
  EXPECT_EQ(r.printType.DelayPrintTicketKey, "2024-06-05T09:30:");
  // The stored value is a list of byte numbers: 81 is "Q" and 49 is "1".
  EXPECT_EQ(r.jba.JBAAccountIDTextEditTicket, "Q1");
  EXPECT_EQ(r.jba.JBAUserIDTextEditTicket, std::string(253, 'u'));
  // The quotes keep the blank inside the value. Reading the number then skips the blank and stops
  // at the "x".
  EXPECT_EQ(r.printType.PrintTypeTicketKey, 4);
}

TEST(PrintOptionsRecord, Utf8ModeReencodesMarkedRows) {
  const std::string dir = testing::TempDir() + "/vqppd" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::ifstream in(VQ_SOURCE_DIR "/tests/fixtures/filter/test-printer.ppd");
  // The extra parentheses around the first iterator keep this line from being read as a function
  // declaration.
  std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The counts 10 and 13 are the lengths of the two placeholders and must change with them. If the
  // fixture loses a placeholder, find gives npos and replace throws.
  ppd.replace(ppd.find("@ENCODING@"), 10, "UTF-8");
  ppd.replace(ppd.find("@PAGESIZECMD@"), 13, "False");
  std::ofstream(dir + "/p.ppd") << ppd;
  const std::string k = kTicketKeyPrefix;
  // The literal is split before "b", which would otherwise be taken into the escape in front of
  // it.
  const PrintOptions r = Gather(k +
                                    "PrintTypeUserNameTicketKey=a\xF0\x9F\x98\x80"
                                    "b " +
                                    k + "JBAUserIDTextEditTicket=" + std::string(300, 'u'),
                                dir + "/p.ppd");
  EXPECT_TRUE(r.Utf8Mode());
  EXPECT_EQ(r.ppd.pageSizeCommandDefault, "False");
  EXPECT_EQ(r.printType.PrintTypeUserNameTicketKey, "ab");          // outside the BMP: dropped
  // The same 300 letters gave 253 without UTF-8 mode, so the limit depends on the encoding named
  // in the PPD.
  EXPECT_EQ(r.jba.JBAUserIDTextEditTicket, std::string(252, 'u'));  // width - 1
  std::filesystem::remove_all(dir);
}

TEST(JobCopy, MissingOrOverlongTmpdirMeansNoCopyAndOneLine) {
  const std::string flag = testing::TempDir() + "/vq-flag" + std::to_string(::getpid());
  std::ofstream(flag) << "";
  // The cast gives both list entries one type; a bare nullptr next to a string literal would not
  // compile here. Null and empty are treated alike.
  for (const char* tmpdir : {static_cast<const char*>(nullptr), ""}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenJobCopy(flag, tmpdir), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INFO: TMPDIR is not set; no job copy is kept\n");
  }
  const std::string longDir(1100, 'd');
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenJobCopy(flag, longDir.c_str()), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INFO: TMPDIR is too long for the job copy path; no job copy is kept\n");
  // The shared file pointer must still be null after the three refusals.
  EXPECT_EQ(gJobFilefp, nullptr);
  std::remove(flag.c_str());
}

}  // namespace
}  // namespace jobfilter
