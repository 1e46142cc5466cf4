// Entry points the deliverables call, and text conveniences over them.
#include "secblobenc/secblobenc.h"

#include "secblobenc-internal.h"

namespace secblobenc {
namespace {

// Only a view: the text must outlive the returned span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

int Encode_Random(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                  std::size_t& outLen) {
  return SecBlobEnc_KT_Encrypt(kAesModeCbc, kKeyType2048, data,
                               std::string_view(RSA_PUBKEY_2048_OFFICIAL, kBuiltinKeyTextLength),
                               out, outLen);
}

int Encode_Random(const PrinterKey& key, std::span<const std::uint8_t> data,
                  std::span<std::uint8_t> out, std::size_t& outLen) {
  // This key type makes the blob carry the digest of the supplied key's own modulus, whatever its
  // size, rather than a constant.
  return SecBlobEnc_KT_Encrypt(kAesModeCbc, kKeyType2048, data, key.text, out, outLen);
}

std::optional<std::string> StorageEncryptText(std::string_view plaintext,
                                              const StorageSeeds& seeds) {
  // Exact padded size: 16 characters need 32 bytes, and an empty text needs 16.
  std::vector<std::uint8_t> cipher((plaintext.size() / 16 + 1) * 16);
  std::size_t len = cipher.size();
  // seed1 is the HMAC key, seed2 the HMAC message and seed3 the IV; StorageDecryptText must keep
  // this order.
  if (Encode_Storage(Bytes(plaintext), seeds.seed1, seeds.seed2, seeds.seed3, cipher, len) != kOk) {
    return std::nullopt;
  }
  return SecBlobEnc_Base64_Encode_Data(std::span<const std::uint8_t>(cipher.data(), len));
}

std::optional<std::string> StorageDecryptText(std::string_view base64, const StorageSeeds& seeds) {
  const auto cipher = SecBlobEnc_Base64_Decode_Data(base64);
  if (!cipher) return std::nullopt;
  // Sized for the whole ciphertext, as decryption demands, and wiped on every return path.
  internal::SecureBytes plain(cipher->size());
  std::size_t len = plain.size();
  if (Decode_Storage(*cipher, seeds.seed1, seeds.seed2, seeds.seed3, plain.span(), len) != kOk) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(plain.data()), len);
}

std::optional<std::string> KeyTransportEncryptText(std::string_view secret, const PrinterKey& key) {
  // Upper bound: 80 fixed bytes, an RSA block for keys up to 8192 bits, the IV, then the secret
  // with up to 16 bytes of padding. A 10-byte secret reserves 1146 bytes but fills 368 with a
  // 2048-bit key.
  std::vector<std::uint8_t> blob(80 + 1024 + 16 + secret.size() + 16);
  // Output only here, unlike in the storage calls: capacity comes from the span.
  std::size_t len = 0;
  if (Encode_Random(key, Bytes(secret), blob, len) != kOk) return std::nullopt;
  return SecBlobEnc_Base64_Encode_Data(std::span<const std::uint8_t>(blob.data(), len));
}

}  // namespace secblobenc
