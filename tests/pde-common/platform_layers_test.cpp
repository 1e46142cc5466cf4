// The host layers the utilities stand on: text conversion, bundles, the settings store, the
// session, identity and the Linux host.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "support.h"
#include "vq/bundle.h"
#include "vq/fdio.h"
#include "vq/host/host_services.h"
#include "vq/host/print_session.h"
#include "vq/host/print_settings.h"
#include "vq/identity.h"
#include "vq/text.h"

namespace {

// Validation, conversion and character length have to agree on what is well formed. Empty text is
// valid yet begins with no character, so its length is 0 just as for a broken sequence.
TEST(Text, Utf8ValidationAndUtf16) {
  const struct {
    std::string bytes;
    bool valid;
    std::size_t firstChar;  // bytes of the well-formed character it begins with, 0 for none
  } cases[] = {{"plain", true, 1},
               {"\xE6\xBC\xA2", true, 3},
               {"\xF0\x9F\x98\x80", true, 4},
               {"\xC0\xAF", false, 0},          // overlong
               {"\xED\xA0\x80", false, 0},      // surrogate
               {"\xF4\x90\x80\x80", false, 0},  // above U+10FFFF
               {"\xE6\xBC", false, 0},          // cut short
               {"\x80", false, 0},
               {"", true, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(vq::text::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(vq::text::Utf8ToUtf16(c.bytes).has_value(), c.valid) << c.bytes;
    EXPECT_EQ(vq::text::Utf8CharLength(c.bytes), c.firstChar) << c.bytes;
  }
  // The one truncation never splits a character, whatever the limit.
  const std::string kanji =
      "a\xE6\xBC\xA2"
      "b";
  // The text is one byte, three bytes, one byte. Limits 2 and 3 fall inside the kanji and go back
  // to "a"; limit 4 takes it whole. The literal is written in two pieces because "b" would
  // otherwise be read as part of the hex escape.
  for (std::size_t limit : {1u, 2u, 3u}) EXPECT_EQ(vq::text::CutAtUtf8Boundary(kanji, limit), "a");
  EXPECT_EQ(vq::text::Utf8CutLength(kanji, 4), 4u);
  EXPECT_EQ(vq::text::CutAtUtf8Boundary(kanji, 99), kanji);
  EXPECT_EQ(vq::text::Utf8ToUtf16("a\xF0\x9F\x98\x80"), u"a\U0001F600");
  EXPECT_EQ(vq::text::Utf16ToUtf8(u"a\U0001F600\u00E9"), "a\xF0\x9F\x98\x80\xC3\xA9");
  // A surrogate without its partner has no UTF-8 form, so there is no result rather than a
  // replacement character.
  EXPECT_FALSE(vq::text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
}

TEST(Text, LegacyEncodings) {
  using vq::text::Encoding;
  // The same letter is E9 in Latin-1 and 8E in Mac Roman, and 80 is the euro sign in the Windows
  // set, so the bytes mean nothing without the right encoding.
  EXPECT_EQ(vq::text::DecodeToUtf8("\xE9", Encoding::kISOLatin1), "\xC3\xA9");
  EXPECT_EQ(vq::text::DecodeToUtf8("\x80", Encoding::kWindowsLatin1), "\xE2\x82\xAC");
  EXPECT_EQ(vq::text::DecodeToUtf8("\x8E", Encoding::kMacRoman), "\xC3\xA9");
  EXPECT_EQ(vq::text::DecodeToUtf8("\x8A\xBF", Encoding::kMacJapanese), "\xE6\xBC\xA2");
  EXPECT_EQ(vq::text::EncodeFromUtf8("\xE6\xBC\xA2", Encoding::kMacJapanese), "\x8A\xBF");
  // A character that the target set lacks makes the whole conversion fail; nothing is dropped or
  // replaced.
  EXPECT_FALSE(vq::text::EncodeFromUtf8("\xE6\xBC\xA2", Encoding::kISOLatin1));
  EXPECT_FALSE(vq::text::DecodeToUtf8("\xFF", Encoding::kUTF8));
  // Longer than the converter's working buffer.
  const std::string many(5000, '\xE9');
  // Each letter grows from one byte to two, so the output is twice the 5000 bytes of input.
  EXPECT_EQ(vq::text::DecodeToUtf8(many, Encoding::kISOLatin1)->size(), 10000u);
}

TEST(Bundles, InformationStringsAndResources) {
  vqtest::ScratchDir dir;
  const auto path = dir / "Account.bundle";
  vqtest::WriteFile(path / "Info.json", R"({
    "CFBundleIdentifier": "com.velmora.test.account",
    "PMPPDKeysSupported": ["VQStaple", 3, "VQPunch"],
    "Default00": [["VQFold", "VQTrim"]]
  })");
  vqtest::WriteFile(path / "en.lproj/Localizable.strings",
                    "// comment\n\"Alert OK Btn\" = \"OK\";\n/* multi\nline */ \"Tab\"=\"a\\tb\";\n"
                    "\"Broken\" = ;\n\"After\" = \"still read\";\n");
  vqtest::WriteFile(path / "ja.lproj/Localizable.strings", "\"Alert OK Btn\" = \"了解\";\n");
  vqtest::WriteFile(path / "Help/Page.htm", "<html/>");

  auto bundle = vq::bundle::Bundle::Open(path);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Identifier(), "com.velmora.test.account");
  // The number 3 in the list is skipped, and the strings around it keep their order.
  EXPECT_EQ(bundle->InfoStringArray("PMPPDKeysSupported"),
            (std::vector<std::string>{"VQStaple", "VQPunch"}));
  EXPECT_EQ(bundle->InfoStringArrays("Default00"),
            (std::vector<std::vector<std::string>>{{"VQFold", "VQTrim"}}));
  // A key that holds an array gives no single string, although the key exists.
  EXPECT_FALSE(bundle->InfoString("PMPPDKeysSupported"));
  EXPECT_FALSE(bundle->HasInfoKey("Missing"));

  // The language is looked up at each call: the bundle opened above answers differently once the
  // variable changes.
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(bundle->LocalizedString("Alert OK Btn"), "了解");
  EXPECT_EQ(bundle->LocalizedString("Tab"), "a\tb");  // falls back to English
  setenv("LANG", "C", 1);
  EXPECT_EQ(bundle->LocalizedString("Alert OK Btn"), "OK");
  // The entry before this one has no value. The parser skips it and goes on, so one bad line does
  // not cost the rest of the table.
  EXPECT_EQ(bundle->LocalizedString("After"), "still read");
  EXPECT_EQ(bundle->LocalizedString("Missing"), "no translation");
  EXPECT_EQ(bundle->LocalizedString("Missing", "Other", "fallback"), "fallback");
  // The path leads to a table that exists and holds the key, so it is the form of the name that is
  // refused.
  EXPECT_EQ(bundle->LocalizedString("Alert OK Btn", "../en.lproj/Localizable"), "no translation");
  unsetenv("LANG");

  // Help opens in the user's language when the page is there, else in English.
  vqtest::WriteFile(path / "ja.lproj/Help/Page.htm", "<html lang=\"ja\"/>");
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(bundle->HelpFolder("Page.htm"), path / "ja.lproj/Help");
  // This page is in neither folder. The English folder is the answer even so, without a check that
  // the page is there.
  EXPECT_EQ(bundle->HelpFolder("EnglishOnly.htm"), path / "Help");
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(bundle->HelpFolder("Page.htm"), path / "Help");
  unsetenv("LANG");
  EXPECT_EQ(bundle->HelpFolder("Page.htm"), path / "Help");

  EXPECT_EQ(bundle->ResourcePath("Page", "htm", "Help"), path / "Help/Page.htm");
  EXPECT_FALSE(bundle->ResourcePath("Absent", "htm", "Help"));
  // Info.json does exist one level above Help, so a missing file cannot explain the empty result.
  EXPECT_FALSE(bundle->ResourcePath("../Info", "json", "Help"));  // never leaves the bundle

  // The variable names the folder that holds bundles. The match is on the identifier in Info.json,
  // not on the name "Account.bundle".
  setenv(vq::bundle::kBundlePathEnv, dir.path().c_str(), 1);
  auto found = vq::bundle::Bundle::WithIdentifier("com.velmora.test.account");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Path(), path);
  EXPECT_FALSE(vq::bundle::Bundle::WithIdentifier("com.velmora.none"));
  unsetenv(vq::bundle::kBundlePathEnv);

  // Valid JSON is not enough: the top level must be an object, and the reason is returned through
  // the optional error text.
  vqtest::WriteFile(dir / "Bad/Info.json", "[1, 2]");
  std::string error;
  EXPECT_FALSE(vq::bundle::Bundle::Open(dir / "Bad", &error));
  EXPECT_NE(error.find("not a JSON object"), std::string::npos);
  EXPECT_FALSE(vq::bundle::Bundle::Open(dir / "None"));
}

TEST(PrintSettingsStore, LocksAndCupsOptions) {
  vq::host::PrintSettings settings;
  EXPECT_EQ(settings.SetValue("", "x", false), -50);
  EXPECT_EQ(settings.SetValue("a", "1", false), 0);
  // Passing true locks the entry. From then on it can be neither changed nor removed, and the
  // refused write leaves "2" in place.
  EXPECT_EQ(settings.SetValue("a", "2", true), 0);
  EXPECT_EQ(settings.SetValue("a", "3", false), -50);
  EXPECT_EQ(settings.GetValue("a"), "2");
  EXPECT_FALSE(settings.Remove("a"));
  // Spaces, quotes and backslashes all mean something to the CUPS option parser, so each must be
  // escaped for the value to survive the round trip below.
  EXPECT_EQ(settings.SetValue("b", "two words \"quoted\" back\\slash 'it'", false), 0);
  EXPECT_EQ(settings.SetValue("c", "", false), 0);
  EXPECT_TRUE(settings.Remove("c"));
  EXPECT_EQ(settings.Keys(), (std::vector<std::string>{"a", "b"}));

  // What the job receives parses back to exactly the stored values.
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(settings.ToCupsOptions().c_str(), 0, &options);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(cupsGetOption("a", count, options), "2");
  EXPECT_STREQ(cupsGetOption("b", count, options), "two words \"quoted\" back\\slash 'it'");
  // The strings from cupsGetOption belong to this array, so it is freed after the last comparison.
  cupsFreeOptions(count, options);
}

TEST(PrintSessionItems, ItemsPrinterAndDestination) {
  vq::host::PrintSession session;
  int error = 0;
  EXPECT_FALSE(session.GetDataItem("x", &error));
  EXPECT_EQ(error, vq::host::kSessionItemNotFound);
  EXPECT_EQ(session.PPD(), nullptr);
  // An item of the wrong type under the PPD's key must read as no PPD, not be taken for a pointer.
  session.SetDataItem(vq::host::kPPDReferenceItem, std::int64_t{1});
  EXPECT_EQ(session.PPD(), nullptr);  // not a PPD handle
  EXPECT_EQ(session.GetDestinationType(), vq::host::DestinationType::kPrinter);
  session.SetDestinationType(vq::host::DestinationType::kPreview);
  EXPECT_EQ(session.GetDestinationType(), vq::host::DestinationType::kPreview);
  EXPECT_FALSE(session.CurrentPrinterID());
}

TEST(Identity, ComputerNameFromMachineInfo) {
  vqtest::ScratchDir dir;
  // The other line is passed over and the quotes are removed. Without the file the host name is
  // used instead.
  vqtest::WriteFile(dir / "machine-info", "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Front Desk PC\"\n");
  EXPECT_EQ(vq::identity::ComputerName((dir / "machine-info").string()), "Front Desk PC");
  char host[256] = {};
  // One byte is held back, so the zeroed buffer stays terminated even if the name is cut.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(vq::identity::ComputerName((dir / "absent").string()), host);
  EXPECT_EQ(vq::identity::GroupMembership("vq-no-such-user", "root"),
            vq::identity::Membership::kNoSuchUser);
}

TEST(Identity, PrimaryInterfaceFromRouteTables) {
  vqtest::ScratchDir dir;
  using vq::identity::AddressFamily;
  // eth1 wins in three steps: eth0 is no default route, eth2 has the lowest metric but lacks the
  // "up" bit (flags 0002), and of the other two, metric 100 beats 600.
  vqtest::WriteFile(dir / "route",
                    "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                    "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\n"
                    "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
                    "eth1\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\n"
                    "eth2\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\n");
  EXPECT_EQ(vq::identity::PrimaryInterface(AddressFamily::kIPv4, (dir / "route").string()), "eth1");
  const std::string zero(32, '0');
  // The lo route covers everything but is not up, and eth9 has a lower metric but serves a /64
  // network only. That leaves eth0.
  vqtest::WriteFile(dir / "ipv6_route", zero + " 00 " + zero + " 00 " + zero +
                                            " ffffffff 00000001 00000000 00200200 lo\n" + zero +
                                            " 00 " + zero + " 00 fd00" + std::string(28, '0') +
                                            " 00000400 00000002 00000000 00000003 eth0\n" + "fd00" +
                                            std::string(28, '0') + " 40 " + zero + " 00 " + zero +
                                            " 00000100 00000001 00000000 00000001 eth9\n");
  EXPECT_EQ(vq::identity::PrimaryInterface(AddressFamily::kIPv6, (dir / "ipv6_route").string()),
            "eth0");
  EXPECT_FALSE(vq::identity::PrimaryInterface(AddressFamily::kIPv4, (dir / "absent").string()));
  EXPECT_FALSE(vq::identity::PrimaryAddress((dir / "absent").string(), (dir / "absent").string()));

  const auto loopback = vq::identity::InterfaceAddresses("lo", AddressFamily::kIPv4);
  EXPECT_NE(std::find(loopback.begin(), loopback.end(), "127.0.0.1"), loopback.end());

  // With a default route over an interface of this machine, its first address is the answer.
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  std::string candidate;
  // An entry may have no address, so the pointer is tested before the family. The name is copied
  // because the list is freed before it is used.
  for (const ifaddrs* a = list; a != nullptr && candidate.empty(); a = a->ifa_next) {
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && std::string(a->ifa_name) != "lo" &&
        vq::identity::InterfaceActive(a->ifa_name)) {
      candidate = a->ifa_name;
    }
  }
  freeifaddrs(list);
  // Machines without a suitable interface skip just this last part; the checks above have already
  // run.
  if (candidate.empty()) GTEST_SKIP() << "no active interface with an IPv4 address";
  vqtest::WriteFile(dir / "route2",
                    "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n" + candidate +
                        "\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n");
  EXPECT_EQ(vq::identity::PrimaryAddress((dir / "route2").string(), (dir / "absent").string()),
            vq::identity::InterfaceAddresses(candidate, AddressFamily::kIPv4).front());
}

TEST(LinuxHostServices, RegistryPathAndUnsafePages) {
  vq::host::LinuxHost host;
  EXPECT_EQ(host.ReleaseString(), "19.6.0");
  setenv("XDG_DATA_HOME", "/tmp/vq-data", 1);
  EXPECT_EQ(host.HelpRegistryPath(), "/tmp/vq-data/velmora/help-registry.plist");
  unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(host.HelpRegistryPath().is_absolute());
  // The page must be a relative path that stays inside the book. Anything else, or no page at all,
  // gives -50.
  for (const char* page : {"../../etc/passwd", "/etc/passwd", ""}) {
    EXPECT_EQ(host.OpenHelpPage({"Book", "/nonexistent", page, ""}), -50) << page;
  }
  EXPECT_EQ(&vq::host::CurrentHost(), &vq::host::CurrentHost());
}

TEST(Fdio, WriteAllGoesOnAfterShortWritesAndReportsAFailedOne) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  vq::fdio::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  // Far more than a pipe holds, so the writer sees short writes while the reader drains it.
  const std::string data(1 << 20, 'x');
  std::string got;
  // The reader has to run at the same time: nobody would empty the pipe otherwise, and WriteAll
  // would block for good once it is full.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  });
  EXPECT_TRUE(vq::fdio::WriteAll(writeEnd.get(), data));
  // Closing the write end is what ends the reader's loop, so it must come before the join or both
  // would wait forever.
  writeEnd.reset();
  reader.join();
  EXPECT_EQ(got, data);

  // No reader left: the write fails (EPIPE) and says so.
  ASSERT_EQ(::pipe(fds), 0);
  vq::fdio::UniqueFd closedRead(fds[0]), orphan(fds[1]);
  closedRead.reset();
  struct sigaction ignore {
  }, previous{};
  // By default SIGPIPE would end the whole test program before the write could return its error.
  // The earlier handling is put back afterwards.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_FALSE(vq::fdio::WriteAll(orphan.get(), "lost"));
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(LinuxHostServices, HelpOpenerFromTheEnvironment) {
  vqtest::ScratchDir dir;
  // The opener gets the URL as one argument, never through a shell.
  const auto opener = dir / "opener";
  // The script writes its argument count and first argument to a file beside itself, so "1|" in
  // front of the URL proves that nothing was split.
  vqtest::WriteFile(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n");
  chmod(opener.c_str(), 0700);
  setenv(vq::host::kHelpOpenerEnv, opener.c_str(), 1);
  vq::host::LinuxHost host;
  EXPECT_EQ(host.OpenHelpPage({"Book", "/book", "a page;$(id).htm", "top"}), 0);
  // The space, the semicolon and "$(id)" arrive as plain characters. The output is read at once,
  // so OpenHelpPage must not return before the opener has finished.
  EXPECT_EQ(vqtest::ReadFile(dir / "opener.out"), "1|file:///book/a page;$(id).htm#top");
  setenv(vq::host::kHelpOpenerEnv, (dir / "absent").c_str(), 1);
  // An opener that cannot be found gives -43, distinct from the -50 for a page that is refused.
  EXPECT_EQ(host.OpenHelpPage({"Book", "/book", "index.htm", ""}), -43);
  unsetenv(vq::host::kHelpOpenerEnv);
}

}  // namespace
