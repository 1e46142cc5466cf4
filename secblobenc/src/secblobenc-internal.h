// Primitives shared by the key-transport and storage schemes, on OpenSSL's EVP API.
#pragma once

#include <openssl/crypto.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace secblobenc::internal {

// Bytes that hold key material or plaintext: wiped before the memory is released.
class SecureBytes {
 public:
  explicit SecureBytes(std::size_t n = 0) : bytes_(n) {}
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;
  SecureBytes(SecureBytes&&) = default;
  SecureBytes& operator=(SecureBytes&&) = default;
  ~SecureBytes() {
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::span<std::uint8_t> span() { return bytes_; }
  std::span<const std::uint8_t> span() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Inner status codes reported in "AES Error[%d]" lines, after the classic platform codes.
inline constexpr int kStatusParamError = -4300;
inline constexpr int kStatusBufferTooSmall = -4301;
inline constexpr int kStatusDecodeError = -4304;

// AES-CBC with PKCS #7 padding, without diagnostics: 0 or one of the statuses above.
int AesCbcRaw(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
              std::span<const std::uint8_t> data, std::size_t outCapacity, std::uint8_t* out,
              std::size_t& outLen);

int SecBlobEncInternal_GenerateRandom(std::size_t length, std::uint8_t* buffer);
int SecBlobEncInternal_GenerateHMAC(std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> data,
                                    std::span<std::uint8_t, 32> out);
// Encrypts with the RSA public key given as Base64 DER text (RSA-OAEP, SHA-256, MGF1-SHA-256).
int SecBlobEncInternal_RSAEncrypt(std::string_view publicKeyText,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen);
int SecBlobEncInternal_AESEncrypt(int mode, std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen, std::uint8_t* tag,
                                  std::size_t tagLen);
int SecBlobEncInternal_AESDecrypt(int mode, std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv,
                                  std::span<const std::uint8_t> data, std::size_t outCapacity,
                                  std::uint8_t* out, std::size_t& outLen, std::uint8_t* tag,
                                  std::size_t tagLen);

// SHA-256 of an RSA key's modulus as big-endian bytes without a leading zero; nullopt for non-RSA.
struct EvpKeyDeleter {
  void operator()(struct evp_pkey_st* key) const;
};
std::optional<std::array<std::uint8_t, 32>> ModulusDigest(const struct evp_pkey_st* key);
// Imports DER SubjectPublicKeyInfo bytes; null unless it is an RSA public key.
std::unique_ptr<struct evp_pkey_st, EvpKeyDeleter> ImportPublicKey(
    std::span<const std::uint8_t> der);

}  // namespace secblobenc::internal
