// What the JBA panel offers its information windows, its input window and their controls: the
// account mode, the customized user prompt and its case, the panel's lists, the current
// information window and the job's fate. The panel implements it and hands it to each window it
// builds; controls find it through their window or panel. Nothing here reaches into the panel's
// members.
#pragma once

#include "AccountPanel.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class JBAListCtrl;
class JBAInfoListCtrl;
class JBAInfoSetListCtrl;
class JBAInfoWindow;

class JBALink {
 public:
  // 0 administrator, 1 user; -1 without the manage-type list.
  virtual int AccountMode() const = 0;
  virtual void SetAccountMode(int mode) = 0;
  // The printer has the customized user prompt (VQSelectID), and its value.
  virtual bool PromptExists() const = 0;
  virtual int PromptValue() const = 0;
  // True when the prompt exists and both of its lists were created: the blanking rules apply.
  virtual bool PromptRulesApply() const = 0;
  // The information list's value (1..3), 0 without it.
  virtual int InfoListValue() const = 0;
  // The case list's value (1..9); -1 in OPS PDF driver mode or without the list.
  virtual int InfoSetMode() const = 0;
  // The panel's controls, or null where the panel has none.
  virtual JBAListCtrl* ManageTypeList() const = 0;
  virtual JBAInfoListCtrl* InfoList() const = 0;
  virtual JBAInfoSetListCtrl* CaseList() const = 0;
  virtual BaseControl* DetailButton() const = 0;
  // The information window of the current account mode, or null.
  virtual JBAInfoWindow* InfoWindow() const = 0;
  // Opens the information window of the current account mode, when there is one.
  virtual void ActivateInfoWindow() = 0;
  virtual void SetJobStatus(int status) = 0;

 protected:
  virtual ~JBALink() = default;
};

// The link of the JBA panel a control or window belongs to, or null.
inline JBALink* JBALinkOf(BasePrintPanel* panel) { return EnclosingPanel<JBALink>(panel); }

VQ_PDE_END
