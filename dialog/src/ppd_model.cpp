/*
 * Wraps a PPD file opened through libcups and answers questions about its options, their texts and
 * the choices marked in it. Open marks the defaults first; Mark and MarkOptions then change the
 * marks inside the libcups structure, and Marked and Conflicts read them from there on each call,
 * so nothing needs refreshing after a change. Groups copies the option tree into plain structures
 * that do not depend on the marks. Lookups of a text fall back to the keyword when the PPD gives
 * none.
 */
#include "vq/dialog/ppd_model.h"

#include <cerrno>
#include <cstring>

namespace vq::dialog {
namespace {

const char* TextOr(const char* text, const char* keyword) { return text && *text ? text : keyword; }

// Walks the group depth first and flattens its subgroups into out, each named after its parents: a
// subgroup Trays inside a group Finishing becomes "Finishing / Trays".
void AddGroup(const ppd_group_t& group, const std::string& prefix, std::vector<PpdGroupInfo>& out) {
  PpdGroupInfo info;
  info.text = prefix.empty() ? TextOr(group.text, group.name)
                             : prefix + " / " + TextOr(group.text, group.name);
  for (int o = 0; o < group.num_options; ++o) {
    const ppd_option_t& opt = group.options[o];
    // PageRegion follows PageSize; it is never a choice of its own.
    if (std::strcmp(opt.keyword, "PageRegion") == 0) continue;
    PpdOptionInfo option;
    option.keyword = opt.keyword;
    option.text = TextOr(opt.text, opt.keyword);
    option.boolean = opt.ui == PPD_UI_BOOLEAN;
    for (int c = 0; c < opt.num_choices; ++c)
      option.choices.push_back(
          {opt.choices[c].choice, TextOr(opt.choices[c].text, opt.choices[c].choice)});
    info.options.push_back(std::move(option));
  }
  // Copied before the move below takes it out of info, as the subgroups still need it for their
  // prefix. A group left without options is dropped, yet its name still shows in theirs.
  const std::string text = info.text;
  if (!info.options.empty()) out.push_back(std::move(info));
  for (int s = 0; s < group.num_subgroups; ++s) AddGroup(group.subgroups[s], text, out);
}

// A constraint without a choice names any choice but the option's "off" ones.
bool ConstraintHolds(ppd_file_t* ppd, const char* option, const char* choice) {
  // An option with nothing marked cannot take part in a conflict.
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, option);
  if (!marked) return false;
  if (choice && *choice) return std::strcmp(marked->choice, choice) == 0;
  return std::strcmp(marked->choice, "None") != 0 && std::strcmp(marked->choice, "False") != 0 &&
         std::strcmp(marked->choice, "Off") != 0;
}

}  // namespace

std::unique_ptr<PpdModel> PpdModel::Open(const std::string& path, std::string& error) {
  // Cleared so that an older error is not given as the reason for this one; if the open fails
  // without setting errno, ENOENT stands in.
  errno = 0;
  PpdHandle ppd(ppdOpenFile(path.c_str()));
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    if (status == PPD_FILE_OPEN_ERROR)
      error = path + ": " + std::strerror(errno ? errno : ENOENT);
    else
      error = path + ": not a PPD file (" + ppdErrorString(status) + " on line " +
              std::to_string(line) + ")";
    return nullptr;
  }
  ppdMarkDefaults(ppd.get());
  return std::unique_ptr<PpdModel>(new PpdModel(std::move(ppd)));
}

std::vector<PpdGroupInfo> PpdModel::Groups() const {
  std::vector<PpdGroupInfo> groups;
  for (int g = 0; g < ppd_->num_groups; ++g) AddGroup(ppd_->groups[g], {}, groups);
  return groups;
}

bool PpdModel::HasOption(const std::string& option) const {
  return ppdFindOption(ppd_.get(), option.c_str()) != nullptr;
}

std::string PpdModel::Marked(const std::string& option) const {
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd_.get(), option.c_str());
  return marked ? marked->choice : "";
}

std::string PpdModel::OptionText(const std::string& option) const {
  ppd_option_t* opt = ppdFindOption(ppd_.get(), option.c_str());
  return opt ? TextOr(opt->text, opt->keyword) : option;
}

std::string PpdModel::ChoiceText(const std::string& option, const std::string& choice) const {
  ppd_option_t* opt = ppdFindOption(ppd_.get(), option.c_str());
  ppd_choice_t* c = opt ? ppdFindChoice(opt, choice.c_str()) : nullptr;
  return c ? TextOr(c->text, c->choice) : choice;
}

bool PpdModel::Mark(const std::string& option, const std::string& choice) {
  ppd_option_t* opt = ppdFindOption(ppd_.get(), option.c_str());
  if (!opt) return false;
  // A custom value such as Custom.100x200 is not listed among the choices, so it is enough that
  // the option has a Custom choice.
  if (choice.rfind("Custom.", 0) == 0) {
    if (!ppdFindChoice(opt, "Custom")) return false;
  } else if (!ppdFindChoice(opt, choice.c_str())) {
    return false;
  }
  // The conflict count that ppdMarkOption returns is dropped: a conflicting choice is marked all
  // the same, and Conflicts reports it.
  ppdMarkOption(ppd_.get(), option.c_str(), choice.c_str());
  return true;
}

void PpdModel::MarkOptions(const std::vector<std::pair<std::string, std::string>>& options) {
  OptionArray list;
  for (const auto& [name, value] : options) list.add(name, value);
  // Unlike Mark, this does not tell the caller which names or values the PPD lacks.
  cupsMarkOptions(ppd_.get(), list.count(), list.get());
}

std::vector<Conflict> PpdModel::Conflicts() const {
  std::vector<Conflict> found;
  ppd_file_t* ppd = ppd_.get();
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& c = ppd->consts[i];
    if (!ConstraintHolds(ppd, c.option1, c.choice1) || !ConstraintHolds(ppd, c.option2, c.choice2))
      continue;
    // Records the choices marked now rather than the constraint's own, which can be empty.
    Conflict conflict{c.option1, Marked(c.option1), c.option2, Marked(c.option2)};
    // PPDs state most constraints both ways round; show each pair once.
    const Conflict mirror{conflict.option2, conflict.choice2, conflict.option1, conflict.choice1};
    bool seen = false;
    for (const auto& f : found) seen = seen || f == conflict || f == mirror;
    if (!seen) found.push_back(std::move(conflict));
  }
  return found;
}

std::vector<Conflict> PpdModel::ConflictsOf(const std::string& option) const {
  std::vector<Conflict> mine;
  // Conflicts returns a fresh list, so its entries can be moved out.
  for (auto& c : Conflicts())
    if (c.option1 == option || c.option2 == option) mine.push_back(std::move(c));
  return mine;
}

std::string PpdModel::Describe(const Conflict& c) const {
  return OptionText(c.option1) + ": " + ChoiceText(c.option1, c.choice1) + " conflicts with " +
         OptionText(c.option2) + ": " + ChoiceText(c.option2, c.choice2);
}

}  // namespace vq::dialog
