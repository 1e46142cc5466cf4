// Import of the printer's public key: Base64 DER SubjectPublicKeyInfo text, or PEM.
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "secblobenc-internal.h"
#include "secblobenc/secblobenc.h"

namespace secblobenc {

// Null is caught first because a string view cannot be built from a null pointer.
std::optional<std::vector<std::uint8_t>> SecBlobEnc_Decode_Key(const char* text) {
  if (text == nullptr) return std::nullopt;
  return SecBlobEnc_Base64_Decode_Data(text);
}

// Both input forms end in an RSA key that is encoded again, so one key gives the same text however
// it was supplied.
std::optional<PrinterKey> PrinterKeyFromText(std::string_view pemOrBase64Der) {
  std::unique_ptr<EVP_PKEY, internal::EvpKeyDeleter> key;
  if (pemOrBase64Der.find("-----BEGIN") != std::string_view::npos) {
    // The BIO reads the caller's bytes in place, so they must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pemOrBase64Der.data(), static_cast<int>(pemOrBase64Der.size())), &BIO_free);
    if (!bio) return std::nullopt;
    key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return std::nullopt;
  } else {
    const auto der = SecBlobEnc_Base64_Decode_Data(pemOrBase64Der);
    if (!der) return std::nullopt;
    key = internal::ImportPublicKey(*der);
    if (!key) return std::nullopt;
  }

  // Re-encode as the canonical text form: Base64 of the DER, 64-character lines, final line feed.
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer. It is released right after the Base64 step,
  // before any later return.
  const int derLen = i2d_PUBKEY(key.get(), &der);
  if (derLen <= 0) return std::nullopt;
  const auto flat = SecBlobEnc_Base64_Encode_Data(std::span<const std::uint8_t>(der, derLen));
  OPENSSL_free(der);
  const auto digest = internal::ModulusDigest(key.get());
  if (!flat || !digest) return std::nullopt;

  PrinterKey result;
  // A typical 2048-bit key is 294 bytes of DER, or 392 Base64 characters: six full lines and one
  // of 8.
  for (std::size_t i = 0; i < flat->size(); i += 64) {
    result.text += flat->substr(i, 64);
    result.text += '\n';
  }
  result.modulusSha256 = *digest;
  return result;
}

}  // namespace secblobenc
