/*
 * Reads fixtures from the source tree and turns text into byte vectors; a fixture that cannot be
 * opened comes back as an empty string.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "secblobenc/secblobenc.h"

namespace secblobenc::testing {

inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(VQ_SOURCE_DIR) + "/tests/fixtures/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace secblobenc::testing
