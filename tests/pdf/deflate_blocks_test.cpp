// Finding the blocks of a deflate stream without inflating it must agree with zlib, which
// decodes every block, on streams of every block type and on where they end.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../platform/pdf/src/deflate_blocks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same two offsets as zlib reports them, stopping at every block boundary.
vqpdf::DeflateBlocks ZlibBlocks(const Bytes& data) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<std::uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  std::vector<unsigned char> out(1 << 16);
  vqpdf::DeflateBlocks blocks;
  for (;;) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_BLOCK);
    if (result != Z_OK && result != Z_STREAM_END) break;
    if ((z.data_type & 128) == 0) continue;
    const std::size_t bit = (data.size() - z.avail_in) * 8 - (z.data_type & 7);
    if (z.data_type & 64) {
      blocks.endBit = bit;
      break;
    }
    blocks.lastHeaderBit = bit;
  }
  inflateEnd(&z);
  return blocks;
}

Bytes Libdeflate(const Bytes& input, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, input.size()));
  out.resize(libdeflate_deflate_compress(c, input.data(), input.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// zlib's own compressor cuts blocks elsewhere and can be told to use fixed codes only.
Bytes Zlib(const Bytes& input, int strategy) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, strategy);
  Bytes out(deflateBound(&z, input.size()));
  z.next_in = const_cast<std::uint8_t*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Inputs that give stored, fixed and dynamic blocks, long matches and many blocks.
std::vector<std::pair<std::string, Bytes>> Inputs() {
  std::mt19937 random(7);
  Bytes noise(600000), picture, text;
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 2400; ++x)
      picture.push_back(static_cast<std::uint8_t>(x / 37 % 2 ? 255 : (x * y) >> 6));
  for (int i = 0; i < 20000; ++i) {
    const std::string word = "page " + std::to_string(random() % 500) + " ";
    text.insert(text.end(), word.begin(), word.end());
  }
  return {{"empty", {}},    {"one byte", {42}},        {"zeros", Bytes(2000000, 0)},
          {"noise", noise}, {"picture rows", picture}, {"text", text}};
}

TEST(DeflateBlocks, AgreeWithZlibOnEveryKindOfStream) {
  for (const auto& [name, input] : Inputs()) {
    const std::vector<std::pair<std::string, Bytes>> streams = {
        {"libdeflate 1", Libdeflate(input, 1)},   {"libdeflate 6", Libdeflate(input, 6)},
        {"libdeflate 12", Libdeflate(input, 12)}, {"zlib", Zlib(input, Z_DEFAULT_STRATEGY)},
        {"zlib fixed", Zlib(input, Z_FIXED)},     {"zlib huffman", Zlib(input, Z_HUFFMAN_ONLY)}};
    for (const auto& [how, stream] : streams) {
      SCOPED_TRACE(name + ", " + how);
      const auto expected = ZlibBlocks(stream);
      const auto found = vqpdf::FindDeflateBlocks(stream);
      EXPECT_EQ(found.lastHeaderBit, expected.lastHeaderBit);
      EXPECT_EQ(found.endBit, expected.endBit);
      EXPECT_LE(found.endBit, stream.size() * 8);
    }
  }
}

TEST(DeflateBlocks, DamagedStreamsAreRefused) {
  Bytes picture;
  for (unsigned i = 0; i < 200000; ++i) picture.push_back(static_cast<std::uint8_t>(i * i >> 9));
  const Bytes stream = Libdeflate(picture, 6);
  const Bytes truncated(stream.begin(), stream.begin() + stream.size() / 2);
  Bytes reserved = stream;
  reserved[0] |= 0x06;                                        // block type 3
  const Bytes storedLength = {0x01, 0x05, 0x00, 0x00, 0x00};  // length 5, complement wrong
  for (const Bytes& bad : {truncated, reserved, storedLength, Bytes{}}) {
    EXPECT_THROW(vqpdf::FindDeflateBlocks(bad), std::runtime_error);
  }
  // Damage anywhere either shows or yields blocks inside the data, never a read past it.
  std::mt19937 random(3);
  for (int i = 0; i < 100; ++i) {
    Bytes damaged = stream;
    damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << random() % 8);
    damaged.resize(damaged.size() - random() % 64);
    try {
      EXPECT_LE(vqpdf::FindDeflateBlocks(damaged).endBit, damaged.size() * 8);
    } catch (const std::runtime_error&) {
    }
  }
}

}  // namespace
