// Documents in the formats the printer application accepts, and a look at what the printer got:
// a raster written on the fly, and the colours of the PDF page inside a job stream.
#pragma once

#include <cups/raster.h>

#include <string>
#include <utility>

namespace printerapptest {

// Writes a one-page raster, red above blue, as a phone sends it (`mode` PWG or Apple raster), to
// `path` and answers `path`: A4 at 100 dpi unless `media` (a PWG name) and `dpi` say otherwise.
// Other types than "srgb_8" are left blank.
std::string WriteRaster(const std::string& path, cups_mode_t mode, const char* type = "srgb_8",
                        const char* media = "iso_a4_210x297mm", int dpi = 100);

// The colour in the middle of the upper and of the lower half of the picture (what is not white)
// on the first page of the PDF in `stream` ("red", "blue", or the "r,g,b" seen), or an error in
// the first member. `folder` takes
// a copy of the PDF.
std::pair<std::string, std::string> HalvesOf(const std::string& stream, std::size_t pdfLength,
                                             const std::string& folder);

}  // namespace printerapptest
