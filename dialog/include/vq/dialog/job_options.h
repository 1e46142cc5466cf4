// Turning the dialog's state into the CUPS options of a job: the destination's saved options and
// the command line's, the marked PPD choices, the standard settings and the panels' print
// settings. Remembered-value keys ("...Reference") never leave the dialog.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vq/dialog/ppd_model.h"
#include "vq/host/print_settings.h"

namespace vq::dialog {

using OptionList = std::vector<std::pair<std::string, std::string>>;

enum class Orientation { kAutomatic, kPortrait, kLandscape };
enum class PageSet { kAll, kOdd, kEven };

// The CUPS page-layout options the General tab offers (number-up, outputorder, page-set,
// fit-to-page) unless the PPD has an option of its own for them.
enum class LayoutOption { kNumberUp, kOutputOrder, kPageSet, kFitToPage };
inline constexpr int kNumberUpChoices[] = {1, 2, 4, 6, 9, 16};

// What the standard tab sets that is not a PPD option.
struct StandardSettings {
  int copies = 1;
  bool collate = true;
  std::string pageRanges;  // empty: every page
  Orientation orientation = Orientation::kAutomatic;
  int numberUp = 1;           // pages on each sheet, one of kNumberUpChoices
  bool reverseOrder = false;  // the last page first
  PageSet pageSet = PageSet::kAll;
  bool fitToPage = false;  // each page scaled to the paper
};

inline constexpr int kMaxCopies = 9999;

// A key whose value is remembered for the next job and must never reach a job.
bool IsRememberedKey(std::string_view key);

// The job options that carry a credential: the secure-print and mailbox passcodes and the six
// encrypted job-authentication passwords. Presets leave them out unless the user asks, and the
// scheduler must keep them private (JobPrivateValues).
const std::vector<std::string>& CredentialKeys();
bool IsCredentialKey(std::string_view key);

// The cupsd.conf line that keeps the credential options, and the scheduler's own private values,
// from other users: "JobPrivateValues job-name ... <credential keys>".
std::string JobPrivateValuesLine();

// Whether the PPD has its own option for `option` ("OutputOrder" for outputorder, ...): then
// "Other options" shows it and the job carries the PPD's choice. `ppd` may be null.
bool PpdClaims(const PpdModel* ppd, LayoutOption option);

// Reads the standard settings a destination's saved options or the command line carry.
void ReadStandardSettings(const OptionList& options, StandardSettings& standard);

// "1-3,5,8-" as CUPS' page-ranges takes it: numbers from 1, ascending ranges, commas between.
bool IsValidPageRanges(std::string_view ranges);

// The job's options, each name once; later sources win: `base` (destination and command line),
// then the marked PPD choices, the standard settings, and the print settings. `ppd` may be null.
// A marked custom paper goes as PageSize and media "Custom.<w>x<h>" in points, whatever unit it
// was asked in.
OptionList BuildJobOptions(const OptionList& base, const PpdModel* ppd,
                           const StandardSettings& standard, const host::PrintSettings& settings);

}  // namespace vq::dialog
