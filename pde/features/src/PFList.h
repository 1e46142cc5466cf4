// The row controls of the Print Features panel. Every row is made in code inside the panel's
// group box, at the row formula's place for its index on its page, and knows its page number so
// that the group pop-up can show one page at a time.
//
// A PPD-bound row hands its choice to the host when the user picks it and once more when the job
// is printed, then only if it changed; some rows also write a ticket key. Each keeps itself
// consistent with the PPD's constraints, the extended-constraint table, the paper the dialog
// prints on, and the lock lists of the print type, special pages and watermark.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FeaturesTables.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/ChoiceControls.h"
#include "pde/controls/PPDChoiceControls.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class PopupWinInPanel;

// What the rows ask of the Features panel. The panel implements it; rows reach it through their
// parent panel, so they never depend on the panel's class.
class FeaturesPanelState {
 public:
  virtual ~FeaturesPanelState() = default;
  virtual bool getPrintTypeMailbox() = 0;
  virtual bool getSpecialPage() = 0;
  virtual bool getWatermark() = 0;
  virtual KeywordList getSavetoMailboxConstrainArray() = 0;
  virtual KeywordList getSavetoMailboxConstrainAndRestoreArray() = 0;
  virtual KeywordList getSpecialPageConstrainAndRestoreArray() = 0;
  virtual KeywordList getWatermarkConstrainAndRestoreArray() = 0;
  virtual PopupWinInPanel* getSepWnd() = 0;
  // The switches the setup windows' summaries depend on.
  virtual bool IsSeparatorOff() = 0;
  virtual bool IsTabMarginShift() = 0;
  virtual bool IsBookletMarginShift() = 0;
  virtual bool IsNumberInSequence() = 0;
  // The offset-stacking list's 1-based choice, 0 without the list.
  virtual int getOffsetStackingValue() = 0;
  // The trimmer switch (a boolean trimming option) is on.
  virtual bool IsTrimmer() = 0;
  // The trimmer list's 1-based choice, 0 without the list.
  virtual int getTrimmerListValue() = 0;
  virtual PopupWinInPanel* getOffsetStackingPagesWnd() = 0;
  virtual PopupWinInPanel* getOffsetStackingUnitsWnd() = 0;
};

// Where a row goes: its index on the page, the page, the group box and the layout record.
struct RowPlace {
  int index = 0;
  int page = 0;
  vq::ui::GroupBox* box = nullptr;
  const PPDCtrlPositionData* position = &pfCtrlPositionData;
};

// The paper the dialog prints on, as the host keeps it in the print settings: keyword arrays
// (comma-separated) and the interposer flag. Missing keys read as empty.
struct PaperSelection {
  std::vector<std::string> pageSizes;
  std::vector<std::string> mediaTypes;
  std::vector<std::string> mediaColors;
  std::string interposer;
  static PaperSelection FromSettings(const vq::host::PrintSettings* settings);
  bool operator==(const PaperSelection&) const = default;
};

// Splits a print-settings array ("A4,Letter") into its keywords, blanks trimmed, empties dropped.
std::vector<std::string> SplitKeywordArray(std::string_view text);

// The panel's switches the lock lists depend on: the print type saves to a mailbox, the job has
// special pages, a watermark.
struct LockFlags {
  bool mailbox = false;
  bool specialPage = false;
  bool watermark = false;
  bool operator==(const LockFlags&) const = default;
};

// The lock-list state of one keyword.
struct LockState {
  bool disabled = false;            // a lock list holds the keyword and its condition holds
  bool restore = false;             // a restore list does: the default is shown and stored
  const char* reasonKey = nullptr;  // what the greyed row says about the lock holding it
};
LockState LockStateFor(BasePrintPanel* panel, std::string_view keyword);

// ---- Titles ------------------------------------------------------------------------------------

// The title of a list row: the option's UI title from the PPD, in a label made in code.
class PPDStaticTextCtrlExt : public StaticTextEditControl {
 public:
  using StaticTextEditControl::CreateControl;
  // CreateControl:ppdKey:IniData:ConstrainArray:AccessInfo:usernamein:controlLength:withIndex:
  // inGroup:parentGroup:positionInfo: — the template label's colour is kept.
  void CreateControl(vq::ui::Toolkit& toolkit, const vq::ui::Label* templateLabel,
                     const char* ppdKey, int controlLength, const RowPlace& place, int tag);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  void PPDCtrlShow() override { BaseControl::PPDCtrlShow(); }
  void PPDCtrlHide() override { BaseControl::PPDCtrlHide(); }
  // Enabled state set by the row's list, which owns the rules (title follows list).
  void SetRowEnabled(bool enabled);

 private:
  std::string ppdKey_;
};

// ---- Lists -------------------------------------------------------------------------------------

// A pop-up list for a PPD pick-one option, made in code next to its title.
class PPDPopupControlExt : public PPDPopupControl {
 public:
  using PPDPopupControl::CreateControl;
  // CreateControl:ppdKey:IniData:ConstrainArray:AccessInfo:usernamein:ctrlTotalLength:
  // titleCtrlLength:titleCtrl:withIndex:inGroup:parentGroup:positionInfo:
  virtual void CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                             const PopupIniData* iniData, const ConstrainInfo* constrain,
                             const AccessInfo* access, vq::prefs::Domain domain,
                             int ctrlTotalLength, int titleCtrlLength,
                             PPDStaticTextCtrlExt* titleCtrl, const RowPlace& place, int tag);
  bool InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  void SetTitleWithCFStringEx(const std::string& title) override;
  void HideTitleCtrl() override;
  // Rows without IniData still have the PPD's default choice as theirs.
  const void* GetDefaultDataBlk() override { return &iniDefault_; }
  int GetDefaultDataSize() override { return sizeof iniDefault_; }
  const void* GetIniDataBlk() override { return &iniUIValue_; }
  int GetIniDataSize() override { return sizeof iniUIValue_; }
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  int defaultValue() const { return iniDefault_; }
  const std::string& keyword() const { return kPPDMainKey; }
  PPDStaticTextCtrlExt* titleControl() const { return titleCtrl_; }

 protected:
  PPDStaticTextCtrlExt* titleCtrl_ = nullptr;
};

// Hands the row's choice to the host at print time, only when it changed.
class PFBasePPDPopupListExt : public PPDPopupControlExt {
 public:
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PPDPopupControlExt::SetValueToTicket;
};

// The list of an ordinary pick-one row: paper conflicts, lock lists, summary.
class PFList : public PFBasePPDPopupListExt {
 public:
  int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  bool GetValueToPreset() override;
  void SetValueFromUIToControl() override;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // True when the paper arrays or the interposer rule rule out `choice` of this row.
  bool IsPaperConflicted(const PaperSelection& paper, const std::string& choice, ppd_file_t* ppd);

 protected:
  void SetRowEnabled(bool enabled);
  LockState Locks();
  // Gives the row's field and title the reason kept under `source` while `disabled`, and takes it
  // away when not.
  void ExplainRow(const void* source, bool disabled, const std::string& reason);
};

// A list with a fixed control ID (the cover and back-cover lists).
class PFCoverList : public PFList {};

// The separator list: also writes its ticket key, and opens the separator window on a choice
// other than the first.
class PFListExt : public PFCoverList {
 public:
  bool UIEventHandler() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PFCoverList::SetValueToTicket;
};

// The cover media-type list: usable only while a cover or separator list selects the bypass tray.
class PFCoverTypeList : public PFList {
 public:
  void SetBringList(std::span<const ControlID* const> bring) { bring_ = bring; }
  int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  bool GetValueToPreset() override;
  bool isDisabledAndRestoreDefault();

 private:
  // "Available only with Front Cover: Bypass Tray".
  std::string CoverReason();
  std::span<const ControlID* const> bring_;
};

// Lists that write the 1-based index of their choice every time, then hand the choice over as
// every list does: offset stacking, trimmer and eject options.
class PFIndexTicketList : public PFList {
 public:
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PFList::SetValueToTicket;
};
// Choosing "per number of pages" or "per number of copies" opens that choice's window, once the
// host has taken the new choice; choosing the selected one again opens nothing.
class PFOffsetStackingListCtrl : public PFIndexTicketList {
 public:
  bool UIEventHandler() override;
};
class KPFTRIMMERLISTCTRL : public PFIndexTicketList {};
class PFEjectOptionsListCtrl : public PFIndexTicketList {};

// ---- Check boxes -------------------------------------------------------------------------------

// A check box for a PPD boolean option, made in code and titled with the option's UI title.
class PPDCheckBoxExt : public PPDCheckBox {
 public:
  using PPDCheckBox::CreateControl;
  // CreateControl:ppdKey:IniData:ConstrainArray:AccessInfo:usernamein:withIndex:inGroup:
  // parentGroup:positionInfo:
  virtual void CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                             const CheckBoxIniData* iniData, const ConstrainInfo* constrain,
                             const AccessInfo* access, vq::prefs::Domain domain,
                             const RowPlace& place, int tag);
  const void* GetDefaultDataBlk() override { return &iniDefault_; }
  int GetDefaultDataSize() override { return sizeof iniDefault_; }
  const void* GetIniDataBlk() override { return &iniUIValue_; }
  int GetIniDataSize() override { return sizeof iniUIValue_; }
  const std::string& keyword() const { return kPPDMainKey; }
};

// The check box of an ordinary boolean row.
class PFCheckBox : public PPDCheckBoxExt {
 public:
  int UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  bool GetValueToPreset() override;
  void SetValueFromUIToControl() override;
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PPDCheckBoxExt::SetValueToTicket;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // On as the summary shows the box (and as it would print): the box as it stands, or the
  // default while locked. The setup windows' summaries follow this, not the last stored value.
  bool ShownOn();
  // isChoiceConflicted:option:choice:withPPD:
  bool isChoiceConflicted(std::string_view key, const char* option, const char* choice,
                          ppd_file_t* ppd);

 protected:
  LockState Locks();
  // Set by a successful hand-over in SetValueToTicket, for the ticket-writing subclass.
  bool handedOver_ = false;
};

// A boolean row that also writes a ticket key after a successful hand-over.
class PFCheckBoxExt : public PFCheckBox {
 public:
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using PFCheckBox::SetValueToTicket;
};

// A check box bound to no PPD option (the booklet margin switch); writes its ticket every time.
class PFNonPPDCheckBox : public CheckBox {
 public:
  using CheckBox::CreateControl;
  // CreateControl:IniData:Constrain:AccessInfo:usernamein:withIndex:inGroup:parentGroup:
  // positionInfo:ctrlTag:
  virtual void CreateControl(vq::ui::Toolkit& toolkit, const CheckBoxIniData* iniData,
                             const ConstrainInfo* constrain, const AccessInfo* access,
                             vq::prefs::Domain domain, const RowPlace& place, int ctrlTag);
  bool SetValueToTicket(vq::host::PrintSettings* settings, bool lock) override;
  using CheckBox::SetValueToTicket;
  int GetSummaryText(vq::host::SummaryInfo& summary) override;
  // On as the summary shows it: ticked, and neither disabled nor hidden by a rule.
  bool ShownOn() const;
};

// ---- The group pop-up --------------------------------------------------------------------------

// Lists the page titles; the selected page's rows are shown, every other row hidden.
class PFGroupList : public PopupControl {
 public:
  using PopupControl::CreateControl;
  bool InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool SetControlValueToUI() override;
  int DoControlHideConstrain() override;
  int DoControlConstrain() override { return 0; }
  bool GetValueToPreset() override { return false; }
  bool SetValueToTicket(vq::host::PrintSettings*, bool) override { return true; }
  using PopupControl::SetValueToTicket;
  int GetSummaryText(vq::host::SummaryInfo&) override { return 0; }
  void PPDCtrlShow() override {}
  void PPDCtrlHide() override {}
  void Hide() override {}
  void Show() override {}
  // Shows page `page`'s rows and hides the others.
  void ShowPage(int page);
};

VQ_PDE_END
