// Small PPD fixtures for the Features panel tests, written into a scratch folder per test.
#pragma once

#include <filesystem>
#include <string>

namespace featurestest {

// A scratch folder removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to `name` in the folder and answers its path.
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// A PPD with the header every fixture needs, `attributes` after it and `body` as its groups.
std::string FixturePPD(const std::string& attributes, const std::string& body);

// An option block: "*OpenUI *Key/Key: PickOne" with the given choices, the first the default.
std::string PickOne(const std::string& key, std::initializer_list<const char*> choices);
std::string Boolean(const std::string& key);
std::string Group(const std::string& name, const std::string& options);

// The sample PPD of the source tree.
std::string SamplePPD();
// The sample PPD with its A3 sheet as the printers' PPDs give it (842 x 1190.5 pt) and custom
// paper sizes, written into `dir`.
std::string TrimmerSamplePPD(const ScratchDir& dir);

}  // namespace featurestest
