// Shared helpers of the utility tests: PPDs opened with RAII, scratch folders, small files.
#pragma once

#include <cups/ppd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vqtest {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDPtr = std::unique_ptr<ppd_file_t, PPDCloser>;

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(VQ_SOURCE_DIR) / "tests/fixtures/ppd" / name;
}

inline PPDPtr OpenPPD(const std::filesystem::path& path) {
  PPDPtr ppd(ppdOpenFile(path.c_str()));
  if (ppd) ppdMarkDefaults(ppd.get());
  return ppd;
}

inline PPDPtr OpenFixture(const std::string& name) { return OpenPPD(FixturePath(name)); }

// A private folder removed with its contents at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vq-pde-XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A minimal PPD around `body`, for cases a well-formed fixture cannot show.
inline std::string MinimalPPD(const std::string& body, const std::string& head = "") {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n" + head +
         "*ModelName: \"Scratch\"\n*NickName: \"Scratch\"\n*OpenGroup: General/General\n" + body +
         "*CloseGroup: General\n";
}

}  // namespace vqtest
