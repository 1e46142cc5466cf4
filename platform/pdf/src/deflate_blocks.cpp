#include "deflate_blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace vqpdf {
namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr std::size_t kTableSize = std::size_t{1} << kMaxCodeBits;

[[noreturn]] void Corrupt(const char* what) {
  throw std::runtime_error(std::string("compressed band: ") + what);
}

// Bits in deflate's order (least significant first), kept at least 56 deep after each Refill.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

  void Refill() {
    if (next_ + 8 <= data_.size()) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = word << 8 | data_[next_ + std::size_t(i)];
      // The bits loaded above the count are the input's next bits, loaded again alike later.
      bits_ |= word << count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    // Past the end the stream reads as zeros; Position() then shows the overrun.
    while (count_ < 56) {
      if (next_ < data_.size()) bits_ |= std::uint64_t{data_[next_]} << count_;
      ++next_;
      count_ += 8;
    }
    if (next_ > data_.size() + 16) Corrupt("it ends inside a block");
  }
  std::uint32_t Peek(unsigned n) const {
    return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
  }
  void Skip(unsigned n) {
    bits_ >>= n;
    count_ -= n;
  }
  std::uint32_t Take(unsigned n) {
    const std::uint32_t value = Peek(n);
    Skip(n);
    return value;
  }
  std::size_t Position() const { return next_ * 8 - count_; }
  // Moves to a bit offset, dropping what was loaded.
  void Seek(std::size_t bit) {
    next_ = bit / 8;
    bits_ = 0;
    count_ = 0;
    Refill();
    Skip(static_cast<unsigned>(bit % 8));
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t next_ = 0;
  std::uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// A canonical Huffman code as one lookup on the next kMaxCodeBits bits: each entry holds the
// symbol and, above it, the length of its code (0: no code starts with these bits).
struct HuffmanTable {
  std::array<std::uint16_t, kTableSize> entries;
  std::uint32_t mask = 0;

  void Build(const std::uint8_t* lengths, unsigned count) {
    unsigned perLength[kMaxCodeBits + 1] = {};
    unsigned longest = 0;
    for (unsigned s = 0; s < count; ++s) {
      ++perLength[lengths[s]];
      if (lengths[s] > longest) longest = lengths[s];
    }
    if (longest == 0) longest = 1;
    mask = (1u << longest) - 1;
    std::fill_n(entries.begin(), std::size_t{1} << longest, std::uint16_t{0});
    perLength[0] = 0;
    unsigned next[kMaxCodeBits + 1] = {};
    unsigned code = 0;
    int room = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
      code = (code + perLength[len - 1]) << 1;
      next[len] = code;
      room = room * 2 - static_cast<int>(perLength[len]);
      if (room < 0) Corrupt("a Huffman code is over-subscribed");
    }
    for (unsigned s = 0; s < count; ++s) {
      const unsigned len = lengths[s];
      if (len == 0) continue;
      unsigned c = next[len]++;
      unsigned reversed = 0;
      for (unsigned i = 0; i < len; ++i, c >>= 1) reversed = reversed << 1 | (c & 1);
      const auto entry = static_cast<std::uint16_t>(s | len << 9);
      for (unsigned i = reversed; i <= mask; i += 1u << len) entries[i] = entry;
    }
  }

  // The next symbol; its code is consumed.
  unsigned Decode(BitReader& in) const {
    const std::uint16_t entry = entries[in.Peek(kMaxCodeBits) & mask];
    const unsigned len = entry >> 9;
    if (len == 0) Corrupt("an unknown Huffman code");
    in.Skip(len);
    return entry & 0x1ff;
  }
};

constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads a dynamic block's code lengths and builds its two tables.
void ReadDynamicTables(BitReader& in, HuffmanTable& lengthTable, HuffmanTable& literals,
                       HuffmanTable& distances) {
  in.Refill();
  const unsigned literalCount = in.Take(5) + 257;
  const unsigned distanceCount = in.Take(5) + 1;
  const unsigned lengthCodes = in.Take(4) + 4;
  if (literalCount > 286 || distanceCount > 30) Corrupt("too many codes");
  std::uint8_t codeLengths[19] = {};
  for (unsigned i = 0; i < lengthCodes; ++i) {
    in.Refill();
    codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(in.Take(3));
  }
  lengthTable.Build(codeLengths, 19);
  std::uint8_t lengths[286 + 30] = {};
  const unsigned total = literalCount + distanceCount;
  for (unsigned i = 0; i < total;) {
    in.Refill();
    const unsigned symbol = lengthTable.Decode(in);
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    unsigned repeat = 0;
    std::uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) Corrupt("a repeat with nothing before it");
      value = lengths[i - 1];
      repeat = 3 + in.Take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.Take(3);
    } else {
      repeat = 11 + in.Take(7);
    }
    if (i + repeat > total) Corrupt("code lengths run past their count");
    std::memset(lengths + i, value, repeat);
    i += repeat;
  }
  if (lengths[256] == 0) Corrupt("no end-of-block code");
  literals.Build(lengths, literalCount);
  distances.Build(lengths + literalCount, distanceCount);
}

void BuildFixedTables(HuffmanTable& literals, HuffmanTable& distances) {
  std::uint8_t lengths[288];
  std::fill_n(lengths, 144, std::uint8_t{8});
  std::fill_n(lengths + 144, 112, std::uint8_t{9});
  std::fill_n(lengths + 256, 24, std::uint8_t{7});
  std::fill_n(lengths + 280, 8, std::uint8_t{8});
  literals.Build(lengths, 288);
  std::fill_n(lengths, 32, std::uint8_t{5});
  distances.Build(lengths, 32);
}

// Reads symbols up to the end-of-block code, skipping the extra bits of lengths and distances.
void SkipCompressedData(BitReader& in, const HuffmanTable& literals,
                        const HuffmanTable& distances) {
  for (;;) {
    // A literal/length code, its extra bits, a distance code and its extra bits: at most 48 bits.
    in.Refill();
    unsigned symbol = literals.Decode(in);
    if (symbol < 256) continue;
    if (symbol == 256) return;
    symbol -= 257;
    if (symbol >= 29) Corrupt("an invalid length code");
    in.Skip(kLengthExtra[symbol]);
    const unsigned distance = distances.Decode(in);
    if (distance >= 30) Corrupt("an invalid distance code");
    in.Skip(kDistanceExtra[distance]);
  }
}

}  // namespace

DeflateBlocks FindDeflateBlocks(std::span<const std::uint8_t> data) {
  BitReader in(data);
  // Three tables of 64 KiB each (code lengths, literals, distances): on the heap, not the stack.
  auto lengths = std::make_unique<HuffmanTable>();
  auto literals = std::make_unique<HuffmanTable>();
  auto distances = std::make_unique<HuffmanTable>();
  DeflateBlocks blocks;
  for (;;) {
    in.Refill();
    blocks.lastHeaderBit = in.Position();
    const bool final = in.Take(1) != 0;
    const unsigned type = in.Take(2);
    if (type == 0) {
      // Stored: from the next byte boundary, a length, its complement, then the bytes.
      in.Skip(static_cast<unsigned>((8 - in.Position() % 8) % 8));
      const unsigned length = in.Take(16);
      const unsigned complement = in.Take(16);
      if ((length ^ 0xffff) != complement) Corrupt("a stored block's length is damaged");
      in.Seek(in.Position() + std::size_t{length} * 8);
    } else if (type == 1) {
      BuildFixedTables(*literals, *distances);
      SkipCompressedData(in, *literals, *distances);
    } else if (type == 2) {
      ReadDynamicTables(in, *lengths, *literals, *distances);
      SkipCompressedData(in, *literals, *distances);
    } else {
      Corrupt("a block of an unknown type");
    }
    if (in.Position() > data.size() * 8) Corrupt("it ends inside a block");
    if (final) {
      blocks.endBit = in.Position();
      return blocks;
    }
  }
}

}  // namespace vqpdf
