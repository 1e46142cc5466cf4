// jobstream-inspect [--json] [--key PRIVATE.pem] [FILE]
// Checks a printer job stream (FILE or standard input) the way the printer reads it. Exit 0 when
// the stream is well-formed, 1 with the first defect otherwise, 2 on a usage or file error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "inspect.h"

namespace {

int Usage() {
  std::fputs("usage: jobstream-inspect [--json] [--key PRIVATE.pem] [FILE]\n", stderr);
  return 2;
}

bool ReadAll(std::istream& in, std::string& out) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char* argv[]) {
  bool json = false;
  std::optional<std::string> key;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
      std::ifstream keyFile(argv[++i], std::ios::binary);
      std::string pem;
      if (!keyFile || !ReadAll(keyFile, pem)) {
        std::fprintf(stderr, "jobstream-inspect: cannot read key file %s\n", argv[i]);
        return 2;
      }
      key = pem;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  std::string stream;
  if (file != nullptr && std::strcmp(file, "-") != 0) {
    std::ifstream in(file, std::ios::binary);
    if (!in || !ReadAll(in, stream)) {
      std::fprintf(stderr, "jobstream-inspect: cannot read %s\n", file);
      return 2;
    }
  } else if (!ReadAll(std::cin, stream)) {
    std::fputs("jobstream-inspect: cannot read standard input\n", stderr);
    return 2;
  }
  const jobstream::Result result = jobstream::Inspect(stream, key);
  std::fputs((json ? jobstream::ToJson(result) : jobstream::ToText(result)).c_str(), stdout);
  if (!result.ok) std::fprintf(stderr, "jobstream-inspect: %s\n", result.defect.c_str());
  return result.ok ? 0 : 1;
}
