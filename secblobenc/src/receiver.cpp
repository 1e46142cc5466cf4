// Opens key-transport blobs as the printer does; used by tests and inspection tools.
#include "secblobenc/receiver.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>

#include "secblobenc-internal.h"
#include "secblobenc/secblobenc.h"

namespace secblobenc {
namespace {

// Little-endian: the bytes 10 02 00 00 give 0x210, which is 528. The caller must make sure that at
// + 3 lies inside `b`. The casts come before the shifts because a byte would otherwise be promoted
// to a signed int, which << 24 can overflow.
std::uint32_t GetLe32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

OpenedBlob Fail(std::string why) {
  OpenedBlob r;
  r.error = std::move(why);
  return r;
}

}  // namespace

// Layout: 08 01, ciphertext length c, total length, mode, key type, four zero bytes, key
// identifier at 16, S at 48, then from 80 the RSA block of r bytes, the IV and the ciphertext.
// With a 2048-bit key and 32 bytes of ciphertext the total is 80 + 256 + 16 + 32 = 384.
OpenedBlob KeyTransportDecrypt(std::span<const std::uint8_t> blob, std::string_view privateKeyPem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, internal::EvpKeyDeleter> key(
      bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    return Fail("the private key is not an RSA private key");
  }
  const std::size_t r = static_cast<std::size_t>(EVP_PKEY_get_size(key.get()));

  // Must precede the header reads, which do no bounds checks of their own.
  if (blob.size() < 80) return Fail("blob shorter than its 80-byte header");
  if (blob[0] != 0x08 || blob[1] != 0x01) return Fail("blob does not start with 08 01");
  const std::uint32_t c = GetLe32(blob, 2);
  const std::uint32_t total = GetLe32(blob, 6);
  const int mode = blob[10];
  const int keyType = blob[11];
  if (GetLe32(blob, 12) != 0) return Fail("reserved header bytes are not zero");
  if (mode != kAesModeCbc) return Fail("unsupported AES mode " + std::to_string(mode));
  if (keyType != kKeyType2048 && keyType != kKeyType3072) {
    return Fail("unknown key type " + std::to_string(keyType));
  }
  const std::size_t ivLen = 16;
  if (total != blob.size()) return Fail("total length field does not match the blob's length");
  // Together with the check above, this guarantees that the later subspans stay inside the blob.
  if (static_cast<std::size_t>(total) != 80 + r + ivLen + c) {
    return Fail("length fields do not match the key size");
  }
  if (c == 0 || c % 16 != 0) return Fail("ciphertext length is not a whole number of AES blocks");
  // Key type 1 carries a fixed identifier, not a digest of the key in use, so there is nothing to
  // compare it with.
  if (keyType == kKeyType2048) {
    const auto digest = internal::ModulusDigest(key.get());
    if (!digest || !std::equal(digest->begin(), digest->end(), blob.begin() + 16)) {
      return Fail("key identifier does not match the private key");
    }
  }

  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), &EVP_PKEY_CTX_free);
  // As large as the modulus, the room OpenSSL may ask for; `kLen` goes in as capacity and comes
  // back as the real length.
  internal::SecureBytes k(r);
  std::size_t kLen = k.size();
  // Padding and both digests can be set only after the init call, and must equal the sender's or
  // decryption fails.
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_decrypt(ctx.get(), k.data(), &kLen, blob.data() + 80, r) != 1) {
    return Fail("RSA-OAEP decryption of the key seed failed");
  }
  // Also guards the first(32) below.
  if (kLen != 32) return Fail("key seed is not 32 bytes");

  internal::SecureBytes aesKey(32);
  internal::SecBlobEncInternal_GenerateHMAC(k.span().first(32), blob.subspan(48, 32),
                                            std::span<std::uint8_t, 32>(aesKey.data(), 32));
  const auto iv = blob.subspan(80 + r, ivLen);
  const auto cipher = blob.subspan(80 + r + ivLen, c);
  // CBC decryption yields no more than the ciphertext's length; `plainLen` tells how much of it is
  // the secret.
  internal::SecureBytes plain(c);
  std::size_t plainLen = 0;
  // Success is 0 here, unlike the OpenSSL calls above, which answer 1.
  if (internal::AesCbcRaw(false, aesKey.span(), iv, cipher, plain.size(), plain.data(), plainLen) !=
      0) {
    return Fail("AES decryption failed (wrong key or damaged blob)");
  }
  OpenedBlob result;
  result.ok = true;
  result.secret.assign(plain.data(), plain.data() + plainLen);
  return result;
}

OpenedBlob KeyTransportDecryptBase64(std::string_view base64, std::string_view privateKeyPem) {
  const auto blob = SecBlobEnc_Base64_Decode_Data(base64);
  if (!blob) return Fail("the blob is not valid Base64");
  return KeyTransportDecrypt(*blob, privateKeyPem);
}

}  // namespace secblobenc
