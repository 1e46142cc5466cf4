// The extended constraint table: builders, conflict test, conflict rows and the cache reader
// entry point.
#include "pde/XPPD.h"

#include <strings.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pde/CQuickXPPD.h"
#include "pde/PPDQueries.h"
#include "vq/host/host_services.h"

VQ_PDE_BEGIN

namespace {

struct FoundChoice {
  ppd_option_t* option;
  int choiceIndex;
  x_constraints position;
};

bool FitsIndex(int i) { return i >= 0 && i <= 0xFFFF; }

// Calls `visit(option, groupIndex, optionIndex)` for every top-level option whose keyword equals
// `name` ignoring case, in PPD order, until it returns true.
template <typename Visit>
void ForEachOptionNamed(ppd_file_t* ppd, const char* name, Visit visit) {
  for (int g = 0; g < ppd->num_groups; ++g) {
    ppd_group_t& group = ppd->groups[g];
    for (int o = 0; o < group.num_options; ++o) {
      if (strcasecmp(group.options[o].keyword, name) == 0 && visit(&group.options[o], g, o)) return;
    }
  }
}

// Option lookup by keyword ignoring case, in PPD order: a walk over the groups for one line, or
// an index built once when a whole table is filled (same answers, without a walk per line).
struct LinearOptions {
  ppd_file_t* ppd;
  template <typename Visit>
  void ForEach(const char* name, Visit visit) const {
    ForEachOptionNamed(ppd, name, visit);
  }
};

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

class IndexedOptions {
 public:
  explicit IndexedOptions(ppd_file_t* ppd) : ppd_(ppd) {
    for (int g = 0; g < ppd->num_groups; ++g) {
      for (int o = 0; o < ppd->groups[g].num_options; ++o) {
        byName_[AsciiLower(ppd->groups[g].options[o].keyword)].emplace_back(g, o);
      }
    }
  }
  template <typename Visit>
  void ForEach(const char* name, Visit visit) const {
    const auto it = byName_.find(AsciiLower(name));
    if (it == byName_.end()) return;
    for (const auto& [g, o] : it->second) {
      if (visit(&ppd_->groups[g].options[o], g, o)) return;
    }
  }

 private:
  ppd_file_t* ppd_;
  std::unordered_map<std::string, std::vector<std::pair<int, int>>> byName_;
};

int FindChoiceIgnoringCase(const ppd_option_t* option, const char* name) {
  for (int c = 0; c < option->num_choices; ++c) {
    if (strcasecmp(option->choices[c].choice, name) == 0) return c;
  }
  return -1;
}

// An omitted choice means any choice of the option except the first and the "not set" ones.
bool KeptByExpansion(const ppd_option_t* option, int c) {
  if (c == 0) return false;
  const char* keyword = option->choices[c].choice;
  return strcasecmp(keyword, "None") != 0 && strcasecmp(keyword, "Off") != 0 &&
         strcasecmp(keyword, "False") != 0;
}

std::string MakeKey(std::string_view option, std::string_view choice) {
  std::string key;
  key.reserve(option.size() + 1 + choice.size());
  key.append(option).append(1, ':').append(choice);
  return key;
}

// Where the builders put each entry: straight into a table for one line, or into a list first
// when a whole table is filled (see FillXConstraintTable).
using Sink = std::function<void(std::string key, const x_constraints& position)>;

void Insert(const Sink& sink, std::string key, int g, int o, int c) {
  // Positions are 16-bit in the table and the cache file; larger ones cannot be recorded.
  if (!FitsIndex(g) || !FitsIndex(o) || !FitsIndex(c)) return;
  sink(std::move(key), x_constraints{static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(o),
                                     static_cast<std::uint16_t>(c)});
}

Sink IntoTable(XConstraintTable* table) {
  return [table](std::string key, const x_constraints& position) {
    table->emplace(std::move(key), position);
  };
}

const ppd_const_t* Constraint(ppd_file_t* ppd, XConstraintTable* table, int n) {
  if (ppd == nullptr || table == nullptr || n < 0 || n >= ppd->num_consts) return nullptr;
  return &ppd->consts[n];
}

// The first option named option1 that has a choice named choice1.
template <typename Options>
bool FindOptionAndChoice(const Options& options, const char* option1, const char* choice1,
                         FoundChoice& found) {
  bool ok = false;
  options.ForEach(option1, [&](ppd_option_t* option, int g, int o) {
    const int c = FindChoiceIgnoringCase(option, choice1);
    if (c < 0) return false;
    found = {option, c, {}};
    found.position = {static_cast<std::uint16_t>(g), static_cast<std::uint16_t>(o),
                      static_cast<std::uint16_t>(c)};
    ok = FitsIndex(g) && FitsIndex(o) && FitsIndex(c);
    return true;
  });
  return ok;
}

template <typename Options>
void BuildO1C1O2C2(const Options& options, const Sink& sink, const ppd_const_t& line) {
  FoundChoice found{};
  if (!FindOptionAndChoice(options, line.option1, line.choice1, found)) return;
  Insert(sink, MakeKey(line.option2, line.choice2), found.position.group, found.position.option,
         found.position.choice);
}

template <typename Options>
void BuildO1C1O2(const Options& options, const Sink& sink, const ppd_const_t& line) {
  FoundChoice found{};
  if (!FindOptionAndChoice(options, line.option1, line.choice1, found)) return;
  options.ForEach(line.option2, [&](ppd_option_t* option2, int, int) {
    for (int c = 0; c < option2->num_choices; ++c) {
      if (!KeptByExpansion(option2, c)) continue;
      Insert(sink, MakeKey(option2->keyword, option2->choices[c].choice), found.position.group,
             found.position.option, found.position.choice);
    }
    return true;
  });
}

template <typename Options>
void BuildO1O2C2(const Options& options, const Sink& sink, const ppd_const_t& line) {
  const std::string key = MakeKey(line.option2, line.choice2);
  options.ForEach(line.option1, [&](ppd_option_t* option1, int g, int o) {
    for (int c = 0; c < option1->num_choices; ++c) {
      if (KeptByExpansion(option1, c)) Insert(sink, key, g, o, c);
    }
    return true;
  });
}

template <typename Options>
void BuildO1O2(const Options& options, const Sink& sink, const ppd_const_t& line) {
  options.ForEach(line.option1, [&](ppd_option_t* option1, int g, int o) {
    for (int c1 = 0; c1 < option1->num_choices; ++c1) {
      if (!KeptByExpansion(option1, c1)) continue;
      options.ForEach(line.option2, [&](ppd_option_t* option2, int, int) {
        for (int c2 = 0; c2 < option2->num_choices; ++c2) {
          if (!KeptByExpansion(option2, c2)) continue;
          Insert(sink, MakeKey(option2->keyword, option2->choices[c2].choice), g, o, c1);
        }
        return false;  // every option named option2
      });
    }
    return false;  // every option named option1
  });
}

}  // namespace

void xConst2Hash_O1C1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  if (const ppd_const_t* line = Constraint(ppd, table, n)) {
    BuildO1C1O2C2(LinearOptions{ppd}, IntoTable(table), *line);
  }
}

void xConst2Hash_O1C1O2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  if (const ppd_const_t* line = Constraint(ppd, table, n)) {
    BuildO1C1O2(LinearOptions{ppd}, IntoTable(table), *line);
  }
}

void xConst2Hash_O1O2C2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  if (const ppd_const_t* line = Constraint(ppd, table, n)) {
    BuildO1O2C2(LinearOptions{ppd}, IntoTable(table), *line);
  }
}

void xConst2Hash_O1O2(ppd_file_t* ppd, XConstraintTable* table, int n) {
  if (const ppd_const_t* line = Constraint(ppd, table, n))
    BuildO1O2(LinearOptions{ppd}, IntoTable(table), *line);
}

namespace {

// Puts the entries, taken in PPD order, into the table so that it ends up exactly as inserting
// them one by one would leave it, in time linear in their number. A plain insert looks for the
// key's first entry by walking its bucket, and keys sharing a bucket (the hash is weak) make that
// walk as long as the entries already there. So each key is looked up once only: its first insert
// is a plain one (the key lands where it would have), the later ones go in right after the
// previous one through a hint. A plain insert puts an entry in front of those with the same key,
// the hinted ones put it behind, so the values go in reversed: the last value first.
void InsertInOrder(XConstraintTable* table,
                   const std::vector<std::pair<std::string, x_constraints>>& entries) {
  struct Key {
    std::vector<std::size_t> entries;  // indices into `entries`, in order
    std::size_t next = 0;              // how many of them are in the table
    XConstraintTable::iterator last;
  };
  std::unordered_map<std::string_view, Key> keys;
  for (std::size_t i = 0; i < entries.size(); ++i) keys[entries[i].first].entries.push_back(i);
  for (const auto& [name, unused] : entries) {
    Key& k = keys.at(name);
    const x_constraints& value = entries[k.entries[k.entries.size() - 1 - k.next]].second;
    k.last = k.next == 0 ? table->emplace(name, value) : table->emplace_hint(k.last, name, value);
    ++k.next;
  }
}

}  // namespace

void FillXConstraintTable(ppd_file_t* ppd, XConstraintTable* table,
                          std::span<const std::string> keywords) {
  if (ppd == nullptr || table == nullptr || ppd->num_consts <= 0) return;
  const std::unordered_set<std::string_view> wanted(keywords.begin(), keywords.end());
  const IndexedOptions options(ppd);
  std::vector<std::pair<std::string, x_constraints>> entries;
  const Sink collect = [&entries](std::string key, const x_constraints& position) {
    entries.emplace_back(std::move(key), position);
  };
  for (int n = 0; n < ppd->num_consts; ++n) {
    const ppd_const_t& line = ppd->consts[n];
    if (!wanted.contains(line.option1) && !wanted.contains(line.option2)) continue;
    const bool choice1 = line.choice1[0] != '\0';
    const bool choice2 = line.choice2[0] != '\0';
    if (choice1 && choice2) {
      BuildO1C1O2C2(options, collect, line);
    } else if (choice1) {
      BuildO1C1O2(options, collect, line);
    } else if (choice2) {
      BuildO1O2C2(options, collect, line);
    } else {
      BuildO1O2(options, collect, line);
    }
  }
  InsertInOrder(table, entries);
}

ppd_choice_t* ChoiceAtPosition(ppd_file_t* ppd, const x_constraints& position) {
  if (ppd == nullptr || position.group >= ppd->num_groups) return nullptr;
  ppd_group_t& group = ppd->groups[position.group];
  if (position.option >= group.num_options) return nullptr;
  ppd_option_t& option = group.options[position.option];
  if (position.choice >= option.num_choices) return nullptr;
  return &option.choices[position.choice];
}

namespace {

// Looks the key option:choice up without allocating for keys of ordinary length.
template <typename Visit>
bool AnyUnderKey(const XConstraintTable* table, std::string_view key, Visit visit) {
  auto [first, last] = table->equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (visit(it->second)) return true;
  }
  return false;
}

template <typename Visit>
bool AnyUnderKey(const XConstraintTable* table, const char* option, const char* choice,
                 Visit visit) {
  const std::size_t a = std::strlen(option);
  const std::size_t b = std::strlen(choice);
  char small[128];
  if (a + 1 + b <= sizeof small) {
    std::memcpy(small, option, a);
    small[a] = ':';
    std::memcpy(small + a + 1, choice, b);
    return AnyUnderKey(table, std::string_view(small, a + 1 + b), visit);
  }
  return AnyUnderKey(table, MakeKey(option, choice), visit);
}

}  // namespace

bool IsPPDChoiceConflicted(ppd_file_t* ppd, const XConstraintTable* table, const char* option,
                           const char* choice) {
  if (ppd == nullptr || table == nullptr || option == nullptr || choice == nullptr) return false;
  return AnyUnderKey(table, option, choice, [ppd](const x_constraints& position) {
    const ppd_choice_t* constraining = ChoiceAtPosition(ppd, position);
    return constraining != nullptr && constraining->marked;
  });
}

const ppd_choice_t* MarkedConflictingChoice(ppd_file_t* ppd, const XConstraintTable* table,
                                            const char* option, const char* choice) {
  const ppd_choice_t* found = nullptr;
  if (ppd == nullptr || table == nullptr || option == nullptr || choice == nullptr) return found;
  AnyUnderKey(table, option, choice, [&](const x_constraints& position) {
    const ppd_choice_t* constraining = ChoiceAtPosition(ppd, position);
    if (constraining == nullptr || !constraining->marked) return false;
    found = constraining;
    return true;
  });
  return found;
}

std::string ChoiceDisplayName(ppd_file_t* ppd, const ppd_choice_t& choice) {
  vq::text::Encoding encoding{};
  GetCFStringEncodingFromPPD(ppd, encoding);
  auto decode = [&](const char* text, const char* keyword) {
    std::string decoded = vq::text::DecodeToUtf8(text, encoding).value_or("");
    return decoded.empty() ? std::string(keyword) : decoded;
  };
  const ppd_option_t* option = choice.option;
  if (option == nullptr) return decode(choice.text, choice.choice);
  return decode(option->text, option->keyword) + ": " + decode(choice.text, choice.choice);
}

bool IsChoiceConflictedWithKey(const XConstraintTable* table, std::string_view key,
                               const char* option, const char* choice, ppd_file_t* ppd) {
  if (table == nullptr || ppd == nullptr || option == nullptr || choice == nullptr) return false;
  return AnyUnderKey(table, key, [&](const x_constraints& position) {
    const ppd_choice_t* recorded = ChoiceAtPosition(ppd, position);
    return recorded != nullptr && std::strcmp(recorded->option->keyword, option) == 0 &&
           std::strcmp(recorded->choice, choice) == 0;
  });
}

int GetUIListFromPPD(ppd_file_t* ppd, const XConstraintTable* table, const char* option,
                     std::vector<ConflictRow>* rows, int& counter) {
  if (ppd == nullptr || rows == nullptr || option == nullptr) return 0;
  ppd_option_t* record = ppdFindOption(ppd, option);
  if (record == nullptr || record->num_choices <= 0) return 0;
  vq::text::Encoding encoding{};
  GetCFStringEncodingFromPPD(ppd, encoding);
  for (int c = 0; c < record->num_choices; ++c) {
    const ppd_choice_t& choice = record->choices[c];
    ConflictRow row;
    row[0] = record->keyword;
    row[1] = choice.choice;
    row[2] = vq::text::DecodeToUtf8(choice.text, encoding).value_or("");
    row[3] = IsPPDChoiceConflicted(ppd, table, record->keyword, choice.choice) ? kConflictTrue
                                                                               : kConflictFalse;
    rows->push_back(std::move(row));
    ++counter;
  }
  return 0;
}

bool InitializeValueFromPPD(ppd_file_t* ppd, const XConstraintTable* table,
                            std::vector<ConflictRow>* rows, const char* option) {
  if (CheckPPDKeyIsExist(ppd, option)) {
    int counter = 0;
    GetUIListFromPPD(ppd, table, option, rows, counter);
  }
  return true;
}

int GetXPPD(ppd_file_t* ppd, XConstraintTable* table, std::u16string_view panelName,
            std::u16string_view attributeName) {
  // Both names pass through 20-byte buffers; a longer one cannot name anything.
  const auto panel = vq::text::Utf16ToUtf8(panelName);
  const auto attribute = vq::text::Utf16ToUtf8(attributeName);
  if (!panel || !attribute || panel->size() > 19 || attribute->size() > 19 || attribute->empty()) {
    return 1;
  }
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, attribute->c_str(), nullptr);
  if (attr == nullptr || attr->value == nullptr || table == nullptr) return 1;

  const std::string section = *panel + vq::host::CurrentHost().Profile().constraintSectionSuffix;
  std::ifstream in(attr->value, std::ios::binary);
  if (!in.is_open()) return 1;
  CQuickXPPD reader(table, section);
  in >> reader;
  return 0;
}

VQ_PDE_END
