// Stored passwords arrive as text in job options and preference files: any text must decode and
// decrypt safely, or be refused.
#include <cstdint>
#include <string_view>

#include "secblobenc/secblobenc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto& seeds = secblobenc::BuiltinStorageSeeds();
  if (const auto plain = secblobenc::StorageDecryptText(text, seeds)) {
    // Whatever decrypts must encrypt back to a ciphertext that decrypts to the same value.
    const auto again = secblobenc::StorageEncryptText(*plain, seeds);
    if (!again || secblobenc::StorageDecryptText(*again, seeds) != plain) __builtin_trap();
  }
  return 0;
}
