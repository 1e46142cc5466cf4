/*
 * Builds PPD text for the tests from string pieces and stores it in temporary folders that are
 * deleted with their owner. Option blocks go into a group, groups go into the body of a full PPD,
 * and the finished text is written to disk so that a PPD parser can open it by path. One fixture
 * is instead made by patching the sample PPD.
 */
#include "features_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace featurestest {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vq-features-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer it is given, so the pattern has to be a writable
  // string.
  path_ = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal is dropped instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::Write(const std::string& name, const std::string& text) const {
  const auto file = path_ / name;
  // The temporary stream closes at the end of this statement, so the text is flushed before the
  // path is returned. An existing file of that name is overwritten.
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

std::string FixturePPD(const std::string& attributes, const std::string& body) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"FIXTURE.PPD\"\n"
         "*Manufacturer: \"Velmora\"\n*Product: \"(Fixture)\"\n*ModelName: \"Fixture\"\n"
         "*ShortNickName: \"Fixture\"\n*NickName: \"Fixture\"\n" +
         attributes + "\n" + body;
}

// The list must not be empty, because its first entry is read for the default: {"None", "A3"}
// gives None.
std::string PickOne(const std::string& key, std::initializer_list<const char*> choices) {
  std::string out = "*OpenUI *" + key + "/" + key + " Title: PickOne\n*Default" + key + ": " +
                    *choices.begin() + "\n";
  for (const char* c : choices) out += "*" + key + " " + c + "/" + c + " Text: \"\"\n";
  return out + "*CloseUI: *" + key + "\n";
}

std::string Boolean(const std::string& key) {
  return "*OpenUI *" + key + "/" + key + " Title: Boolean\n*Default" + key + ": False\n*" + key +
         " True/On: \"\"\n*" + key + " False/Off: \"\"\n*CloseUI: *" + key + "\n";
}

// `options` must end in a newline, as the blocks above do, or the closing keyword joins its last
// line.
std::string Group(const std::string& name, const std::string& options) {
  return "*OpenGroup: " + name + "/" + name + "\n" + options + "*CloseGroup: " + name + "\n";
}

std::string SamplePPD() { return std::string(VQ_SOURCE_DIR) + "/samples/velmora-features.ppd"; }

std::string TrimmerSamplePPD(const ScratchDir& dir) {
  std::ifstream in(SamplePPD());
  std::stringstream text;
  text << in.rdbuf();
  std::string ppd = text.str();
  // The first two edits belong together: the 12 pt lower margin plus 1178.5 gives the new height
  // of 1190.5. The third puts its text before the InputSlot block and repeats the matched words to
  // keep that block.
  const std::pair<std::string, std::string> edits[] = {
      {"*ImageableArea A3/A3: \"12 12 830 1179\"", "*ImageableArea A3/A3: \"12 12 830 1178.5\""},
      {"*PaperDimension A3/A3: \"842 1191\"", "*PaperDimension A3/A3: \"842 1190.5\""},
      {"*OpenUI *InputSlot",
       "*VariablePaperSize: True\n*MaxMediaWidth: \"935\"\n*MaxMediaHeight: \"1383\"\n"
       "*HWMargins: 0 0 0 0\n*CustomPageSize True: \"pop pop pop pop pop\"\n"
       "*ParamCustomPageSize Width: 1 points 100 935\n"
       "*ParamCustomPageSize Height: 2 points 100 1383\n"
       "*ParamCustomPageSize WidthOffset: 3 points 0 0\n"
       "*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
       "*ParamCustomPageSize Orientation: 5 int 0 0\n\n*OpenUI *InputSlot"}};
  for (const auto& [from, to] : edits) {
    const auto at = ppd.find(from);
    if (at == std::string::npos) return {};  // the sample changed: the tests then fail to open it
    ppd.replace(at, from.size(), to);
  }
  return dir.Write("trimmer.ppd", ppd);
}

}  // namespace featurestest
