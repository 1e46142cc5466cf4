// Number helpers: digit counts, tenths as text and back, and little-endian writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pde/namespace.h"

VQ_PDE_BEGIN

int GetIntegerLength(long long value);
void filterHeadZero(char* str);
// Tenths to text with one decimal place ("12.3"); truncated to fit `len`, always terminated.
void ConvertIntToFloatStr(const int* tenths, char* out, std::size_t len);
int ConvertFloatStrToInt(const char* str);
void WriteDword(std::uint8_t* buf, std::uint32_t value);
void WriteWord(std::uint8_t* buf, std::uint16_t value);

VQ_PDE_END
