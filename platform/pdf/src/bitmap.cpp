#include <algorithm>
#include <stdexcept>

#include "internal.h"

namespace vqpdf {

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("bitmap size must be positive");
  storage_ = std::make_unique<Storage>();
  stride_ = static_cast<std::size_t>(width) * kBytesPerPixel;
  storage_->own.assign(stride_ * static_cast<std::size_t>(height), std::uint8_t{0xff});
  data_ = storage_->own.data();
}

Bitmap::Bitmap(int width, int height, std::unique_ptr<Storage> storage, std::uint8_t* data,
               std::size_t stride)
    : width_(width), height_(height), storage_(std::move(storage)), data_(data), stride_(stride) {}

Bitmap::~Bitmap() = default;

std::span<std::uint8_t> Bitmap::row(int y) {
  return {data_ + stride_ * static_cast<std::size_t>(y),
          static_cast<std::size_t>(width_) * kBytesPerPixel};
}

std::span<const std::uint8_t> Bitmap::row(int y) const {
  return {data_ + stride_ * static_cast<std::size_t>(y),
          static_cast<std::size_t>(width_) * kBytesPerPixel};
}

namespace {

void SwapPixel(std::uint8_t* a, std::uint8_t* b) {
  std::swap(a[0], b[0]);
  std::swap(a[1], b[1]);
  std::swap(a[2], b[2]);
}

}  // namespace

void Bitmap::TurnHalf() {
  // Turning by 180 degrees about the centre: row y becomes row height-1-y, read backwards.
  const int w = width_;
  for (int top = 0, bottom = height_ - 1; top <= bottom; ++top, --bottom) {
    std::uint8_t* a = row(top).data();
    std::uint8_t* b = row(bottom).data();
    if (top == bottom) {
      for (int x = 0; x < w / 2; ++x) SwapPixel(a + x * 3, a + (w - 1 - x) * 3);
    } else {
      for (int x = 0; x < w; ++x) SwapPixel(a + x * 3, b + (w - 1 - x) * 3);
    }
  }
}

}  // namespace vqpdf
