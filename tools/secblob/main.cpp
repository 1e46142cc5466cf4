// secblob: the driver's encryption from the command line, for administrators and installation
// checks. Reads the secret or ciphertext on standard input and prints the result on standard
// output.
#include <openssl/crypto.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "secblobenc/receiver.h"
#include "secblobenc/secblobenc.h"
#include "vq/config.h"

namespace {

constexpr const char* kUsage =
    "usage: secblob storage-encrypt | storage-decrypt | kt-encrypt | kt-decrypt --key PRIVATE.pem\n"
    "  Reads standard input (a final line feed is not part of it) and prints the result.\n"
    "  Settings come from $VELMORA_PDFDRIVER_CONF or /etc/velmora/pdfdriver.conf.\n";

// Secret bytes held by the tool are wiped before the memory goes back.
class Secret {
 public:
  Secret() = default;
  // A copy would be a second buffer holding the secret, so copying is ruled out.
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { OPENSSL_cleanse(text.data(), text.size()); }
  std::string text;
};

void ReadInput(Secret& in) {
  in.text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  // The order undoes a CR LF ending: `abc` CR LF loses LF, then CR. One of each goes at most, so a
  // secret ending in two line feeds keeps one.
  if (!in.text.empty() && in.text.back() == '\n') in.text.pop_back();
  if (!in.text.empty() && in.text.back() == '\r') in.text.pop_back();
}

int Fail(const std::string& message) {
  std::cerr << "secblob: " << message << "\n";
  return 1;
}

// Writes the whole result at once, so a failure never leaves partial output behind.
int Print(std::FILE* out, const std::string& text) {
  // The added line feed is the one ReadInput drops, so one run's output can feed the next. The
  // flush brings out write errors that buffering would hide until exit.
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
      std::fputc('\n', out) == EOF || std::fflush(out) != 0) {
    return Fail("cannot write the result");
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string command = argv[1];
  std::string keyPath;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--key" && i + 1 < argc) {
      keyPath = argv[++i];
    } else {
      std::cerr << kUsage;
      return 1;
    }
  }

  // The library reports its steps on standard output; keep that stream for results only.
  std::FILE* result = fdopen(dup(STDOUT_FILENO), "w");
  // The duplicate of the real standard output is taken first, then descriptor 1 is pointed at
  // standard error. This must come before the library calls, or their messages would mix with the
  // result.
  if (result == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    return Fail("cannot set up output");

  // Loaded before the input is read and for each command, so even kt-decrypt, which uses none of
  // the settings, fails without them.
  const auto loaded = vq::config::Load();
  if (!loaded) return Fail(loaded.error);
  const vq::config::DriverConfig& cfg = *loaded.config;

  Secret input;
  ReadInput(input);
  if (command == "storage-encrypt") {
    const auto text = secblobenc::StorageEncryptText(input.text, cfg.seeds);
    if (!text) return Fail("encryption failed");
    return Print(result, *text);
  }
  if (command == "storage-decrypt") {
    if (input.text.empty()) return Fail("no ciphertext on standard input");
    Secret plain;
    auto opened = secblobenc::StorageDecryptText(input.text, cfg.seeds);
    if (!opened)
      return Fail(
          "not a storage ciphertext of these settings (bad Base64, wrong seeds or damaged text)");
    // Held in a Secret so that it is wiped when main returns, after Print has written it.
    plain.text = std::move(*opened);
    return Print(result, plain.text);
  }
  if (command == "kt-encrypt") {
    const auto text = secblobenc::KeyTransportEncryptText(input.text, cfg.printerKey);
    if (!text) return Fail("encryption failed (secret too long or unusable printer key)");
    return Print(result, *text);
  }
  if (command == "kt-decrypt") {
    // Checked here rather than with the arguments, since --key is accepted and ignored by the
    // other commands.
    if (keyPath.empty()) return Fail("kt-decrypt needs --key PRIVATE.pem");
    std::ifstream keyFile(keyPath, std::ios::binary);
    if (!keyFile) return Fail("cannot read " + keyPath);
    Secret pem;
    std::stringstream keyText;
    keyText << keyFile.rdbuf();
    pem.text = keyText.str();
    auto opened = secblobenc::KeyTransportDecryptBase64(input.text, pem.text);
    if (!opened.ok) return Fail(opened.error);
    Secret plain;
    plain.text.assign(opened.secret.begin(), opened.secret.end());
    // The assign above made a copy, so the buffer in `opened` has to be wiped by hand.
    OPENSSL_cleanse(opened.secret.data(), opened.secret.size());
    return Print(result, plain.text);
  }
  // An unknown command gets here only after settings and input were read.
  std::cerr << kUsage;
  return 1;
}
