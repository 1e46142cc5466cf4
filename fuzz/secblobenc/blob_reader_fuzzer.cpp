// The printer-side blob reader must check every header field and length before it trusts one.
#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "secblobenc/receiver.h"

namespace {
const std::string& PrivateKey() {
  static const std::string pem = [] {
    std::ifstream in(VQ_PRIVATE_KEY);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return pem;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  secblobenc::KeyTransportDecrypt(std::span<const std::uint8_t>(data, size), PrivateKey());
  return 0;
}
