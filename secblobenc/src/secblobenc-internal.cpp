/*
 * Wraps OpenSSL's EVP calls into the random, HMAC, RSA and AES steps that both blob schemes are
 * built from. AES requests in either direction pass one mode check and then a single CBC routine,
 * whose detailed negative statuses are printed and folded into kCryptoFailure. RSA sealing decodes
 * the key text, imports the DER, sets up OAEP and asks for the output size before it writes
 * anything. Output lengths are written only on success, so a caller's old value survives a
 * failure.
 */
#include "secblobenc-internal.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstdio>
#include <limits>

#include "secblobenc/secblobenc.h"

namespace secblobenc::internal {
namespace {

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

// The key length alone picks the AES variant. Null, for example for a 20-byte key, makes AesCbcRaw
// return kStatusParamError.
const EVP_CIPHER* CbcCipherForKey(std::size_t keyLen) {
  switch (keyLen) {
    case 16:
      return EVP_aes_128_cbc();
    case 24:
      return EVP_aes_192_cbc();
    case 32:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

// Has to run before a length is cast for OpenSSL: with a 32-bit int, 2147483648 would turn into
// -2147483648.
bool FitsInt(std::size_t n) {
  return n <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

int AesOperation(bool encrypt, int mode, std::span<const std::uint8_t> key,
                 std::span<const std::uint8_t> iv, std::span<const std::uint8_t> data,
                 std::size_t outCapacity, std::uint8_t* out, std::size_t& outLen) {
  if (mode != kAesModeCbc) {
    std::printf("AES Error. Unsupported AES Mode.\n");
    return kInvalidArgument;
  }
  std::size_t produced = 0;
  const int status = AesCbcRaw(encrypt, key, iv, data, outCapacity, out, produced);
  if (status != 0) {
    std::printf("AES Error[%d]\n", status);
    return kCryptoFailure;
  }
  outLen = produced;
  return kOk;
}

}  // namespace

void EvpKeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

// AES-CBC with PKCS #7 padding in either direction. Returns 0 or a negative platform-style status.
int AesCbcRaw(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
              std::span<const std::uint8_t> data, std::size_t outCapacity, std::uint8_t* out,
              std::size_t& outLen) {
  const EVP_CIPHER* cipher = CbcCipherForKey(key.size());
  // EVP reads the IV through a bare pointer and expects one full block, so the span's length has
  // to be checked here.
  if (cipher == nullptr || iv.size() != 16 || !FitsInt(data.size())) return kStatusParamError;
  // The output must hold the whole padded result; on decryption that is the ciphertext itself,
  // because the padding is only known after the last block is decrypted.
  const std::size_t needed = encrypt ? (data.size() / 16 + 1) * 16 : data.size();
  // Padding always adds 1 to 16 bytes, so 15 bytes of plaintext need 16 and 16 need 32. This test
  // comes before the block-length one: a 20-byte ciphertext with room for 16 reports
  // kStatusBufferTooSmall, not kStatusDecodeError.
  if (outCapacity < needed || out == nullptr) return kStatusBufferTooSmall;
  if (!encrypt && (data.empty() || data.size() % 16 != 0)) return kStatusDecodeError;

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return kStatusParamError;
  // EVP pads by default, so PKCS #7 needs no call of its own.
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
    return kStatusParamError;
  }
  int len1 = 0;
  int len2 = 0;
  // When decrypting, EVP holds back the last block until the final call, so 32 bytes of input give
  // len1 = 16 here.
  if (EVP_CipherUpdate(ctx.get(), out, &len1, data.data(), static_cast<int>(data.size())) != 1) {
    // Wipes any partial output. The capacity check above guarantees that needed bytes lie within
    // the buffer.
    OPENSSL_cleanse(out, needed);
    return kStatusDecodeError;
  }
  // Continues right after the first len1 bytes. On decryption this checks and strips the padding:
  // a 20-byte text in 32 bytes of ciphertext ends as 16 + 4.
  if (EVP_CipherFinal_ex(ctx.get(), out + len1, &len2) != 1) {
    OPENSSL_cleanse(out, needed);
    return kStatusDecodeError;
  }
  outLen = static_cast<std::size_t>(len1) + static_cast<std::size_t>(len2);
  return 0;
}

int SecBlobEncInternal_GenerateRandom(std::size_t length, std::uint8_t* buffer) {
  if (!FitsInt(length) || RAND_bytes(buffer, static_cast<int>(length)) != 1) {
    // The mask clears the top bit so that the unsigned error code prints as a non-negative int.
    std::printf("Generate Random Error[%d]", static_cast<int>(ERR_get_error() & 0x7fffffff));
    return kCryptoFailure;
  }
  return kOk;
}

// The fixed extent of out matches the 32 bytes HMAC-SHA-256 writes, so a buffer of another size
// does not convert silently.
int SecBlobEncInternal_GenerateHMAC(std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> data,
                                    std::span<std::uint8_t, 32> out) {
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
       &len);
  return kOk;
}

std::unique_ptr<EVP_PKEY, EvpKeyDeleter> ImportPublicKey(std::span<const std::uint8_t> der) {
  if (der.empty() || !FitsInt(der.size())) return nullptr;
  // d2i_PUBKEY advances the pointer it is given, hence a separate variable.
  const unsigned char* p = der.data();
  std::unique_ptr<EVP_PKEY, EvpKeyDeleter> key(
      d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
  // Other key types, such as EC, parse without error, so the type is tested separately.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
  return key;
}

std::optional<std::array<std::uint8_t, 32>> ModulusDigest(const EVP_PKEY* key) {
  // Must start as null: OpenSSL then allocates the BIGNUM, and this function has to free it.
  BIGNUM* n = nullptr;
  if (key == nullptr || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1) {
    return std::nullopt;
  }
  // BN_num_bytes gives the minimal length, 256 for a 2048-bit modulus, which keeps the digest
  // independent of DER's leading zero byte.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(n)));
  BN_bn2bin(n, bytes.data());
  BN_free(n);
  std::array<std::uint8_t, 32> digest{};
  SHA256(bytes.data(), bytes.size(), digest.data());
  return digest;
}

int SecBlobEncInternal_RSAEncrypt(std::string_view publicKeyText,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen) {
  // Takes the oldest entry from OpenSSL's error queue; the text in what is printed only when that
  // queue is empty.
  auto fail = [](const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code != 0) {
      ERR_error_string_n(code, text, sizeof text);
    } else {
      std::snprintf(text, sizeof text, "%s", what);
    }
    std::printf("RSA Error[%d] %s", static_cast<int>(code & 0x7fffffff), text);
    return kCryptoFailure;
  };
  // A string_view need not end in a null byte, but the decoder takes a C string, so the text is
  // copied first.
  const std::string keyText(publicKeyText);
  const auto der = SecBlobEnc_Decode_Key(keyText.c_str());
  if (!der) return fail("the public key text does not decode");
  const auto key = ImportPublicKey(*der);
  if (!key) return fail("the public key is not an RSA public key");

  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  // Padding has to be set before the OAEP and MGF1 digests, which OpenSSL accepts only in OAEP
  // mode. With SHA-256 a 2048-bit key can seal at most 256 - 2 * 32 - 2 = 190 bytes.
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1) {
    return fail("OAEP setup failed");
  }
  std::size_t len = 0;
  // A null output only asks for the size, 256 for a 2048-bit key, so that capacity is tested
  // before any byte is written.
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &len, data.data(), data.size()) != 1) {
    return fail("encryption failed");
  }
  if (len > outCapacity) return fail("output buffer too small");
  if (EVP_PKEY_encrypt(ctx.get(), out, &len, data.data(), data.size()) != 1) {
    return fail("encryption failed");
  }
  outLen = len;
  return kOk;
}

int SecBlobEncInternal_AESEncrypt(int mode, std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen, std::uint8_t*,
                                  std::size_t) {
  // The last two parameters stay unnamed because CBC produces no tag; a buffer passed there is
  // left untouched.
  return AesOperation(true, mode, key, iv, data, outCapacity, out, outLen);
}

int SecBlobEncInternal_AESDecrypt(int mode, std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen, std::uint8_t*,
                                  std::size_t) {
  return AesOperation(false, mode, key, iv, data, outCapacity, out, outLen);
}

}  // namespace secblobenc::internal
