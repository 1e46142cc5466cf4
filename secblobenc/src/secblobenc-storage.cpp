// The storage scheme: deterministic AES-256-CBC under a key derived from built-in material, so
// that any deliverable can open what another stored.
#include <algorithm>
#include <cstdio>

#include "secblobenc-internal.h"
#include "secblobenc/secblobenc.h"

namespace secblobenc {
namespace {

using internal::SecureBytes;

// The 32-byte HMAC-SHA-256 result selects AES-256 in CbcCipherForKey. Equal inputs give an equal
// key, which is how decryption recovers it without the key being stored.
SecureBytes DeriveKey(std::span<const std::uint8_t> hmacKey,
                      std::span<const std::uint8_t> hmacMessage) {
  SecureBytes key(32);
  internal::SecBlobEncInternal_GenerateHMAC(hmacKey, hmacMessage,
                                            std::span<std::uint8_t, 32>(key.data(), 32));
  return key;
}

}  // namespace

// On entry outLen is the capacity and on success the ciphertext length, so a caller that leaves it
// at 0 fails even with a large buffer. The IV must be 16 bytes.
int SecBlobEnc_DataStorage_Encrypt(std::span<const std::uint8_t> plain,
                                   std::span<const std::uint8_t> hmacKey,
                                   std::span<const std::uint8_t> hmacMessage,
                                   std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                   std::size_t& outLen) {
  const SecureBytes key = DeriveKey(hmacKey, hmacMessage);
  // The smaller bound wins: outLen 64 with a 48-byte span gives 48, enough for at most 47 bytes of
  // plaintext.
  const std::size_t capacity = std::min(outLen, out.size());
  std::size_t produced = 0;
  if (int rc = internal::SecBlobEncInternal_AESEncrypt(kAesModeCbc, key.span(), iv, plain, capacity,
                                                       out.data(), produced, nullptr, 0);
      rc != 0) {
    std::printf("ERROR[%d]: AES Encrypt failed[%d].\n", 52, rc);
    return kCryptoFailure;
  }
  outLen = produced;
  return kOk;
}

// Needs the same HMAC inputs and IV as the encryption. Capacity must cover the whole ciphertext,
// not just the text: 20 stored bytes occupy 32, so outLen must enter as at least 32 and leaves as
// 20.
int SecBlobEnc_DataStorage_Decrypt(std::span<const std::uint8_t> cipher,
                                   std::span<const std::uint8_t> hmacKey,
                                   std::span<const std::uint8_t> hmacMessage,
                                   std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                   std::size_t& outLen) {
  const SecureBytes key = DeriveKey(hmacKey, hmacMessage);
  const std::size_t capacity = std::min(outLen, out.size());
  std::size_t produced = 0;
  if (int rc = internal::SecBlobEncInternal_AESDecrypt(kAesModeCbc, key.span(), iv, cipher,
                                                       capacity, out.data(), produced, nullptr, 0);
      rc != 0) {
    // Bad padding, a partial block and a short buffer all reach the caller as kCryptoFailure; the
    // inner status appears only in the printed AES line.
    std::printf("ERROR[%d]: AES Decrypt failed[%d].\n", 97, rc);
    return kCryptoFailure;
  }
  outLen = produced;
  return kOk;
}

// The four input spans share one type, so swapping two of them still compiles; keep the order
// plain, HMAC key, HMAC message, IV.
int Encode_Storage(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::size_t& outLen) {
  return SecBlobEnc_DataStorage_Encrypt(plain, hmacKey, hmacMessage, iv, out, outLen);
}

int Decode_Storage(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::size_t& outLen) {
  return SecBlobEnc_DataStorage_Decrypt(cipher, hmacKey, hmacMessage, iv, out, outLen);
}

}  // namespace secblobenc
