// xppd-cache: writes the extended-constraint cache file for a PPD, to be installed beside it and
// named by the PPD's VQXCDFSetting attribute.
//
//   xppd-cache [--section NAME=KEY,KEY,...]... PPD OUTPUT
//
// Without --section the file holds the sections PrintFeaturePDETiger and PrintFeaturePDEPanther
// for the key list of the PPD's features product mode (VQXFeaturesSettings).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pde/AtomicFile.h"
#include "pde/CQuickXPPD.h"
#include "pde/PPDQueries.h"
#include "pde/ProductModes.h"

namespace {

constexpr const char* kUsage =
    "usage: xppd-cache [--section NAME=KEY,KEY,...]... PPD OUTPUT\n"
    "Writes the extended-constraint cache file for PPD to OUTPUT. Without --section, the\n"
    "sections PrintFeaturePDETiger and PrintFeaturePDEPanther hold the constraints of the\n"
    "options of the PPD's features product mode (VQXFeaturesSettings).\n";

// Owns its strings, because the descriptors built in main only point into a Section.
struct Section {
  std::string name;
  std::vector<std::string> keys;
};

// Lets unique_ptr close the PPD on every return path of main; unique_ptr never calls it for a null
// pointer.
struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// Returns the exit status 1, so main can report and leave with a single `return Fail(...)`.
int Fail(const std::string& message) {
  std::fprintf(stderr, "xppd-cache: %s\n", message.c_str());
  return 1;
}

// Splits at the first '=' only, so "A=B=C" gives the name "A" and the single key "B=C". On failure
// it returns false with error set, and section may already be partly filled.
bool ParseSection(const std::string& text, Section& section, std::string& error) {
  const auto eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "--section needs NAME=KEY,KEY,...: '" + text + "'";
    return false;
  }
  section.name = text.substr(0, eq);
  if (section.name.find_first_of("\r\n@") != std::string::npos) {
    error = "section name may not hold a line break or '@': '" + section.name + "'";
    return false;
  }
  std::stringstream keys(text.substr(eq + 1));
  for (std::string key; std::getline(keys, key, ',');) {
    // Empty items are dropped: "A=x,,y" gives the keys x and y, while "A=" or "A=,," leaves none
    // and is rejected below.
    if (!key.empty()) section.keys.push_back(key);
  }
  if (section.keys.empty()) {
    error = "--section " + section.name + " lists no option keywords";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Section> sections;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test for the
    // "--section=" form.
    if (arg == "--section" || arg.rfind("--section=", 0) == 0) {
      std::string value;
      if (arg == "--section") {
        if (i + 1 >= argc) return Fail("--section needs a value");
        // Takes the next argument whatever it looks like and advances i, so the loop does not
        // parse it again.
        value = argv[++i];
      } else {
        value = arg.substr(std::strlen("--section="));
      }
      Section section;
      std::string error;
      if (!ParseSection(value, section, error)) return Fail(error);
      sections.push_back(std::move(section));
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      std::fputs(kUsage, stderr);
      return Fail("unknown option '" + arg + "'");
    } else {
      positional.push_back(arg);
    }
  }
  // Checked after the whole loop, so options may stand before, between or after the two paths.
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string& ppdPath = positional[0];
  const std::filesystem::path output = positional[1];
  // One descriptor is kept back for the empty one that ends the list.
  if (sections.size() > vqpde::kXPPDMaxDescriptors - 1) {
    return Fail("at most " + std::to_string(vqpde::kXPPDMaxDescriptors - 1) + " sections");
  }

  std::unique_ptr<ppd_file_t, PPDCloser> ppd(ppdOpenFile(ppdPath.c_str()));
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    std::string reason =
        status == PPD_FILE_OPEN_ERROR ? std::strerror(errno) : ppdErrorString(status);
    if (status != PPD_FILE_OPEN_ERROR) reason += " on line " + std::to_string(line);
    return Fail("cannot read PPD '" + ppdPath + "': " + reason);
  }

  if (sections.empty()) {
    const ppd_attr_t* mode =
        vqpde::ppdFindAttr_ALT(ppd.get(), vqpde::kFeaturesSettingsAttribute, nullptr);
    // The attribute may be absent or present without a value; both must be caught before value is
    // used as a string below.
    if (mode == nullptr || mode->value == nullptr) {
      return Fail("PPD '" + ppdPath + "' names no features product mode (" +
                  vqpde::kFeaturesSettingsAttribute + "); give the sections with --section");
    }
    const auto keys = vqpde::KeyListForProductMode(mode->value);
    if (!keys) {
      return Fail("PPD '" + ppdPath + "' names the product mode '" + mode->value +
                  "', which has no key list; give the sections with --section");
    }
    const std::vector<std::string> list(keys->begin(), keys->end());
    // Both default sections get their own copy of the same key list.
    sections.push_back({vqpde::strPrintFeaturePDETiger, list});
    sections.push_back({vqpde::strPrintFeaturePDEPanther, list});
  }

  std::vector<vqpde::x_PDEConstr> descriptors;
  // Descriptors borrow the name and key pointers, so sections must not be changed or destroyed
  // from here until the writer is done. Adding a section later could reallocate the vector and
  // leave them dangling.
  for (const auto& section : sections) descriptors.push_back({section.name.c_str(), &section.keys});
  descriptors.push_back({});

  vqpde::XConstraintTable table(vqpde::kXConstraintBucketHint);
  vqpde::CQuickXPPD writer(ppd.get(), &table, descriptors.data(), ppdPath);
  std::ostringstream text;
  // Formats into memory first, so OUTPUT is still untouched while the text is being built. The
  // skipped count is read only after this step.
  text << writer;
  // Skipped entries only cause a warning: the file is still written and the exit status stays 0.
  if (writer.SkippedEntries() > 0) {
    std::fprintf(stderr,
                 "xppd-cache: warning: %zu constraint entries skipped: their keys hold '@' or a "
                 "line break, which the file format cannot store\n",
                 writer.SkippedEntries());
  }

  std::string error;
  // Installed beside the PPD and read by every user's dialog.
  if (!vqpde::ReplaceFileAtomically(output, text.str(), 0644, &error)) return Fail(error);
  return 0;
}
