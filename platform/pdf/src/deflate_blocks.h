// Where the blocks of a raw deflate stream lie, found by reading the block headers and Huffman
// codes without producing the data: bands compressed one by one are joined into one stream by
// clearing the final-block flag of each band's last block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vqpdf {

struct DeflateBlocks {
  std::size_t lastHeaderBit = 0;  // bit offset of the last block's header (its final flag)
  std::size_t endBit = 0;         // bit offset just past the last block's end-of-block code
};

// Walks the stream's blocks up to the one flagged final. Throws std::runtime_error when the data
// is not a complete deflate stream.
DeflateBlocks FindDeflateBlocks(std::span<const std::uint8_t> data);

}  // namespace vqpdf
