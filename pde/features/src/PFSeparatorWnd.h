// The separator window: on which pages separator sheets go. Its one field takes a list such as
// "9, 2,5", checks it on OK and keeps it as "2 5 9" under its ticket key.
#pragma once

#include <memory>
#include <string>

#include "PFSetupWnd.h"
#include "SeparatorPages.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"
#include "vq/joboptions.h"

VQ_PDE_BEGIN

// Tags of the separator window's layout.
inline constexpr int kSepLabelTag = 301;
inline constexpr int kSepPageListTag = 302;
inline constexpr int kSepSideLabelTag = 303;
inline constexpr int kSepOKTag = 304;
inline constexpr int kSepCancelTag = 305;
inline constexpr int kSepDefaultTag = 306;
inline constexpr int kSepHelpTag = 307;

inline constexpr const char* kSeparatorWndNibName = "PFSeparatorWnd";
inline constexpr const char* kSeparatorWndTitleKey = "Separator Window Title String";
inline constexpr const char* kSeparatorPageTicket = VQ_JOB_OPTION_KEY("SeparatorPageTicket");

class PFSepTextEditCtrl : public TextEditCtrl {
 public:
  using TextEditCtrl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                     const ConstrainInfo* constrain, const AccessInfo* access,
                     vq::prefs::Domain domain, const TextEditFilterData* filter,
                     const char* titleKey, int maxPageList);
  PageListCheck IsPageInputValid(const std::string& text) const;
  // The alert of a refused list; the field then takes the focus.
  void ShowErrMsg(PageListCheck code);
  using TextEditCtrl::ShowErrMsg;
  bool InvalidateData() override;
  // An empty stored list refuses the cancel, so that the window resets the separator choice.
  bool PreInvalidateDataOnCancel() override;
  void SetValueFromUIToControl() override;
  bool SetControlValueToUI() override;
  bool GetValueToPreset() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

 private:
  const char* titleKey_ = nullptr;
  int maxPageList_ = kMaxSeparatorPages;
};

class PFSeparatorWnd : public PFSetupWnd {
 public:
  // CreatePanel:theWinTitleStr: on the window loaded from the bundle.
  PFSeparatorWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey);
  PFSepTextEditCtrl* pageListField() const { return pageList_; }

 private:
  PFSepTextEditCtrl* pageList_ = nullptr;
};

// The text of a ticket value, decoding the escape form ("/" and decimal byte values, as
// "/50/44/53" for "2,5") that the ticket writer uses for some texts; other values as they are.
std::string DecodeTicketText(std::string_view value);

VQ_PDE_END
