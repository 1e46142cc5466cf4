// A control without widget that disables controls according to an installable PPD option: the
// first pair whose choice-keyword prefix the marked choice begins with names the controls.
#pragma once

#include <span>
#include <string>

#include "pde/controls/BaseControl.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

struct InstallableConstrain {
  const char* choicePrefix = nullptr;
  ControlList controls;
};

class InstallableControl : public BaseControl {
 public:
  static constexpr int kConstrained = 1000;
  using BaseControl::CreateControl;
  // CreateControl:withConstrain: the installable option's keyword and the pairs, in order.
  virtual void CreateControl(const char* keyword, std::span<const InstallableConstrain> pairs);
  // Disables the controls of the first matching pair and answers 1000; 0 when nothing matched.
  int ConstrainPanelControlFromPPD(ppd_file_t* ppd) override;

 private:
  std::string keyword_;
  std::span<const InstallableConstrain> pairs_;
};

VQ_PDE_END
