#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "vqpdf/pdf.h"

namespace vqpdf {

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("bitmap size must be positive");
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                 kBytesPerPixel);
}

std::span<std::uint8_t> Bitmap::row(int y) {
  const std::size_t stride = static_cast<std::size_t>(width_) * kBytesPerPixel;
  return {pixels_.data() + stride * static_cast<std::size_t>(y), stride};
}

std::span<const std::uint8_t> Bitmap::row(int y) const {
  const std::size_t stride = static_cast<std::size_t>(width_) * kBytesPerPixel;
  return {pixels_.data() + stride * static_cast<std::size_t>(y), stride};
}

void Bitmap::FillWhite() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0xff}); }

void Bitmap::TurnHalf() {
  // Turning by 180 degrees about the centre is reading the pixels in reverse order.
  const std::size_t count = pixels_.size() / kBytesPerPixel;
  std::uint8_t* data = pixels_.data();
  for (std::size_t i = 0, j = count - 1; i < j; ++i, --j) {
    std::uint8_t tmp[kBytesPerPixel];
    std::memcpy(tmp, data + i * kBytesPerPixel, kBytesPerPixel);
    std::memcpy(data + i * kBytesPerPixel, data + j * kBytesPerPixel, kBytesPerPixel);
    std::memcpy(data + j * kBytesPerPixel, tmp, kBytesPerPixel);
  }
}

}  // namespace vqpdf
