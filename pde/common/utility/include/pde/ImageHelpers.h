// Image files: converting between formats and normalising BMPs.
#pragma once

#include <cstdint>
#include <span>

#include "pde/namespace.h"

VQ_PDE_BEGIN

// Image types: 0 tiff, 1 bmp, 2 gif, 3 jpg, 4 png, 5 jp2.
int ConvertImgType(const char* src, const char* dst, int type, bool addExtension);
// Normalises a BMP file in place (top-down rows, 72 dpi, no 32-bit pixels).
int VerticalReverse(std::span<std::uint8_t> bmp);

VQ_PDE_END
