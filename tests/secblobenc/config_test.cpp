/*
 * Checks how settings are found and read: ConfigPath picks the file, LoadFile reads it, and Parse
 * takes text plus the name to use in messages. A result is true when it holds a config and
 * otherwise carries an error text. Settings start from built-in defaults, and a bad line makes the
 * whole result an error rather than being passed over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_support.h"
#include "vq/config.h"

namespace vq::config {
namespace {

const std::string kKeys = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/keys/";

// A missing file counts as success, unlike one that exists but cannot be read.
TEST(Config, MissingFileGivesDefaults) {
  const auto r = LoadFile("/nonexistent/velmora/pdfdriver.conf");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.config->printerKey.modulusSha256, secblobenc::pubkey2048_OFFICIAL_SHA256);
  EXPECT_EQ(r.config->seeds.seed3, secblobenc::BuiltinStorageSeeds().seed3);
  EXPECT_EQ(r.config->jobCopyFlagPath, "/Library/Printers/VELMORA/vqjobcopy");
  EXPECT_EQ(r.config->converterDir, "/usr/libexec/cups/filter/");
  EXPECT_EQ(r.config->adminGroup, "admin");
  ASSERT_EQ(r.config->conversionTables.size(), 4u);
  EXPECT_EQ(r.config->conversionTables[0], "/usr/share/cups/mime/apple.convs");
}

// Both answers come from one process, so the variable has to be looked up on each call and not
// remembered.
TEST(Config, EnvironmentNamesTheFile) {
  ::setenv(kConfigEnv, "/tmp/some.conf", 1);
  EXPECT_EQ(ConfigPath(), "/tmp/some.conf");
  ::unsetenv(kConfigEnv);
  EXPECT_EQ(ConfigPath(), kDefaultConfigPath);
}

TEST(Config, ValuesReplaceDefaults) {
  // The lines also vary the form: a comment, no spaces around the equals sign, upper-case hex, and
  // a space after the colon in the list.
  const auto r = Parse(
      "# packaged settings\n"
      "printer_public_key_file = " +
          kKeys +
          "printer-test-public.pem\n"
          "storage_seed1 = " +
          std::string(64, 'a') +
          "\n"
          "storage_seed2=" +
          std::string(64, '0') +
          "\n"
          "storage_seed3 = 000102030405060708090A0B0C0D0E0F\n"
          "converter_dir = /usr/lib/cups/filter\n"
          "conversion_tables = /a.convs: /b.convs\n"
          "admin_group = lpadmin\n",
      "test.conf");
  ASSERT_TRUE(r) << r.error;
  const auto key = secblobenc::PrinterKeyFromText(
      secblobenc::testing::ReadFixture("keys/printer-test-public.pem"));
  EXPECT_EQ(r.config->printerKey.modulusSha256, key->modulusSha256);
  EXPECT_EQ(r.config->seeds.seed1[0], 0xaa);
  // Two hex digits make a byte, so 32 digits give 16 bytes and the final 0F is at index 15.
  EXPECT_EQ(r.config->seeds.seed3[15], 0x0f);
  // The value was given without its closing slash; the parser adds it.
  EXPECT_EQ(r.config->converterDir, "/usr/lib/cups/filter/");
  EXPECT_EQ(r.config->conversionTables, (std::vector<std::string>{"/a.convs", "/b.convs"}));
  EXPECT_EQ(r.config->adminGroup, "lpadmin");
}

TEST(Config, InvalidValuesAreErrorsNamingTheKey) {
  struct Case {
    std::string line;
    std::string key;
  };
  // Made at run time: a readable public key that is not RSA, so the key type alone is wrong.
  const std::string ecKey = ::testing::TempDir() + "/ec-public.pem";
  ASSERT_EQ(std::system(("openssl ecparam -name prime256v1 -genkey -noout 2>/dev/null | "
                         "openssl ec -pubout -out " +
                         ecKey + " 2>/dev/null")
                            .c_str()),
            0);
  // Most cases break one thing only. The 63 a's plus g have the right length but a non-hex digit,
  // seed3 gets 64 digits where 32 are wanted, and storage_seed_1 has a good value under an unknown
  // name.
  for (const Case& c : {
           Case{"storage_seed1 = abcd", "storage_seed1"},
           Case{"storage_seed2 = " + std::string(63, 'a') + "g", "storage_seed2"},
           Case{"storage_seed3 = " + std::string(64, 'a'), "storage_seed3"},
           Case{"printer_public_key_file = /nonexistent.pem", "printer_public_key_file"},
           Case{"printer_public_key_file = " + ecKey, "printer_public_key_file"},
           Case{"printer_public_key_file = " + kKeys + "printer-test-private.pem",
                "printer_public_key_file"},
           Case{"storage_seed_1 = " + std::string(64, 'a'), "storage_seed_1"},
           Case{"just words", "line 1"},
       }) {
    const auto r = Parse(c.line + "\n", "bad.conf");
    EXPECT_FALSE(r) << c.line;
    // A line without a key is named by its number instead.
    EXPECT_NE(r.error.find("bad.conf: " + c.key), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

TEST(Config, UnreadableFileIsAnError) {
  // Permission bits do not stop root, so the file would load.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = ::testing::TempDir() + "/unreadable.conf";
  std::ofstream(path) << "admin_group = x\n";
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_FALSE(LoadFile(path));
}

}  // namespace
}  // namespace vq::config
