// The printer's options as the dialog shows them: the PPD opened with libcups, its groups,
// options and choices, the marked choices and the constraints the marks break.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vq/dialog/cups_handles.h"

namespace vq::dialog {

struct PpdChoiceInfo {
  std::string keyword;
  std::string text;
};

struct PpdOptionInfo {
  std::string keyword;
  std::string text;
  bool boolean = false;  // a Boolean option (check box); else pick-one or pick-many
  std::vector<PpdChoiceInfo> choices;
};

struct PpdGroupInfo {
  std::string text;  // "Group" or "Group / Subgroup"
  std::vector<PpdOptionInfo> options;
};

// Two marked choices that the PPD forbids together.
struct Conflict {
  std::string option1, choice1, option2, choice2;
  friend bool operator==(const Conflict&, const Conflict&) = default;
};

class PpdModel {
 public:
  // Opens the PPD and marks its defaults; null with `error` set when the file is not a PPD.
  static std::unique_ptr<PpdModel> Open(const std::string& path, std::string& error);

  ppd_file_t* ppd() const { return ppd_.get(); }

  // Every UI option, grouped as the PPD groups them, subgroups flattened after their group.
  std::vector<PpdGroupInfo> Groups() const;
  bool HasOption(const std::string& option) const;
  // The marked choice, or "" when the option is missing or nothing is marked.
  std::string Marked(const std::string& option) const;
  std::string OptionText(const std::string& option) const;
  std::string ChoiceText(const std::string& option, const std::string& choice) const;

  // Marks an existing choice (or "Custom.…" of an option with custom values); false when the
  // option or choice does not exist.
  bool Mark(const std::string& option, const std::string& choice);
  // Marks what a list of job options asks for, as lp would (PageSize, media, sides, ...).
  void MarkOptions(const std::vector<std::pair<std::string, std::string>>& options);

  // The constraints broken by the current marks, each once.
  std::vector<Conflict> Conflicts() const;
  // The broken constraints that involve `option`.
  std::vector<Conflict> ConflictsOf(const std::string& option) const;
  // "Two-Sided: Off conflicts with Booklet: Left", in the PPD's own texts.
  std::string Describe(const Conflict& conflict) const;

 private:
  explicit PpdModel(PpdHandle ppd) : ppd_(std::move(ppd)) {}
  PpdHandle ppd_;
};

}  // namespace vq::dialog
