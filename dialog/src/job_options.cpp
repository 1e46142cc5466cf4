#include "vq/dialog/job_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>

#include "vq/joboptions.h"

namespace vq::dialog {

namespace {

// A marked custom paper as the scheduler and the filter take it: "Custom.<w>x<h>" in points (the
// unit CUPS assumes without a suffix), from the size libcups keeps for the last "Custom.…"
// marked. Empty when the marked paper is not custom or its size is unknown.
std::string MarkedCustomPaper(const PpdModel& ppd) {
  if (ppd.Marked("PageSize") != "Custom") return "";
  const ppd_size_t* size = ppdPageSize(ppd.ppd(), "Custom");
  if (!size || !(size->width > 0) || !(size->length > 0)) return "";
  // The shortest text that reads back as the float libcups holds ("595.2756", not 17 digits),
  // never with an exponent, which the custom size syntax does not take.
  auto points = [](float value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(text, end) : std::string();
  };
  const std::string width = points(size->width), length = points(size->length);
  if (width.empty() || length.empty()) return "";
  return "Custom." + width + "x" + length;
}

}  // namespace

bool IsRememberedKey(std::string_view key) { return key.ends_with("Reference"); }

const std::vector<std::string>& CredentialKeys() {
  static const std::vector<std::string> keys = vq::joboptions::SecretJobKeys();
  return keys;
}

bool IsCredentialKey(std::string_view key) {
  const auto& keys = CredentialKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string JobPrivateValuesLine() {
  // cupsd's own "default" set, spelled out: the directive takes either that word or a list.
  std::string line =
      "JobPrivateValues job-name job-originating-host-name job-originating-user-name phone";
  for (const auto& key : CredentialKeys()) line += " " + key;
  return line;
}

namespace {

// The CUPS name of each layout option, then the PPD options that stand for it.
const std::vector<std::string>& LayoutNames(LayoutOption option) {
  static const std::vector<std::string> names[] = {
      {"number-up", "NumberUp"},
      {"outputorder", "OutputOrder"},
      {"page-set", "PageSet"},
      {"fit-to-page", "FitToPage"},
  };
  return names[static_cast<int>(option)];
}

bool IsTrue(std::string_view value) {
  return value == "true" || value == "True" || value == "yes" || value == "on" || value == "1";
}

}  // namespace

bool PpdClaims(const PpdModel* ppd, LayoutOption option) {
  if (!ppd) return false;
  for (const auto& name : LayoutNames(option))
    if (ppd->HasOption(name)) return true;
  return false;
}

void ReadStandardSettings(const OptionList& options, StandardSettings& standard) {
  for (const auto& [name, value] : options) {
    if (name == "copies") {
      const int copies = std::atoi(value.c_str());
      if (copies >= 1 && copies <= kMaxCopies) standard.copies = copies;
    } else if (name == "collate" || name == "Collate") {
      standard.collate = value == "true" || value == "True";
    } else if (name == "page-ranges" && IsValidPageRanges(value)) {
      standard.pageRanges = value;
    } else if (name == "orientation-requested") {
      standard.orientation = value == "4"   ? Orientation::kLandscape
                             : value == "3" ? Orientation::kPortrait
                                            : Orientation::kAutomatic;
    } else if (name == "landscape") {
      standard.orientation = Orientation::kLandscape;
    } else if (name == "number-up") {
      const int up = std::atoi(value.c_str());
      if (std::ranges::find(kNumberUpChoices, up) != std::end(kNumberUpChoices))
        standard.numberUp = up;
    } else if (name == "outputorder") {
      standard.reverseOrder = value == "reverse";
    } else if (name == "page-set") {
      standard.pageSet = value == "odd"    ? PageSet::kOdd
                         : value == "even" ? PageSet::kEven
                                           : PageSet::kAll;
    } else if (name == "fit-to-page") {
      standard.fitToPage = IsTrue(value);
    }
  }
}

bool IsValidPageRanges(std::string_view ranges) {
  if (ranges.empty()) return false;
  long last = 0;
  std::size_t at = 0;
  auto number = [&](long& value) {
    const auto* begin = ranges.data() + at;
    const auto [end, ec] = std::from_chars(begin, ranges.data() + ranges.size(), value);
    if (ec != std::errc() || end == begin || value < 1) return false;
    at += static_cast<std::size_t>(end - begin);
    return true;
  };
  while (at < ranges.size()) {
    long first = 0;
    if (!number(first) || first <= last) return false;
    last = first;
    if (at < ranges.size() && ranges[at] == '-') {
      ++at;
      if (at == ranges.size()) return true;  // "8-": to the end
      long to = 0;
      if (!number(to) || to < first) return false;
      last = to;
    }
    if (at == ranges.size()) return true;
    if (ranges[at] != ',' || at + 1 == ranges.size()) return false;
    ++at;
  }
  return false;
}

OptionList BuildJobOptions(const OptionList& base, const PpdModel* ppd,
                           const StandardSettings& standard, const host::PrintSettings& settings) {
  std::map<std::string, std::string> options;
  for (const auto& [name, value] : base) options[name] = value;

  if (ppd) {
    // These IPP names were folded into the PPD's marks (cupsMarkOptions); the marks say it now.
    for (const char* folded : {"media", "sides", "output-bin", "print-quality", "InputSlot"})
      options.erase(folded);
    ppd_file_t* file = ppd->ppd();
    for (int g = 0; g < file->num_groups; ++g) {
      const ppd_group_t& group = file->groups[g];
      if (std::string_view(group.name) == "InstallableOptions") continue;
      auto add = [&](const ppd_group_t& grp, auto& self) -> void {
        for (int o = 0; o < grp.num_options; ++o) {
          const std::string keyword = grp.options[o].keyword;
          if (keyword == "PageRegion") continue;
          const std::string marked = ppd->Marked(keyword);
          if (!marked.empty()) options[keyword] = marked;
        }
        for (int s = 0; s < grp.num_subgroups; ++s) self(grp.subgroups[s], self);
      };
      add(group, add);
    }
    // The marks say only "Custom" for a custom paper: without its size the job would print on
    // the printer's default paper.
    if (const std::string custom = MarkedCustomPaper(*ppd); !custom.empty())
      options["PageSize"] = options["media"] = custom;
    else if (const std::string size = ppd->Marked("PageSize"); !size.empty())
      options["media"] = size;
    // The filter takes CUPS' sides before the Duplex option: both must say the same.
    if (const std::string duplex = ppd->Marked("Duplex"); !duplex.empty()) {
      if (duplex == "DuplexNoTumble")
        options["sides"] = "two-sided-long-edge";
      else if (duplex == "DuplexTumble")
        options["sides"] = "two-sided-short-edge";
      else
        options["sides"] = "one-sided";
    }
  }

  options["copies"] = std::to_string(standard.copies);
  if (ppd && ppd->HasOption("Collate")) {
    options["Collate"] = standard.collate ? "True" : "False";
    options.erase("collate");
  } else {
    options["collate"] = standard.collate ? "true" : "false";
  }
  if (!standard.pageRanges.empty())
    options["page-ranges"] = standard.pageRanges;
  else
    options.erase("page-ranges");
  switch (standard.orientation) {
    case Orientation::kAutomatic:
      options.erase("orientation-requested");
      options.erase("landscape");
      break;
    case Orientation::kPortrait:
      options["orientation-requested"] = "3";
      break;
    case Orientation::kLandscape:
      options["orientation-requested"] = "4";
      break;
  }

  // A layout option the PPD has is sent as its marked choice above; the others go as CUPS
  // options, and only when they differ from the printer's own way.
  auto layout = [&](LayoutOption option, bool set, const std::string& value) {
    if (PpdClaims(ppd, option)) return;
    const std::string& name = LayoutNames(option).front();
    if (set)
      options[name] = value;
    else
      options.erase(name);
  };
  layout(LayoutOption::kNumberUp, standard.numberUp != 1, std::to_string(standard.numberUp));
  // A saved "outputorder=normal" stays: it turns round a printer that reverses by default.
  if (const auto order = options.find("outputorder");
      standard.reverseOrder || (order != options.end() && order->second == "reverse"))
    layout(LayoutOption::kOutputOrder, standard.reverseOrder, "reverse");
  layout(LayoutOption::kPageSet, standard.pageSet != PageSet::kAll,
         standard.pageSet == PageSet::kOdd ? "odd" : "even");
  layout(LayoutOption::kFitToPage, standard.fitToPage, "true");

  for (const auto& key : settings.Keys()) options[key] = *settings.GetValue(key);

  OptionList list;
  for (auto& [name, value] : options)
    if (!IsRememberedKey(name)) list.emplace_back(name, std::move(value));
  return list;
}

}  // namespace vq::dialog
