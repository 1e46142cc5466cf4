// The printer's side of the key-transport scheme, for tests and tools only: opens a blob with the
// printer's RSA private key. Not linked into the deliverables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace secblobenc {

struct OpenedBlob {
  bool ok = false;
  std::string error;                 // the first defect found, when !ok
  std::vector<std::uint8_t> secret;  // the plaintext, when ok
};

// Checks every header field and length, recovers K by RSA-OAEP-SHA-256, derives the AES key as
// HMAC-SHA-256(K, S) and decrypts. `privateKeyPem` is the PEM text of the private key.
OpenedBlob KeyTransportDecrypt(std::span<const std::uint8_t> blob, std::string_view privateKeyPem);
// The same for the Base64 text of a blob.
OpenedBlob KeyTransportDecryptBase64(std::string_view base64, std::string_view privateKeyPem);

}  // namespace secblobenc
