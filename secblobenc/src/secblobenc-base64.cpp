// Base64 (RFC 4648 alphabet, "=" padding) on OpenSSL. Encoding gives one line; decoding ignores
// line breaks, so text wrapped at any width decodes to the same bytes.
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <memory>

#include "secblobenc/secblobenc.h"

namespace secblobenc {
namespace {

// An empty result counts as failure, which lets the callers use 0 or nullopt for it without
// ambiguity.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
  // OpenSSL takes lengths as int.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                      &EVP_ENCODE_CTX_free);
  if (!ctx) return std::nullopt;
  // Four characters give three bytes, and the extra 3 cover a started group: 8 characters reserve
  // 9 bytes for at most 6.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  EVP_DecodeInit(ctx.get());
  int len1 = 0;
  int len2 = 0;
  // Both 0 (end of data, as after padding) and 1 are good answers; just a negative one is an
  // error.
  if (EVP_DecodeUpdate(ctx.get(), out.data(), &len1,
                       reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size())) < 0) {
    return std::nullopt;
  }
  // Fails when the text stops in the middle of a group of four.
  if (EVP_DecodeFinal(ctx.get(), out.data() + len1, &len2) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(len1 + len2));
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> SecBlobEnc_Base64_Encode_Data(std::span<const std::uint8_t> data) {
  // Halving the int limit leaves room for the growth by a third.
  if (data.empty() || data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) / 2) {
    return std::nullopt;
  }
  // The extra byte takes the terminator EVP_EncodeBlock writes: 5 bytes give 4 * 2 + 1 = 9, cut to
  // 8 below.
  std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                static_cast<int>(data.size()));
  if (n <= 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::optional<std::vector<std::uint8_t>> SecBlobEnc_Base64_Decode_Data(std::string_view text) {
  return Decode(text);
}

std::size_t SecBlobEnc_Base64_Encode(std::span<const std::uint8_t> data, std::span<char> dest) {
  const auto text = SecBlobEnc_Base64_Encode_Data(data);
  // Nothing is written to `dest` unless the whole text fits.
  if (!text || text->size() > dest.size()) return 0;
  std::memcpy(dest.data(), text->data(), text->size());
  return text->size();
}

std::size_t SecBlobEnc_Base64_Decode(const char* text, std::span<std::uint8_t> dest) {
  if (text == nullptr) return 0;
  const auto bytes = Decode(text);
  if (!bytes || bytes->size() > dest.size()) return 0;
  std::memcpy(dest.data(), bytes->data(), bytes->size());
  return bytes->size();
}

}  // namespace secblobenc
