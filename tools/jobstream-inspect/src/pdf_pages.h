// Page count of an in-memory PDF through qpdf. Kept apart from the rest of the checker because
// qpdf's headers only build as C++17 with clang and libstdc++.
#pragma once

#include <cstddef>
#include <string>

namespace jobstream {

// The number of pages, or -1 with `error` set when the PDF does not open.
int CountPdfPages(const char* data, std::size_t size, std::string& error);

}  // namespace jobstream
