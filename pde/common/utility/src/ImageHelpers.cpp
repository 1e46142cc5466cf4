// Image files: converting between the six formats, and normalising BMPs.
#include "pde/ImageHelpers.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Magick++.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "pde/AtomicFile.h"
#include "pde/NumberHelpers.h"
#include "pde/ResultCodes.h"

// Converts image files by way of an in-memory copy, with a repair step for BMP output.
// ConvertImgType decodes the source, encodes it into a blob and replaces the destination only once
// all the bytes are ready. BMP bytes first pass through VerticalReverse, which rewrites header
// fields and pixel rows inside the same buffer, after which the vector is cut to the size the
// header gives.
VQ_PDE_BEGIN

namespace {

// Little-endian read without a bounds check; callers first make sure that the buffer holds the 54
// header bytes.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

constexpr std::size_t kBmpHeaderSize = 54;
constexpr std::uint32_t k72Dpi = 2835;  // pixels per metre

// The table below is indexed by ConvertImgType's type argument, so its order must match the type
// numbers.
struct ImageType {
  const char* extension;
  const char* magick;  // the encoder's name
};
// BMP3 writes the 40-byte information header that VerticalReverse reads.
constexpr ImageType kTypes[] = {{"tiff", "TIFF"}, {"bmp", "BMP3"}, {"gif", "GIF"},
                                {"jpg", "JPEG"},  {"png", "PNG"},  {"jp2", "JP2"}};

}  // namespace

int VerticalReverse(std::span<std::uint8_t> bmp) {
  if (bmp.empty()) return kParamErr;
  if (bmp.size() < kBmpHeaderSize || bmp[0] != 'B' || bmp[1] != 'M') return kImageFailure;
  const std::int32_t width = static_cast<std::int32_t>(ReadU32(bmp, 18));
  const std::int32_t height = static_cast<std::int32_t>(ReadU32(bmp, 22));
  const std::uint16_t depth = ReadU16(bmp, 28);
  const std::uint32_t xres = ReadU32(bmp, 38);
  const std::uint32_t yres = ReadU32(bmp, 42);
  const bool usualDepth = depth == 1 || depth == 4 || depth == 8 || depth == 24;

  // Such a file is left untouched, so a second pass over it changes nothing.
  if (height > 0 && xres == k72Dpi && yres == k72Dpi && usualDepth) return kNoErr;
  if (!usualDepth && depth != 32) return kImageFailure;
  // INT_MIN has no positive counterpart, so negating it for the header would overflow.
  if (width <= 0 || height == 0 || height == INT_MIN) return kImageFailure;

  // Rows start at the file header's pixel offset (after any colour table) and are padded to
  // four bytes; both are checked against the buffer before anything is moved.
  const std::uint32_t offset = ReadU32(bmp, 10);
  const std::uint64_t rows =
      static_cast<std::uint64_t>(height < 0 ? -std::int64_t(height) : height);
  // Rounds the row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) /
  // 32 * 4 = 16 bytes. The 64-bit type keeps rows * inStride from wrapping in the check below.
  const std::uint64_t inStride = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
  // For 32-bit input the new row is never longer than the old one (5 pixels: 16 bytes against 20),
  // so the result fits a buffer of the same size.
  const std::uint64_t outStride =
      depth == 32 ? (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4 : inStride;
  // The offset is compared with the size first, since the subtraction would wrap if it were
  // larger.
  if (offset < kBmpHeaderSize || offset > bmp.size() || rows * inStride > bmp.size() - offset) {
    return kImageFailure;
  }

  // Work happens in a copy because source and destination rows overlap; bmp keeps its old content
  // until the final memcpy.
  std::vector<std::uint8_t> image(bmp.size(), 0);
  std::memcpy(image.data(), bmp.data(), offset);
  WriteDword(image.data() + 22, static_cast<std::uint32_t>(-height));
  WriteDword(image.data() + 38, k72Dpi);
  WriteDword(image.data() + 42, k72Dpi);
  if (depth == 32) WriteWord(image.data() + 28, 24);
  WriteWord(image.data() + 30, 0);  // low half of the compression field

  // Turning the row order over with the height keeps the picture upright, whichever way the rows
  // were stored.
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint8_t* src = bmp.data() + offset + r * inStride;
    std::uint8_t* dst = image.data() + offset + (rows - 1 - r) * outStride;
    if (depth == 32) {
      // Keeps the first three bytes of each four-byte pixel and drops the last; row padding stays
      // zero from the vector's initial fill.
      for (std::int32_t x = 0; x < width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
    } else {
      std::memcpy(dst, src, inStride);
    }
  }
  // Dropping a byte per pixel changes both the file size (offset 2) and the image size (offset
  // 34). The span cannot shrink, so the caller reads the new length from the header.
  if (depth == 32) {
    const std::uint64_t pixels = rows * outStride;
    WriteDword(image.data() + 2, static_cast<std::uint32_t>(offset + pixels));
    WriteDword(image.data() + 34, static_cast<std::uint32_t>(pixels));
  }
  std::memcpy(bmp.data(), image.data(), bmp.size());
  return kNoErr;
}

int ConvertImgType(const char* src, const char* dst, int type, bool addExtension) {
  if (src == nullptr || dst == nullptr || type < 0 || type > 5) return kParamErr;
  // The library must be initialised before its first use; the flag does this once per process,
  // even with concurrent callers.
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });

  const ImageType& target = kTypes[type];
  std::string destination = dst;
  if (addExtension) {
    std::string extension = std::filesystem::path(destination).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // The comparison ignores case and a different extension is kept, not replaced: for type 3,
    // "scan.JPG" stays as it is and "scan.png" becomes "scan.png.jpg".
    if (strcasecmp(extension.c_str(), target.extension) != 0) {
      destination += ".";
      destination += target.extension;
    }
  }

  try {
    Magick::Image image;
    image.quiet(true);  // warnings about ancillary data do not stop a conversion
    image.read(src);
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0) return kImageFailure;
    image.magick(target.magick);
    Magick::Blob blob;
    image.write(&blob);
    if (blob.length() == 0) return kImageFailure;
    const auto* data = static_cast<const std::uint8_t*>(blob.data());
    // The blob's data is read-only, and VerticalReverse needs bytes it can change.
    std::vector<std::uint8_t> bytes(data, data + blob.length());
    if (type == 1) {
      if (VerticalReverse(bytes) != kNoErr) return kImageFailure;
      // 32-bit pixels shrink to 24: write only what the file header counts.
      const std::uint32_t fileSize = ReadU32(bytes, 2);
      // Five by two pixels at 32 bits with a 54-byte header shrink from 94 to 86 bytes. A header
      // size that is too small or not below the buffer's length is ignored.
      if (fileSize >= kBmpHeaderSize && fileSize < bytes.size()) bytes.resize(fileSize);
    }
    return ReplaceFileAtomically(
               destination,
               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0644)
               ? kNoErr
               : kImageFailure;
  } catch (const Magick::Exception&) {
    return kImageFailure;
  } catch (const std::exception&) {
    return kImageFailure;
  }
}

VQ_PDE_END
