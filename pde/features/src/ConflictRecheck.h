// The conflict re-check of the Features panel after a choice changed. A row's conflict marks
// read only the PPD choices that constrain its own choices (the extended-constraint table says
// which), the paper the dialog prints on, the lock flags and the row's own widgets. So a pass
// remembers, per row, what the row saw at its last check, and checks again only the rows where
// one of those moved: an index from each option to the rows its marks constrain, built once from
// the table. Rows of other kinds (and any row kind this file does not list) are checked on every
// pass, in registration order, exactly as the full re-check of every control goes.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "PFList.h"
#include "pde/XPPD.h"
#include "pde/controls/BaseControl.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class ConflictRecheck {
 public:
  // What every row's check reads from the panel beside the PPD and the row itself.
  struct PanelInputs {
    PaperSelection paper;
    LockFlags locks;
    bool operator==(const PanelInputs&) const = default;
  };

  // Forgets every row: the next pass checks all of them.
  void Invalidate();
  // One pass over `controls` in registration order: every control whose marks may have moved
  // since its last check runs UpdateConflictsPanelControlFromPPD, the others are left as they are.
  void Run(ppd_file_t* ppd, const XConstraintTable* table,
           const std::vector<std::unique_ptr<BaseControl>>& controls, const PanelInputs& inputs);
  // How many of the indexed rows the last pass checked.
  std::size_t lastRowsChecked() const { return lastRowsChecked_; }

 private:
  // The row's own state its check reads or sets: when any of it differs from what the last check
  // left, something else moved it and the row is checked again.
  struct Stamp {
    int constrainCount = 0;
    bool enabled = false;
    bool titleEnabled = false;
    int items = 0;
    int state = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Row {
    const BaseControl* control = nullptr;
    bool indexed = false;         // checked only when its inputs moved
    bool mayMark = false;         // may mark the PPD while it checks itself
    std::vector<int> options;     // the options whose marks its conflict marks read
    std::uint64_t checkedAt = 0;  // 0: never checked
    Stamp stamp;
  };

  void Rebuild(ppd_file_t* ppd, const XConstraintTable* table,
               const std::vector<std::unique_ptr<BaseControl>>& controls);
  // Compares the PPD's marks with the last ones seen and dates the options that moved.
  void DiffMarks(ppd_file_t* ppd);
  bool Dirty(const Row& row, const Stamp& now) const;
  static Stamp StampOf(BaseControl& control);

  ppd_file_t* ppd_ = nullptr;
  const XConstraintTable* table_ = nullptr;
  std::size_t tableSize_ = 0;
  std::vector<Row> rows_;
  // Per top-level option (groups in order, options in order): where its choices' marks start
  // in marks_, and the pass in which they last moved.
  std::vector<int> firstChoice_;
  std::vector<std::uint8_t> marks_;
  std::vector<std::uint64_t> changedAt_;
  PanelInputs inputs_;
  std::uint64_t inputsChangedAt_ = 0;
  std::uint64_t version_ = 0;
  std::size_t lastRowsChecked_ = 0;
};

VQ_PDE_END
