// The printer models' capabilities as read from our PPDs with libcups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ppd_capabilities.h"

namespace printerapp {
namespace {

const std::string kSamples = VQ_SOURCE_DIR "/samples/";

// Returns empty capabilities after recording the failure, because an ASSERT cannot be used in a
// function that returns a value.
Capabilities Read(const std::string& path) {
  std::string error;
  auto caps = ReadCapabilities(path, error);
  EXPECT_TRUE(caps) << error;
  return caps ? *caps : Capabilities{};
}

// Keeps the order of the list, so the comparisons below check the order of the choices as well as
// their names.
std::vector<std::string> Ipp(const ChoiceList& list) {
  std::vector<std::string> out;
  for (const auto& c : list.choices) out.push_back(c.ipp);
  return out;
}

TEST(Capabilities, OfficeSampleOffersItsSizesTraysTypesAndFinishings) {
  const Capabilities caps = Read(kSamples + "velmora-sample.ppd");
  EXPECT_EQ(caps.makeAndModel, "Velmora PDF Office Sample");
  EXPECT_EQ(caps.pagesPerMinute, 45);
  // Stops the test here if the size is absent, since the next line follows the pointer.
  ASSERT_NE(caps.FindMedia("iso_a4_210x297mm"), nullptr);
  EXPECT_EQ(caps.FindMedia("iso_a4_210x297mm")->ppd, "A4");
  EXPECT_EQ(caps.FindMedia("na_letter_8.5x11in")->ppd, "Letter");
  EXPECT_EQ(caps.FindMedia("jpn_hagaki_100x148mm")->ppd, "Postcard");
  // The default is an index into the media list, not a name.
  EXPECT_EQ(caps.media[caps.defaultMedia].pwg, "iso_a4_210x297mm");
  // 12 points of margin on every side, in hundredths of a millimetre.
  EXPECT_EQ(caps.media[caps.defaultMedia].left, 423);
  // A point is 1/72 inch and an inch is 2540 hundredths of a millimetre: 12 * 2540 / 72 = 423.3,
  // held as the whole number 423.
  EXPECT_EQ(caps.media[caps.defaultMedia].top, 423);
  EXPECT_EQ(Ipp(caps.sources), (std::vector<std::string>{"auto", "tray-1", "tray-2", "tray-3",
                                                         "tray-4", "by-pass-tray"}));
  EXPECT_EQ(caps.types.FindIpp("stationery-recycled")->ppd, "RecyclePaper");
  // The keyword follows the spelling of the PPD's own choice name, so a lookup has to use the same
  // spelling.
  EXPECT_EQ(caps.types.FindIpp("stationary-back")->ppd, "StationaryBack");
  EXPECT_TRUE(caps.duplex);
  EXPECT_EQ(caps.defaultSides, "one-sided");
  EXPECT_EQ(Ipp(caps.colorModes), (std::vector<std::string>{"color", "monochrome"}));
  EXPECT_EQ(caps.qualities.FindIpp("draft")->ppd, "HighSpeed");
  ASSERT_TRUE(caps.HasVendor("velmora-staple"));
  EXPECT_EQ(caps.FindVendor("velmora-staple")->list.FindIpp("upper-left-single-port")->ppd,
            "UpperLeftSinglePort");
  EXPECT_EQ(caps.FindVendor("velmora-staple")->list.Default()->ipp, "none");
  EXPECT_TRUE(caps.HasVendor("velmora-booklet-sheets"));
  EXPECT_TRUE(caps.outputBins.empty());
  EXPECT_EQ(caps.productType, 0);
  EXPECT_FALSE(caps.opsMode);
}

TEST(Capabilities, ProductionSampleHasOutputBinsAndCoilPunch) {
  const Capabilities caps = Read(kSamples + "velmora-features.ppd");
  EXPECT_EQ(Ipp(caps.outputBins),
            (std::vector<std::string>{"auto", "top", "stacker", "finisher", "booklet"}));
  EXPECT_EQ(caps.FindVendor("velmora-punch-holes")->list.FindIpp("coil-punch")->ppd, "CoilPunch");
  // Paper sources have their own keywords: the general conversion would turn MSI into msi, as the
  // keyword test at the end shows.
  EXPECT_EQ(caps.sources.FindIpp("by-pass-tray")->ppd, "MSI");
  // Fold is offered by the PPD but not carried by the job stream, so it is not offered here.
  EXPECT_FALSE(caps.HasVendor("velmora-fold"));
}

TEST(Capabilities, AccountSampleSetsTheShortestPasscode) {
  EXPECT_EQ(Read(kSamples + "velmora-account.ppd").minPasscodeDigits, 4);
}

// Gives a test a scratch folder for PPDs built from text, for cases the samples do not cover.
class WrittenPpd : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vqcapsXXXXXX";
    dir_ = ::mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Every call overwrites the same printer.ppd, so a test must read one PPD before it writes the
  // next. The temporary stream is closed before the path is returned, so the reader sees the whole
  // text.
  std::string Write(const std::string& text) {
    const std::string path = dir_ + "/printer.ppd";
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

// The general keywords of a PPD without any page size. A test that needs a usable printer appends
// its own sizes; alone, this text serves as the case refused for lacking them.
constexpr const char* kHeader =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n"
    "*Manufacturer: \"Velmora\"\n*Product: \"(T)\"\n*ModelName: \"T\"\n*ShortNickName: \"T\"\n"
    "*NickName: \"T\"\n*PSVersion: \"(3010.000) 0\"\n";

TEST_F(WrittenPpd, CorvidModelIsOpsModeWithItsOwnProductType) {
  // The wrapping in std::string is needed because two C strings cannot be joined with +. The PPD
  // defines one size, A4 at 595 by 842 points, and no duplex option, hence the false duplex below.
  const std::string ppd = std::string(kHeader) +
                          "*VQDeviceModel: \"Corvid\"\n*VQXPrintTypeSettings: \"Corvid00\"\n"
                          "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
                          "*PageSize A4: \"\"\n*CloseUI: *PageSize\n"
                          "*PaperDimension A4: \"595 842\"\n*ImageableArea A4: \"0 0 595 842\"\n";
  const Capabilities caps = Read(Write(ppd));
  EXPECT_TRUE(caps.opsMode);
  EXPECT_EQ(caps.productType, 4);
  EXPECT_FALSE(caps.duplex);
}

TEST_F(WrittenPpd, UnreadablePpdsAreRefusedWithTheReason) {
  std::string error;
  EXPECT_FALSE(ReadCapabilities(dir_ + "/missing.ppd", error));
  EXPECT_NE(error.find("missing.ppd"), std::string::npos);
  // Cleared between cases so that a reason left from the previous one cannot satisfy the next
  // check.
  error.clear();
  EXPECT_FALSE(ReadCapabilities(Write(kHeader), error));
  EXPECT_NE(error.find("no page size"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(ReadCapabilities(Write("not a PPD\n"), error));
  // Only some reason is required here, not a particular wording.
  EXPECT_FALSE(error.empty());
}

TEST(Capabilities, PpdNamesBecomeKeywords) {
  // A hyphen goes before a capital that follows a small letter or a digit, so 5Sheets is split
  // while 1st stays whole and the run of capitals in MSI is not broken. Dots and underscores
  // become hyphens, and the capital after the dot in Custom.A4_x adds no second one.
  const std::pair<const char*, const char*> cases[] = {
      {"UpperLeftSinglePort", "upper-left-single-port"},
      {"1stTray", "1st-tray"},
      {"5Sheets", "5-sheets"},
      {"2Holes", "2-holes"},
      {"MSI", "msi"},
      {"EndOfSet", "end-of-set"},
      {"Custom.A4_x", "custom-a4-x"},
      {"iso_a4", "iso-a4"},
      {"None", "none"},
  };
  for (const auto& [ppd, keyword] : cases) EXPECT_EQ(KeywordFromPpdName(ppd), keyword) << ppd;
}

}  // namespace
}  // namespace printerapp
