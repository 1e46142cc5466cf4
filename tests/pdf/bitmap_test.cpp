// The bitmap's half turn, on sizes with and without a middle row and column.
#include <gtest/gtest.h>

#include "vqpdf/pdf.h"

namespace {

TEST(Bitmap, HalfTurnMovesEveryPixelToItsOpposite) {
  for (const auto& [w, h] : {std::pair{3, 3}, std::pair{4, 2}, std::pair{1, 5}, std::pair{5, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    vqpdf::Bitmap bitmap(w, h);
    // With at most five columns, x * 3 + c stays at 14 or below, under the row step of 16. Each
    // byte of a bitmap therefore has its own value, the largest being 4 * 16 + 2 = 66 in the 1x5
    // case, and a swapped channel shows up as surely as a misplaced pixel.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) bitmap.row(y)[x * 3 + c] = std::uint8_t(y * 16 + x * 3 + c);
    bitmap.TurnHalf();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(bitmap.row(y)[x * 3 + c], std::uint8_t((h - 1 - y) * 16 + (w - 1 - x) * 3 + c));
  }
}

TEST(Bitmap, StartsOpaqueWhite) {
  vqpdf::Bitmap bitmap(2, 2);
  for (int y = 0; y < 2; ++y)
    for (auto v : bitmap.row(y)) EXPECT_EQ(v, 0xff);
}

}  // namespace
