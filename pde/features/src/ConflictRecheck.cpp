#include "ConflictRecheck.h"

#include <algorithm>
#include <typeinfo>

#include "pde/controls/TextControls.h"

VQ_PDE_BEGIN

namespace {

// The row kinds whose check reads nothing but the marks of the choices constraining theirs, the
// paper, the lock flags and the row's own widgets. A kind that reads more (the cover media type
// list looks at the cover lists) or that is not listed here is checked on every pass.
bool IsIndexedKind(const BaseControl& control) {
  static const std::type_info* const kinds[] = {&typeid(PFList),
                                                &typeid(PFCoverList),
                                                &typeid(PFListExt),
                                                &typeid(PFIndexTicketList),
                                                &typeid(PFOffsetStackingListCtrl),
                                                &typeid(KPFTRIMMERLISTCTRL),
                                                &typeid(PFEjectOptionsListCtrl),
                                                &typeid(PFCheckBox),
                                                &typeid(PFCheckBoxExt)};
  const std::type_info& kind = typeid(control);
  return std::any_of(std::begin(kinds), std::end(kinds),
                     [&](const std::type_info* k) { return *k == kind; });
}

// PPD-bound controls can hand a choice to the host while they check themselves.
bool MayMark(const BaseControl& control) {
  return dynamic_cast<const PPDPopupControl*>(&control) ||
         dynamic_cast<const PPDCheckBox*>(&control) ||
         dynamic_cast<const KPPDTEXTEDITCONTROLEXT*>(&control);
}

const std::string* KeywordOf(const BaseControl& control) {
  if (auto* list = dynamic_cast<const PPDPopupControlExt*>(&control)) return &list->keyword();
  if (auto* box = dynamic_cast<const PPDCheckBoxExt*>(&control)) return &box->keyword();
  return nullptr;
}

}  // namespace

void ConflictRecheck::Invalidate() {
  rows_.clear();
  ppd_ = nullptr;
  table_ = nullptr;
}

ConflictRecheck::Stamp ConflictRecheck::StampOf(BaseControl& control) {
  Stamp stamp;
  stamp.constrainCount = control.constrainCount();
  vq::ui::Widget* widget = control.GetControlPtr();
  stamp.enabled = widget && widget->isEnabled();
  if (auto* list = dynamic_cast<vq::ui::PopUp*>(widget)) stamp.items = list->itemCount();
  if (auto* box = dynamic_cast<vq::ui::StateButton*>(widget)) stamp.state = box->state();
  if (auto* row = dynamic_cast<PPDPopupControlExt*>(&control))
    if (BaseControl* title = row->titleControl(); title && title->GetControlPtr())
      stamp.titleEnabled = title->GetControlPtr()->isEnabled();
  return stamp;
}

void ConflictRecheck::Rebuild(ppd_file_t* ppd, const XConstraintTable* table,
                              const std::vector<std::unique_ptr<BaseControl>>& controls) {
  ppd_ = ppd;
  table_ = table;
  tableSize_ = table ? table->size() : 0;
  firstChoice_.clear();
  std::vector<int> groupStart;
  int choices = 0;
  for (int g = 0; g < ppd->num_groups; ++g) {
    groupStart.push_back(static_cast<int>(firstChoice_.size()));
    for (int o = 0; o < ppd->groups[g].num_options; ++o) {
      firstChoice_.push_back(choices);
      choices += ppd->groups[g].options[o].num_choices;
    }
  }
  firstChoice_.push_back(choices);
  marks_.assign(static_cast<std::size_t>(choices), 0);
  changedAt_.assign(firstChoice_.size() - 1, 0);
  DiffMarks(ppd);

  // The index: for each row, the options recorded under the keys of its choices, as the
  // conflict rows look them up (the option's own spelling, then each choice's).
  rows_.clear();
  rows_.reserve(controls.size());
  for (const auto& control : controls) {
    Row row;
    row.control = control.get();
    row.indexed = IsIndexedKind(*control);
    row.mayMark = !row.indexed && MayMark(*control);
    const std::string* keyword = row.indexed ? KeywordOf(*control) : nullptr;
    ppd_option_t* option = keyword ? ppdFindOption(ppd, keyword->c_str()) : nullptr;
    for (int c = 0; option && table && c < option->num_choices; ++c) {
      const std::string key = std::string(option->keyword) + ":" + option->choices[c].choice;
      auto [first, last] = table->equal_range(key);
      for (auto it = first; it != last; ++it) {
        const x_constraints& at = it->second;
        if (!ChoiceAtPosition(ppd, at)) continue;  // never marked: nothing to follow
        row.options.push_back(groupStart[at.group] + at.option);
      }
    }
    std::sort(row.options.begin(), row.options.end());
    row.options.erase(std::unique(row.options.begin(), row.options.end()), row.options.end());
    rows_.push_back(std::move(row));
  }
}

void ConflictRecheck::DiffMarks(ppd_file_t* ppd) {
  int id = 0;
  for (int g = 0; g < ppd->num_groups; ++g) {
    for (int o = 0; o < ppd->groups[g].num_options; ++o, ++id) {
      const ppd_option_t& option = ppd->groups[g].options[o];
      bool moved = false;
      std::uint8_t* seen = marks_.data() + firstChoice_[static_cast<std::size_t>(id)];
      for (int c = 0; c < option.num_choices; ++c) {
        const std::uint8_t marked = option.choices[c].marked ? 1 : 0;
        if (seen[c] != marked) {
          seen[c] = marked;
          moved = true;
        }
      }
      if (moved) changedAt_[static_cast<std::size_t>(id)] = version_;
    }
  }
}

bool ConflictRecheck::Dirty(const Row& row, const Stamp& now) const {
  if (row.checkedAt == 0 || inputsChangedAt_ > row.checkedAt || !(now == row.stamp)) return true;
  return std::any_of(row.options.begin(), row.options.end(), [&](int id) {
    return changedAt_[static_cast<std::size_t>(id)] > row.checkedAt;
  });
}

void ConflictRecheck::Run(ppd_file_t* ppd, const XConstraintTable* table,
                          const std::vector<std::unique_ptr<BaseControl>>& controls,
                          const PanelInputs& inputs) {
  lastRowsChecked_ = 0;
  if (!ppd) return;
  ++version_;
  const bool same = ppd == ppd_ && table == table_ && (table ? table->size() : 0) == tableSize_ &&
                    rows_.size() == controls.size() &&
                    std::equal(rows_.begin(), rows_.end(), controls.begin(),
                               [](const Row& r, const auto& c) { return r.control == c.get(); });
  if (same)
    DiffMarks(ppd);
  else
    Rebuild(ppd, table, controls);  // every row is new: all of them are checked
  if (!(inputs == inputs_)) {
    inputs_ = inputs;
    inputsChangedAt_ = version_;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    Row& row = rows_[i];
    BaseControl& control = *controls[i];
    if (!row.indexed) {
      control.UpdateConflictsPanelControlFromPPD(ppd);
      if (row.mayMark) {
        // Rows after this one see what it marked, as in a pass over every control; rows before
        // it have been checked against the marks before and are taken up by the next pass.
        ++version_;
        DiffMarks(ppd);
      }
      continue;
    }
    if (!Dirty(row, StampOf(control))) continue;
    control.UpdateConflictsPanelControlFromPPD(ppd);
    ++lastRowsChecked_;
    row.checkedAt = version_;
    row.stamp = StampOf(control);
  }
}

VQ_PDE_END
