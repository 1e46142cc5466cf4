// The key-transport scheme: a fresh AES-256 key derived from a random seed K and salt S, with K
// sealed under the printer's RSA public key. Layout (little-endian):
//   0x08 0x01 | C:4 | total:4 | mode:1 | type:1 | 0:4 | key id:32 | S:32 | RSA(K):R | IV:I | tag:G
//   | AES:C
#include <cstdio>
#include <cstring>

#include "secblobenc-internal.h"
#include "secblobenc/secblobenc.h"

namespace secblobenc {
namespace {

using internal::SecureBytes;

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The identifier of the key actually used: for type 0 the digest of its modulus, so that a
// configured key is named by its own digest; type 1 keeps the printer-side constant.
std::optional<Digest> KeyIdentifier(int keyType, std::string_view keyText) {
  if (keyType == kKeyType3072) return pubkey3072_OFFICIAL_SHA256;
  const std::string text(keyText);
  const auto der = SecBlobEnc_Decode_Key(text.c_str());
  if (!der) return std::nullopt;
  const auto key = internal::ImportPublicKey(*der);
  return key ? internal::ModulusDigest(key.get()) : std::nullopt;
}

}  // namespace

int SecBlobEnc_KT_Encrypt(int aesMode, int keyType, std::span<const std::uint8_t> data,
                          std::string_view publicKeyText, std::span<std::uint8_t> out,
                          std::size_t& outLen) {
  const std::size_t n = data.size();
  if (n > kMaxSecretLength) {
    std::printf("ERROR[%d]: too long bufLen [%d].\n", 88, static_cast<int>(n));
    return kInvalidArgument;
  }
  SecureBytes cipher(n + 16);
  if (keyType != kKeyType2048 && keyType != kKeyType3072) {
    std::printf("ERROR[%d]: invalid key type[%d].\n", 106, keyType);
    return kInvalidArgument;
  }

  SecureBytes k(32);
  if (int rc = internal::SecBlobEncInternal_GenerateRandom(k.size(), k.data()); rc != 0) {
    std::printf("ERROR[%d]: generate random failed[%d].\n", 114, rc);
    return kCryptoFailure;
  }
  std::array<std::uint8_t, 32> salt{};
  if (int rc = internal::SecBlobEncInternal_GenerateRandom(salt.size(), salt.data()); rc != 0) {
    std::printf("ERROR[%d]: generate random failed[%d].\n", 122, rc);
    return kCryptoFailure;
  }
  SecureBytes aesKey(32);
  if (int rc = internal::SecBlobEncInternal_GenerateHMAC(
          k.span(), salt, std::span<std::uint8_t, 32>(aesKey.data(), 32));
      rc != 0) {
    std::printf("ERROR[%d]: Key Derivation HMAC failed[%d].\n", 131, rc);
    return kCryptoFailure;
  }
  std::vector<std::uint8_t> iv(aesMode != 0 ? 16 : 12);
  if (int rc = internal::SecBlobEncInternal_GenerateRandom(iv.size(), iv.data()); rc != 0) {
    std::printf("ERROR[%d]: generate random failed[%d].\n", 139, rc);
    return kCryptoFailure;
  }

  std::vector<std::uint8_t> sealed(1024);  // room for RSA keys up to 8192 bits
  std::size_t sealedLen = 0;
  if (int rc = internal::SecBlobEncInternal_RSAEncrypt(publicKeyText, k.span(), sealed.size(),
                                                       sealed.data(), sealedLen);
      rc != 0) {
    std::printf("ERROR[%d]: RSA Encrypt failed[%d].\n", 150, rc);
    return kCryptoFailure;
  }
  sealed.resize(sealedLen);

  const std::size_t tagLen = aesMode == 0 ? 16 : 0;
  std::vector<std::uint8_t> tag(tagLen);
  std::size_t cipherLen = 0;
  if (int rc =
          internal::SecBlobEncInternal_AESEncrypt(aesMode, aesKey.span(), iv, data, n + 16,
                                                  cipher.data(), cipherLen, tag.data(), tag.size());
      rc != 0) {
    std::printf("ERROR[%d]: AES Encrypt failed[%d].\n", 161, rc);
    return kCryptoFailure;
  }
  const auto identifier = KeyIdentifier(keyType, publicKeyText);
  if (!identifier) {  // cannot happen after a successful RSA step; kept as a guard
    std::printf("ERROR[%d]: RSA Encrypt failed[%d].\n", 150, kCryptoFailure);
    return kCryptoFailure;
  }

  const std::size_t total = 80 + sealed.size() + iv.size() + tag.size() + cipherLen;
  if (out.size() < total) {
    // The blob must never be cut short or written past the caller's buffer.
    std::printf("ERROR[%d]: output buffer too small[%d].\n", 170, static_cast<int>(out.size()));
    return kInvalidArgument;
  }
  std::vector<std::uint8_t> blob;
  blob.reserve(total);
  blob.push_back(0x08);
  blob.push_back(0x01);
  PutLe32(blob, static_cast<std::uint32_t>(cipherLen));
  PutLe32(blob, static_cast<std::uint32_t>(total));
  blob.push_back(static_cast<std::uint8_t>(aesMode));
  blob.push_back(static_cast<std::uint8_t>(keyType));
  PutLe32(blob, 0);
  blob.insert(blob.end(), identifier->begin(), identifier->end());
  blob.insert(blob.end(), salt.begin(), salt.end());
  blob.insert(blob.end(), sealed.begin(), sealed.end());
  blob.insert(blob.end(), iv.begin(), iv.end());
  blob.insert(blob.end(), tag.begin(), tag.end());
  blob.insert(blob.end(), cipher.data(), cipher.data() + cipherLen);
  std::memcpy(out.data(), blob.data(), blob.size());
  outLen = blob.size();
  return kOk;
}

}  // namespace secblobenc
