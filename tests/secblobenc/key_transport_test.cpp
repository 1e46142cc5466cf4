/*
 * Encrypts secrets for a printer's RSA key and opens the results with the receiver, which needs
 * the matching private key. A blob is a 48-byte header ending in the key's SHA-256, then a 32-byte
 * salt, a 256-byte sealed seed, a 16-byte IV and the ciphertext, so the ciphertext starts at 352.
 * The tests pin that layout, the round trip, the rejection of damaged blobs, and the exact codes
 * and printed text of failures.
 */
#include <gtest/gtest.h>

#include "secblobenc/receiver.h"
#include "secblobenc/secblobenc.h"
#include "test_support.h"

namespace secblobenc {
namespace {

using testing::Bytes;
using testing::ReadFixture;

// Reads four bytes, lowest first: 10 00 00 00 in hex gives 16. The caller makes sure at + 3 is
// inside the vector. The top byte is cast before shifting because as an int it could reach the
// sign bit.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Encrypts with the built-in key into a roomy buffer, then trims it to the reported length. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::uint8_t> EncryptBuiltin(std::string_view secret) {
  std::vector<std::uint8_t> out(2000);
  std::size_t len = 0;
  EXPECT_EQ(Encode_Random(Bytes(secret), out, len), kOk);
  out.resize(len);
  return out;
}

TEST(KeyTransport, BuiltinKeyTextAndIdentifierAgree) {
  const std::string text(RSA_PUBKEY_2048_OFFICIAL);
  EXPECT_EQ(text.size(), kBuiltinKeyTextLength);
  // The first line of the key text is 64 characters, so its newline is at index 64.
  EXPECT_EQ(text.find('\n'), 64u);
  const auto key = PrinterKeyFromText(text);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->text, text);
  EXPECT_EQ(key->modulusSha256, pubkey2048_OFFICIAL_SHA256);
}

// The ciphertext is padded to 16-byte blocks with at least one byte added: 15 gives 16, but 16
// gives 32.
struct LayoutCase {
  std::size_t secretLength;
  std::uint32_t cipherLength;
};

class BlobLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BlobLayout, HeaderFieldsAndLengths) {
  const auto [n, c] = GetParam();
  const auto blob = EncryptBuiltin(std::string(n, 'x'));
  // An ASSERT, so the fixed offsets below are not read from a blob that is too short.
  ASSERT_EQ(blob.size(), 352 + c);
  EXPECT_EQ(blob[0], 0x08);
  EXPECT_EQ(blob[1], 0x01);
  EXPECT_EQ(Le32(blob, 2), c);
  EXPECT_EQ(Le32(blob, 6), 352 + c);
  EXPECT_EQ(blob[10], 1);
  EXPECT_EQ(blob[11], 0);
  EXPECT_EQ(Le32(blob, 12), 0u);
  EXPECT_TRUE(std::equal(pubkey2048_OFFICIAL_SHA256.begin(), pubkey2048_OFFICIAL_SHA256.end(),
                         blob.begin() + 16));
}

INSTANTIATE_TEST_SUITE_P(Secrets, BlobLayout,
                         ::testing::Values(LayoutCase{8, 16}, LayoutCase{15, 16},
                                           LayoutCase{16, 32}, LayoutCase{255, 256}));

// Encrypting one secret twice must repeat the header, which holds only fixed fields, lengths and
// the key digest, while everything after it changes.
TEST(KeyTransport, PrinterOpensBlobAndRandomPartsDiffer) {
  const std::string pem = ReadFixture("keys/builtin-printer-private.pem");
  const auto a = EncryptBuiltin("s3cret pass");
  const auto b = EncryptBuiltin("s3cret pass");
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 48, b.begin()));
  // True if at least one byte in the range differs, not if all of them do.
  auto differs = [&](std::size_t from, std::size_t to) {
    return !std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
  };
  EXPECT_TRUE(differs(48, 80));    // salt
  EXPECT_TRUE(differs(80, 336));   // sealed key seed
  EXPECT_TRUE(differs(336, 352));  // IV
  EXPECT_TRUE(differs(352, a.size()));
  for (const auto& blob : {a, b}) {
    const auto opened = KeyTransportDecrypt(blob, pem);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(std::string(opened.secret.begin(), opened.secret.end()), "s3cret pass");
  }
}

TEST(KeyTransport, ConfiguredKeyIsNamedByItsOwnDigest) {
  const auto key = PrinterKeyFromText(ReadFixture("keys/printer-test-public.pem"));
  ASSERT_TRUE(key);
  EXPECT_NE(key->modulusSha256, pubkey2048_OFFICIAL_SHA256);
  const auto text = KeyTransportEncryptText("pa55", *key);
  ASSERT_TRUE(text);
  const auto blob = SecBlobEnc_Base64_Decode_Data(*text);
  ASSERT_TRUE(blob);
  // The receiver can tell from bytes 16 to 47 which key a blob was made for.
  EXPECT_TRUE(std::equal(key->modulusSha256.begin(), key->modulusSha256.end(), blob->begin() + 16));
  const auto opened =
      KeyTransportDecryptBase64(*text, ReadFixture("keys/printer-test-private.pem"));
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(std::string(opened.secret.begin(), opened.secret.end()), "pa55");
  // The built-in printer cannot open it.
  EXPECT_FALSE(
      KeyTransportDecryptBase64(*text, ReadFixture("keys/builtin-printer-private.pem")).ok);
}

TEST(KeyTransport, ReceiverRejectsDamagedBlobs) {
  const std::string pem = ReadFixture("keys/builtin-printer-private.pem");
  const auto good = EncryptBuiltin("12345678");
  struct Damage {
    const char* what;
    std::size_t at;
  };
  // One offset per field: 20 lies in the key digest (16 to 47), 100 in the sealed seed (80 to
  // 335), and the last is the final ciphertext byte, 352 + 16 - 1 = 367.
  for (const auto& d : {Damage{"magic", 0}, Damage{"length", 2}, Damage{"total", 6},
                        Damage{"mode", 10}, Damage{"reserved", 12}, Damage{"key id", 20},
                        Damage{"sealed seed", 100}, Damage{"last block", good.size() - 1}}) {
    auto bad = good;
    // XOR with a nonzero value changes the byte whatever it held.
    bad[d.at] ^= 0x5a;
    EXPECT_FALSE(KeyTransportDecrypt(bad, pem).ok) << d.what;
  }
  auto shortBlob = good;
  // Cut inside the sealed seed, so not even the fixed part is complete.
  shortBlob.resize(100);
  EXPECT_FALSE(KeyTransportDecrypt(shortBlob, pem).ok);
}

// One call with its expected return code and exact output; a successful call prints nothing.
struct Failure {
  int mode;
  int keyType;
  std::size_t length;
  int expected;
  const char* stdoutText;
};

class KeyTransportFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(KeyTransportFailure, ReportsLineAndCode) {
  const Failure f = GetParam();
  const std::vector<std::uint8_t> data(f.length, 'a');
  // The fill byte and the odd length are markers that show any write on failure. The buffer is
  // large enough that its size is never the cause: 99500 bytes pad to 99504, plus 352 makes 99856.
  std::vector<std::uint8_t> out(f.length + 2000, 0xEE);
  std::size_t len = 12345;
  ::testing::internal::CaptureStdout();
  const int rc = SecBlobEnc_KT_Encrypt(f.mode, f.keyType, data,
                                       std::string_view(RSA_PUBKEY_2048_OFFICIAL), out, len);
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, f.expected);
  EXPECT_EQ(printed, f.stdoutText);
  if (rc != kOk) {
    EXPECT_EQ(len, 12345u);  // untouched on failure
    EXPECT_EQ(out[0], 0xEE);
  }
}

// The first two cases sit on either side of the length limit. In the last, the inner AES message
// comes before the caller's own line, and the comparison covers that order too.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTransportFailure,
    ::testing::Values(
        Failure{1, 0, 99500, kOk, ""},
        Failure{1, 0, 99501, kInvalidArgument, "ERROR[88]: too long bufLen [99501].\n"},
        Failure{1, 2, 8, kInvalidArgument, "ERROR[106]: invalid key type[2].\n"},
        Failure{0, 0, 8, kCryptoFailure,
                "AES Error. Unsupported AES Mode.\nERROR[161]: AES Encrypt failed[2].\n"}));

TEST(KeyTransport, BadKeyTextFailsAtTheRsaStep) {
  std::vector<std::uint8_t> out(2000);
  std::size_t len = 0;
  ::testing::internal::CaptureStdout();
  const int rc = SecBlobEnc_KT_Encrypt(1, 0, Bytes("secret"), "bm90IGEga2V5\n", out, len);
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, kCryptoFailure);
  // Only the start is matched, leaving the RSA error's details open.
  EXPECT_NE(printed.find("RSA Error["), std::string::npos);
  EXPECT_NE(printed.find("ERROR[150]: RSA Encrypt failed[99].\n"), std::string::npos);
  // The plain secret must not leak into the diagnostics.
  EXPECT_EQ(printed.find("secret"), std::string::npos);
}

TEST(KeyTransport, ShortOutputBufferIsRefusedNotOverrun) {
  // The blob needs 352 + 16 = 368 bytes.
  std::vector<std::uint8_t> out(360);  // one block short for an 8-byte secret
  std::size_t len = 0;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Encode_Random(Bytes("12345678"), out, len), kInvalidArgument);
  ::testing::internal::GetCapturedStdout();
  // The length keeps its starting value when the call is refused.
  EXPECT_EQ(len, 0u);
}

}  // namespace
}  // namespace secblobenc
