// What one printer model can do, read once from its PPD with libcups: the media sizes, sources,
// types and output bins under their IPP names, sides, colour and quality, and the finishing
// options that the job stream carries. Each IPP value keeps the PPD choice it stands for, so a
// job's attributes can be turned back into the option names the filter reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace printerapp {

// One IPP keyword and the PPD choice it stands for.
struct Choice {
  std::string ipp;
  std::string ppd;
};

// A list of choices of one PPD option and the index of its default.
struct ChoiceList {
  std::string ppdOption;  // the PPD's option keyword ("InputSlot")
  std::vector<Choice> choices;
  std::size_t defaultIndex = 0;

  bool empty() const { return choices.empty(); }
  const Choice* FindIpp(std::string_view ipp) const;
  const Choice* FindPpd(std::string_view ppd) const;
  const Choice* Default() const { return empty() ? nullptr : &choices[defaultIndex]; }
};

struct MediaSize {
  std::string pwg;  // "iso_a4_210x297mm"
  std::string ppd;  // "A4"
  int width = 0;    // hundredths of a millimetre
  int length = 0;
  int left = 0, right = 0, bottom = 0, top = 0;  // margins, hundredths of a millimetre
};

// A PPD option offered as a vendor job attribute ("velmora-staple" for VQStaple).
struct VendorOption {
  std::string attribute;
  ChoiceList list;
};

struct Capabilities {
  std::string ppdPath;
  std::string makeAndModel;  // the PPD's NickName
  std::string manufacturer;
  std::string modelName;
  int pagesPerMinute = 1;
  bool colorDevice = false;
  // OPS mode (VQDeviceModel "Corvid"): the Print Type panel stores the passcode encrypted.
  bool opsMode = false;
  // Fewest digits a secure-print passcode must have (VQMinDigitPasscode, or VQPTPasswdLimit in
  // OPS mode); 0 when the PPD sets none.
  int minPasscodeDigits = 0;
  // The Print Type panel's product type from VQXPrintTypeSettings (0 to 4), which sets the
  // printer's document-name limits; -1 when the PPD names no print-type settings.
  int productType = -1;

  std::vector<MediaSize> media;
  std::size_t defaultMedia = 0;
  ChoiceList sources;     // InputSlot
  ChoiceList types;       // MediaType
  ChoiceList outputBins;  // OutputBin
  bool duplex = false;    // Duplex offers DuplexNoTumble and DuplexTumble
  std::string defaultSides = "one-sided";
  ChoiceList colorModes;  // VQColorMode: "color" and "monochrome"
  ChoiceList qualities;   // VQOutputMode: "draft", "normal", "high"
  std::vector<VendorOption> vendor;

  const MediaSize* FindMedia(std::string_view pwg) const;
  const VendorOption* FindVendor(std::string_view attribute) const;
  bool HasVendor(std::string_view attribute) const { return FindVendor(attribute) != nullptr; }
};

// Reads the PPD; nullopt with `error` set when libcups cannot open it or it offers no page size.
std::optional<Capabilities> ReadCapabilities(const std::string& ppdPath, std::string& error);

// A PPD choice name as an IPP keyword: "UpperLeftSinglePort" -> "upper-left-single-port".
std::string KeywordFromPpdName(std::string_view name);

}  // namespace printerapp
