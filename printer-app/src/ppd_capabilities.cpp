/*
 * Opens a PPD through libcups and turns its options, page sizes and attributes into plain C++ data
 * that pairs IPP keywords with PPD choice names. ReadCapabilities drives the work: each option
 * passes through ReadChoices, which names its choices by table lookup or, failing that, by
 * KeywordFromPpdName. Text is copied into strings, so the result outlives the PPD handle, which
 * closes on every return. The Find methods then search those lists in both directions, and hand
 * out pointers that last only as long as the vectors stay unchanged.
 */
#include "ppd_capabilities.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace printerapp {
namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdPtr = std::unique_ptr<ppd_file_t, PpdCloser>;

// PPD options that the job stream carries and that IPP has no attribute for.
constexpr std::pair<const char*, const char*> kVendorOptions[] = {
    {"velmora-staple", "VQStaple"},
    {"velmora-punch", "VQPunch"},
    {"velmora-punch-holes", "VQNumPunchHoles"},
    {"velmora-booklet", "VQSignature"},
    {"velmora-booklet-sheets", "VQSigVol"},
    {"velmora-offset", "Jog"},
    {"velmora-front-cover", "VQIntCoverSheet"},
    {"velmora-back-cover", "VQIntBackCoverSheet"},
};

// Registered IPP names for the PPD choices our PPDs use; others become keywords of their own.
constexpr std::pair<const char*, const char*> kSourceNames[] = {
    {"Auto", "auto"},        {"1stTray", "tray-1"}, {"2ndTray", "tray-2"},
    {"3rdTray", "tray-3"},   {"4thTray", "tray-4"}, {"BypassTray", "by-pass-tray"},
    {"MSI", "by-pass-tray"},
};
constexpr std::pair<const char*, const char*> kTypeNames[] = {
    {"Default", "auto"},
    {"Stationary", "stationery"},
    {"RecyclePaper", "stationery-recycled"},
    {"ThickPaper", "cardstock"},
    {"TabbedPaper", "tab-stock"},
    {"CoatingGlossy", "stationery-coated"},
    {"Transparency", "transparency"},
};
constexpr std::pair<const char*, const char*> kBinNames[] = {
    {"Default", "auto"},
    {"Upper", "top"},
    {"Shift", "stacker"},
};
// FillDriverData compares these IPP keywords literally: were "monochrome" renamed here, a colour
// printer whose PPD defaults to Black would start in colour.
constexpr std::pair<const char*, const char*> kColorNames[] = {
    {"Color", "color"},
    {"Black", "monochrome"},
};
constexpr std::pair<const char*, const char*> kQualityNames[] = {
    {"HighSpeed", "draft"},
    {"Standard", "normal"},
    {"HighQuality", "high"},
};

template <std::size_t N>
std::string IppName(const std::pair<const char*, const char*> (&table)[N], std::string_view ppd) {
  for (const auto& [from, to] : table)
    if (ppd == from) return to;
  return KeywordFromPpdName(ppd);
}

// The option's choices under IPP names (the first PPD choice wins when two share a name), with
// the PPD's default; an absent option gives an empty list.
template <std::size_t N>
ChoiceList ReadChoices(ppd_file_t* ppd, const char* keyword,
                       const std::pair<const char*, const char*> (&table)[N]) {
  ChoiceList list;
  list.ppdOption = keyword;
  ppd_option_t* option = ppdFindOption(ppd, keyword);
  if (!option) return list;
  for (int i = 0; i < option->num_choices; ++i) {
    const ppd_choice_t& c = option->choices[i];
    std::string ipp = IppName(table, c.choice);
    // BypassTray and MSI both map to "by-pass-tray", for example; keeping one entry per keyword
    // means FindIpp has a single answer for each.
    if (list.FindIpp(ipp)) continue;
    // The index is taken before the push, so the current size is the position this choice is about
    // to get: 2 when two choices are already kept. If no kept choice matches the PPD's default,
    // index 0 stands.
    if (std::string_view(c.choice) == option->defchoice) list.defaultIndex = list.choices.size();
    list.choices.push_back({std::move(ipp), c.choice});
  }
  return list;
}

ChoiceList ReadChoices(ppd_file_t* ppd, const char* keyword) {
  // C++ allows no array of length zero, so an option without registered names still needs a table
  // of one pair.
  static constexpr std::pair<const char*, const char*> kNone[] = {{"", ""}};
  return ReadChoices(ppd, keyword, kNone);
}

// A point is 1/72 inch and an inch is 2540 hundredths of a millimetre, so Letter's 612 points
// become 21590. Rounding keeps a float slightly under a whole value from losing a unit.
int PointsToHundredthsMM(float points) {
  return static_cast<int>(std::lround(points * 2540.0 / 72.0));
}

// Finds the attribute by name whatever its option keyword; a missing attribute and one without a
// value both come back as an empty string.
std::string Attribute(ppd_file_t* ppd, const char* name) {
  ppd_attr_t* attr = ppdFindAttr(ppd, name, nullptr);
  return attr && attr->value ? attr->value : "";
}

}  // namespace

const Choice* ChoiceList::FindIpp(std::string_view ipp) const {
  for (const auto& c : choices)
    if (c.ipp == ipp) return &c;
  return nullptr;
}

const Choice* ChoiceList::FindPpd(std::string_view ppd) const {
  for (const auto& c : choices)
    if (c.ppd == ppd) return &c;
  return nullptr;
}

const MediaSize* Capabilities::FindMedia(std::string_view pwg) const {
  for (const auto& m : media)
    if (m.pwg == pwg) return &m;
  return nullptr;
}

const VendorOption* Capabilities::FindVendor(std::string_view attribute) const {
  for (const auto& v : vendor)
    if (v.attribute == attribute) return &v;
  return nullptr;
}

std::string KeywordFromPpdName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The cctype functions are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const unsigned char prev = i ? static_cast<unsigned char>(name[i - 1]) : 0;
    // A capital after a small letter or a digit starts a word: "UpperLeft", "5Sheets"; "A4"
    // stays whole.
    const bool wordStart = i > 0 && std::isupper(c) && (std::islower(prev) || std::isdigit(prev));
    // There is always a last character to look at here: wordStart requires the previous character
    // to be a letter or digit, and that one was appended.
    if (wordStart && out.back() != '-') out += '-';
    // A run of other characters becomes one hyphen, and none is written at the start: "2
    // Hole__Punch" gives "2-hole-punch".
    if (std::isalnum(c))
      out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::optional<Capabilities> ReadCapabilities(const std::string& ppdPath, std::string& error) {
  PpdPtr ppd(ppdOpenFile(ppdPath.c_str()));
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    error = ppdPath + ": " + ppdErrorString(status) + " on line " + std::to_string(line);
    return std::nullopt;
  }
  ppdMarkDefaults(ppd.get());

  Capabilities caps;
  caps.ppdPath = ppdPath;
  caps.makeAndModel = ppd->nickname ? ppd->nickname : "";
  caps.manufacturer = ppd->manufacturer ? ppd->manufacturer : "";
  // The two names stand in for each other, and the order matters: modelName borrows the nickname
  // first, then an empty makeAndModel borrows modelName. Both stay empty only when the PPD gives
  // neither.
  caps.modelName = ppd->modelname ? ppd->modelname : caps.makeAndModel;
  if (caps.makeAndModel.empty()) caps.makeAndModel = caps.modelName;
  caps.colorDevice = ppd->color_device != 0;
  // atoi yields 0 for missing or non-numeric text, which the lower bound turns into 1.
  caps.pagesPerMinute = std::max(1, std::atoi(Attribute(ppd.get(), "Throughput").c_str()));
  caps.opsMode = Attribute(ppd.get(), "VQDeviceModel") == "Corvid";
  // The option to read depends on opsMode, so that must be set first.
  if (ppd_option_t* limit =
          ppdFindOption(ppd.get(), caps.opsMode ? "VQPTPasswdLimit" : "VQMinDigitPasscode")) {
    // The digits of the default choice, as the Print Type panel reads them ("4Digits" is 4).
    std::string digits;
    for (const char* p = limit->defchoice; *p; ++p)
      if (std::isdigit(static_cast<unsigned char>(*p))) digits += *p;
    // One or two digits are accepted, so "12Digits" gives 12; a default with no digits, or with
    // three or more, leaves the minimum at 0.
    if (!digits.empty() && digits.size() < 3) caps.minPasscodeDigits = std::atoi(digits.c_str());
  }

  if (const std::string settings = Attribute(ppd.get(), "VQXPrintTypeSettings");
      !settings.empty()) {
    static constexpr const char* kProducts[] = {"Default00", "Default01", "Default02", "Default03",
                                                "Corvid00"};
    // Only the text before the first hyphen counts, or all of it when there is none: "Default02-x"
    // selects index 2.
    const std::string part0 = settings.substr(0, settings.find('-'));
    caps.productType = 0;  // a name the panel does not know leaves it at 0
    for (int i = 0; i < 5; ++i)
      if (part0 == kProducts[i]) caps.productType = i;
  }

  ppd_option_t* pageSize = ppdFindOption(ppd.get(), "PageSize");
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    MediaSize m;
    m.ppd = size.name;
    m.width = PointsToHundredthsMM(size.width);
    m.length = PointsToHundredthsMM(size.length);
    m.left = PointsToHundredthsMM(size.left);
    m.bottom = PointsToHundredthsMM(size.bottom);
    // libcups gives the right and top limits as positions measured from the lower left corner,
    // while MediaSize holds distances from the edges. On Letter, a right limit of 594 leaves 612 -
    // 594 = 18 points, or 635.
    m.right = PointsToHundredthsMM(size.width - size.right);
    m.top = PointsToHundredthsMM(size.length - size.top);
    // The PPD name is tried first and the dimensions second; a size with no PWG name either way is
    // dropped below, since jobs and the driver data refer to media by that name.
    if (pwg_media_t* pwg = pwgMediaForPPD(size.name))
      m.pwg = pwg->pwg;
    else if (pwg_media_t* bySize = pwgMediaForSize(m.width, m.length))
      m.pwg = bySize->pwg;
    if (m.pwg.empty() || caps.FindMedia(m.pwg)) continue;
    if (pageSize && m.ppd == pageSize->defchoice) caps.defaultMedia = caps.media.size();
    caps.media.push_back(std::move(m));
  }
  // FillDriverData indexes the default size without checking, so an empty list must not leave
  // here.
  if (caps.media.empty()) {
    error = ppdPath + ": the PPD offers no page size";
    return std::nullopt;
  }

  caps.sources = ReadChoices(ppd.get(), "InputSlot", kSourceNames);
  caps.types = ReadChoices(ppd.get(), "MediaType", kTypeNames);
  caps.outputBins = ReadChoices(ppd.get(), "OutputBin", kBinNames);
  caps.colorModes = ReadChoices(ppd.get(), "VQColorMode", kColorNames);
  caps.qualities = ReadChoices(ppd.get(), "VQOutputMode", kQualityNames);
  if (ppd_option_t* duplex = ppdFindOption(ppd.get(), "Duplex")) {
    // Both bindings are required: a PPD offering just one counts as one-sided, and its duplex
    // default is then ignored.
    caps.duplex = ppdFindChoice(duplex, "DuplexNoTumble") && ppdFindChoice(duplex, "DuplexTumble");
    const std::string_view def = duplex->defchoice;
    if (caps.duplex && def == "DuplexNoTumble") caps.defaultSides = "two-sided-long-edge";
    if (caps.duplex && def == "DuplexTumble") caps.defaultSides = "two-sided-short-edge";
  }
  for (const auto& [attribute, keyword] : kVendorOptions) {
    ChoiceList list = ReadChoices(ppd.get(), keyword);
    // MakeDriverAttributes dereferences each vendor list's Default(), which is null for an empty
    // list, so options the PPD lacks must stay out.
    if (!list.empty()) caps.vendor.push_back({attribute, std::move(list)});
  }
  return caps;
}

}  // namespace printerapp
