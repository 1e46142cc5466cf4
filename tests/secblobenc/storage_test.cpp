/*
 * Exercises the storage cipher and the Base64 helpers with round trips, exact sizes and inputs
 * that must be refused. Encrypt supplies raw ciphertext under the built-in seeds, which the
 * storage tests encode to text or hand back to Decode_Storage. Where a call is expected to fail,
 * standard output may be captured around it, so that the test can also judge what was printed.
 */
#include <gtest/gtest.h>

#include "secblobenc/secblobenc.h"
#include "test_support.h"

namespace secblobenc {
namespace {

using testing::Bytes;

// `len` goes in as the room in `out` and comes back as the bytes written, so the final resize cuts
// the 256-byte buffer down to the ciphertext.
std::vector<std::uint8_t> Encrypt(std::string_view plain) {
  const auto& s = BuiltinStorageSeeds();
  std::vector<std::uint8_t> out(256);
  std::size_t len = out.size();
  EXPECT_EQ(Encode_Storage(Bytes(plain), s.seed1, s.seed2, s.seed3, out, len), kOk);
  out.resize(len);
  return out;
}

TEST(Storage, DeterministicWithPaddedLengths) {
  struct Case {
    std::string plain;
    std::size_t cipherLen;
    std::size_t textLen;
  };
  // Padding always adds at least one byte: 15 characters fill one 16-byte block, 16 need a second,
  // and empty text still gives a whole block. Base64 then turns 16 bytes into 24 characters and 32
  // into 44.
  for (const Case& c : {Case{"abcde", 16, 24}, Case{std::string(15, 'x'), 16, 24},
                        Case{std::string(16, 'x'), 32, 44}, Case{"", 16, 24}}) {
    const auto first = Encrypt(c.plain);
    EXPECT_EQ(first, Encrypt(c.plain));
    EXPECT_EQ(first.size(), c.cipherLen);
    const auto text = SecBlobEnc_Base64_Encode_Data(first);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), c.textLen);
    EXPECT_EQ(StorageEncryptText(c.plain, BuiltinStorageSeeds()), *text);
    EXPECT_EQ(StorageDecryptText(*text, BuiltinStorageSeeds()), c.plain);
  }
}

TEST(Storage, DecryptNeedsRoomForTheWholeCiphertext) {
  const auto& s = BuiltinStorageSeeds();
  const auto cipher = Encrypt(std::string(20, 'p'));  // 32 bytes
  std::vector<std::uint8_t> out(64);
  // The 20 plain bytes would fit in 31, but the room is measured against the 32 bytes of
  // ciphertext.
  std::size_t len = 31;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Decode_Storage(cipher, s.seed1, s.seed2, s.seed3, out, len), kCryptoFailure);
  std::fflush(stdout);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR[97]: AES Decrypt failed[99].\n"), std::string::npos) << printed;
  len = 32;
  EXPECT_EQ(Decode_Storage(cipher, s.seed1, s.seed2, s.seed3, out, len), kOk);
  EXPECT_EQ(len, 20u);
}

TEST(Storage, WrongSeedsOrDamagedTextGiveNothing) {
  StorageSeeds other = BuiltinStorageSeeds();
  // `other` is a copy, so the built-in seeds stay intact; one flipped bit must be enough for a
  // refusal.
  other.seed2[0] ^= 1;
  const auto text = *StorageEncryptText("password", BuiltinStorageSeeds());
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(StorageDecryptText(text, other));
  EXPECT_FALSE(StorageDecryptText("not base64 !!", BuiltinStorageSeeds()));
  EXPECT_FALSE(StorageDecryptText("", BuiltinStorageSeeds()));
  EXPECT_FALSE(StorageDecryptText("QUJD", BuiltinStorageSeeds()));  // 3 bytes: not whole blocks
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("password"), std::string::npos);
}

TEST(Base64, LineFeedsAreIgnoredAndEmptyIsAbsent) {
  const std::vector<std::uint8_t> data = Bytes("The printer receives only ciphertext.");
  const auto text = *SecBlobEnc_Base64_Encode_Data(data);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::string wrapped;
  // Seven is no multiple of four, so line feeds fall inside Base64 groups and the decoder has to
  // carry a group across lines.
  for (std::size_t i = 0; i < text.size(); i += 7) wrapped += text.substr(i, 7) + "\n";
  EXPECT_EQ(SecBlobEnc_Base64_Decode_Data(wrapped), data);

  std::vector<std::uint8_t> dest(64);
  EXPECT_EQ(SecBlobEnc_Base64_Decode(wrapped.c_str(), dest), data.size());
  EXPECT_EQ(SecBlobEnc_Base64_Decode("", dest), 0u);
  EXPECT_EQ(SecBlobEnc_Base64_Decode("@@@@", dest), 0u);
  std::vector<std::uint8_t> tiny(4);
  EXPECT_EQ(SecBlobEnc_Base64_Decode(text.c_str(), tiny), 0u);  // never written past the end

  std::vector<char> out(text.size());
  EXPECT_EQ(SecBlobEnc_Base64_Encode(data, out), text.size());
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
  // One character too few must give 0, not a shortened text.
  std::vector<char> shortOut(text.size() - 1);
  EXPECT_EQ(SecBlobEnc_Base64_Encode(data, shortOut), 0u);
}

}  // namespace
}  // namespace secblobenc
