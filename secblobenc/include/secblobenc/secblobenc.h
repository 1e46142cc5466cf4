// secblobenc: encryption of secrets for the printer (key transport) and for storage, plus Base64.
//
// Return codes: kOk (0), kInvalidArgument (2), kCryptoFailure (99). Diagnostics are single lines on
// standard output, as the printer-side tools expect; secrets never appear in them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace secblobenc {

inline constexpr int kOk = 0;
inline constexpr int kInvalidArgument = 2;
inline constexpr int kCryptoFailure = 99;

inline constexpr int kAesModeCbc = 1;  // the only implemented AES mode
inline constexpr int kKeyType2048 = 0;
inline constexpr int kKeyType3072 = 1;
inline constexpr std::size_t kMaxSecretLength = 99500;

using Digest = std::array<std::uint8_t, 32>;

// The built-in printer public key: Base64 DER SubjectPublicKeyInfo, 64-character lines, 399 chars.
extern const char RSA_PUBKEY_2048_OFFICIAL[];
inline constexpr std::size_t kBuiltinKeyTextLength = 399;
// SHA-256 of the built-in key's modulus (256 big-endian bytes).
extern const Digest pubkey2048_OFFICIAL_SHA256;
// Identifier written for key type 1; a printer-side constant.
extern const Digest pubkey3072_OFFICIAL_SHA256;

// A printer public key as the filter uses it: its Base64 DER text and the digest of its modulus.
struct PrinterKey {
  std::string text;
  Digest modulusSha256{};
};
// The built-in key with its identifier.
const PrinterKey& BuiltinPrinterKey();
// Loads a key from PEM or Base64 DER text; nullopt unless it is an RSA public key.
std::optional<PrinterKey> PrinterKeyFromText(std::string_view pemOrBase64Der);

// Storage key material: seed1/seed2 derive the AES key by HMAC-SHA-256, seed3 is the IV.
struct StorageSeeds {
  std::array<std::uint8_t, 32> seed1{};
  std::array<std::uint8_t, 32> seed2{};
  std::array<std::uint8_t, 16> seed3{};
};
const StorageSeeds& BuiltinStorageSeeds();

// ---- Key transport ----
// Builds the key-transport blob of `data` into `out`; `outLen` receives its length.
// `out` must hold 352 + data.size() + 16 bytes for a 2048-bit key in mode 1.
int SecBlobEnc_KT_Encrypt(int aesMode, int keyType, std::span<const std::uint8_t> data,
                          std::string_view publicKeyText, std::span<std::uint8_t> out,
                          std::size_t& outLen);
// Mode 1, key type 0, the built-in key.
int Encode_Random(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                  std::size_t& outLen);
// Mode 1, key type 0, a configured key.
int Encode_Random(const PrinterKey& key, std::span<const std::uint8_t> data,
                  std::span<std::uint8_t> out, std::size_t& outLen);
// Base64-decodes key text (line feeds ignored); nullopt on failure or empty result.
std::optional<std::vector<std::uint8_t>> SecBlobEnc_Decode_Key(const char* text);

// ---- Storage ----
// `outLen` in: capacity used (at most out.size()); out: bytes written.
int SecBlobEnc_DataStorage_Encrypt(std::span<const std::uint8_t> plain,
                                   std::span<const std::uint8_t> hmacKey,
                                   std::span<const std::uint8_t> hmacMessage,
                                   std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                   std::size_t& outLen);
int Encode_Storage(std::span<const std::uint8_t> plain, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::size_t& outLen);
int SecBlobEnc_DataStorage_Decrypt(std::span<const std::uint8_t> cipher,
                                   std::span<const std::uint8_t> hmacKey,
                                   std::span<const std::uint8_t> hmacMessage,
                                   std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                   std::size_t& outLen);
int Decode_Storage(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::size_t& outLen);

// ---- Base64 ----
// Writes the text (no terminator) into dest; returns its length, 0 on failure or when dest is
// short.
std::size_t SecBlobEnc_Base64_Encode(std::span<const std::uint8_t> data, std::span<char> dest);
// Decodes NUL-terminated text (line feeds ignored) into dest; 0 when undecodable or empty.
std::size_t SecBlobEnc_Base64_Decode(const char* text, std::span<std::uint8_t> dest);
std::optional<std::string> SecBlobEnc_Base64_Encode_Data(std::span<const std::uint8_t> data);
std::optional<std::vector<std::uint8_t>> SecBlobEnc_Base64_Decode_Data(std::string_view text);

// ---- Conveniences over the above for callers that hold text ----
// The Base64 storage ciphertext of `plaintext` (what the plug-ins store); nullopt on failure.
std::optional<std::string> StorageEncryptText(std::string_view plaintext,
                                              const StorageSeeds& seeds);
// The plaintext of a Base64 storage ciphertext; nullopt when it does not decode or decrypt.
std::optional<std::string> StorageDecryptText(std::string_view base64, const StorageSeeds& seeds);
// The Base64 key-transport blob of `secret` under `key` (Encode_Random); nullopt on failure.
std::optional<std::string> KeyTransportEncryptText(std::string_view secret, const PrinterKey& key);

}  // namespace secblobenc
