/*
 * Implements the bitmap's storage, row access and half turn. All rows share one block, and every
 * access goes through the stride, which includes the spare byte in front of each row.
 */
#include <algorithm>
#include <stdexcept>

#include "vqpdf/pdf.h"

namespace vqpdf {

Bitmap::Bitmap(int width, int height) : Bitmap(width, height, Unfilled{}) {
  std::fill_n(pixels_.get(), stride_ * static_cast<std::size_t>(height_), std::uint8_t{0xff});
}

Bitmap::Bitmap(int width, int height, Unfilled) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("bitmap size must be positive");
  stride_ = 1 + static_cast<std::size_t>(width) * kBytesPerPixel;
  // Left uninitialised: the caller must draw over every pixel or fill it, as the public
  // constructor does.
  pixels_.reset(new std::uint8_t[stride_ * static_cast<std::size_t>(height)]);
}

std::span<std::uint8_t> Bitmap::row(int y) {
  // Skips the spare byte; `y` is not checked and must lie within the height.
  return {pixels_.get() + stride_ * static_cast<std::size_t>(y) + 1, stride_ - 1};
}

std::span<const std::uint8_t> Bitmap::row(int y) const {
  return {pixels_.get() + stride_ * static_cast<std::size_t>(y) + 1, stride_ - 1};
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
      // An odd height leaves a middle row that mirrors onto itself. Only half of it is walked, as
      // a full pass would swap each pair back.
      for (int x = 0; x < w / 2; ++x) SwapPixel(a + x * 3, a + (w - 1 - x) * 3);
    } else {
      for (int x = 0; x < w; ++x) SwapPixel(a + x * 3, b + (w - 1 - x) * 3);
    }
  }
}

}  // namespace vqpdf
