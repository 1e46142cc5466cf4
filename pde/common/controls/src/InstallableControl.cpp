/*
 * Disables groups of controls according to the choice marked for one PPD keyword, taking the first
 * table entry whose prefix matches; it returns 0 if nothing matched.
 */
#include "pde/controls/InstallableControl.h"

#include <cstring>

VQ_PDE_BEGIN

void InstallableControl::CreateControl(const char* keyword,
                                       std::span<const InstallableConstrain> pairs) {
  BaseControl::CreateControl(nullptr);
  keyword_ = keyword ? keyword : "";
  // Only a view is kept, so the caller's table must outlive this control.
  pairs_ = pairs;
}

int InstallableControl::ConstrainPanelControlFromPPD(ppd_file_t* ppd) {
  if (!ppd || keyword_.empty()) return 0;
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, keyword_.c_str());
  if (!marked) return 0;
  for (const InstallableConstrain& pair : pairs_) {
    // A null prefix ends the table, so entries after it are not considered.
    if (!pair.choicePrefix) break;
    if (std::strncmp(marked->choice, pair.choicePrefix, std::strlen(pair.choicePrefix)) == 0) {
      DisableControlConstraints(pair.controls);
      return kConstrained;
    }
  }
  return 0;
}

VQ_PDE_END
