// The Print Features panel: the host-facing panel of FeaturesPlugin. It turns the printer's PPD
// into pages of feature rows (the general options, covers and separator, booklet layout, one or
// more pages per PPD group, advanced features), keeps them consistent with the constraints, the
// paper and the print type, and writes the choices into the job's print settings.
//
// Life cycle: the host creates the panel (factory), asks for its view, then restores its values;
// the first restore (or the first print, whichever comes first) builds every page and row once.
// Printing writes the settings; a save that follows the print does not write them again.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConflictRecheck.h"
#include "FeaturesTables.h"
#include "PFList.h"
#include "PFSetupButton.h"
#include "pde/XPPD.h"
#include "pde/controls/BasePrintPanel.h"
#include "pde/controls/TextControls.h"
#include "pde/namespace.h"
#include "vq/bundle.h"
#include "vq/host/panel.h"

VQ_PDE_BEGIN

class PrintFeaturesPDENT : public BasePrintPanel,
                           public vq::host::PrintPanel,
                           public FeaturesPanelState,
                           public SetupWindowSource {
 public:
  // The host is the callback object for the panel's life; the bundle is the plug-in's.
  PrintFeaturesPDENT(vq::host::PDECallback& host, const vq::bundle::Bundle* bundle);
  ~PrintFeaturesPDENT() override;

  // ---- vq::host::PrintPanel ----
  vq::ui::Container* panelView() override;
  std::string panelName() override;
  std::string panelKind() override;
  std::vector<std::string> supportedPPDOptionKeys() override;
  void willShow() override;
  bool shouldHide() override { return BasePrintPanel::shouldHide(); }
  bool shouldPrint() override;
  bool saveValuesAndReturnError(std::string& error) override;
  bool restoreValuesAndReturnError(std::string& error) override;
  vq::host::SummaryInfo summaryInfo() override;
  void PPDOptionKeyValueDidChange(const std::string&, const std::string&) override {}

  // ---- Building ----
  void CreatePanel(vq::ui::Container* view) override;
  int InitializeUserPane(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  // Builds every page and row; 0, or kNoSupportedKeywordErr when no group holds a supported key.
  int AddUserPaneControl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd);
  // The first open: build once, then load and show the values. False when the help book could
  // not be registered.
  bool SimulationOpenPDE();
  void SetFirstInitialize(bool first) { bFirstInitializePDE = first; }
  bool IsFirstInitialize() const { return bFirstInitializePDE; }

  // ---- Operations controls and windows call ----
  vq::ui::GroupBox* GetFeaturesGroupBox() { return printFeatureGroupBox; }
  StaticTextEditControl* GetFeaturesSetSTextCtrl() { return FeaturesSetSTextCtrl; }
  PFGroupList* GetGroupListCtrl() { return printFeatureGroupListCtrl; }
  // The setup windows made so far; the others arrive with their own features.
  PopupWinInPanel* getSepWnd() override { return separatorWnd_; }
  PopupWinInPanel* getTabMarginWnd() { return tabMarginWnd_; }
  PopupWinInPanel* getBookletMarginWnd() { return bookletMarginWnd_; }
  PopupWinInPanel* getNumInSeqWnd() { return numInSeqWnd_; }
  PopupWinInPanel* getOffsetStackingPagesWnd() override { return offsetPagesWnd_; }
  PopupWinInPanel* getOffsetStackingUnitsWnd() override { return offsetUnitsWnd_; }
  PopupWinInPanel* getTrimmerWnd() { return trimmerWnd_; }
  PopupWinInPanel* getTrimmerTopLowerWnd() { return trimmerTopLowerWnd_; }
  PopupWinInPanel* SetupWindowFor(SetupWindowKind kind) override;

  bool getPrintTypeMailbox() override { return isPrintTypeSavetoMailbox; }
  bool getSpecialPage() override { return isSpecialPage; }
  bool getWatermark() override { return isWatermark; }
  KeywordList getSavetoMailboxConstrainArray() override { return SavetoMailboxConstrainArray; }
  KeywordList getSavetoMailboxConstrainAndRestoreArray() override {
    return SavetoMailboxConstrainAndRestoreArray;
  }
  KeywordList getSpecialPageConstrainAndRestoreArray() override {
    return SpecialPageConstrainAndRestoreArray;
  }
  KeywordList getWatermarkConstrainAndRestoreArray() override {
    return WatermarkConstrainAndRestoreArray;
  }

  bool IsSeparatorOff() override;
  bool IsTabMarginShift() override;
  bool IsTrimmer() override;
  bool IsBookletMarginShift() override;
  bool IsNumberInSequence() override;
  bool IsOffsetStacking();
  int getOffsetStackingValue() override;
  int getTrimmerListValue() override;
  bool IsJobTypeMailbox();
  bool IsSpecialPage();
  bool IsWatermark();

  int Open() override;
  void SetValueFromUIToControl() override;
  // After a choice change only the rows whose marks can have moved are checked again (see
  // ConflictRecheck); with `incremental` false every control is, as the framework's pass does.
  void UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) override;
  void SetIncrementalConflictRecheck(bool incremental) { incrementalRecheck_ = incremental; }
  std::size_t lastConflictRecheckRows() const { return conflictRecheck_.lastRowsChecked(); }

  // State for tests and the benchmark.
  const std::string& productMode() const { return PrintFeaturesMode; }
  const std::vector<std::string>& pageTitles() const { return AllGroupNameStrArray; }
  const std::vector<std::string>& ppdKeywordList() const { return znPPDKeywordList; }
  const XConstraintTable& constraintTable() const { return xppdTable_; }
  int lastBuildResult() const { return lastBuildResult_; }
  // The folders a constraint cache file may come from (the installed ones unless changed).
  void SetConstraintCacheFolders(std::vector<std::filesystem::path> folders) {
    cacheFolders_ = std::move(folders);
  }
  template <class T>
  T* FindRow(std::string_view keyword) {
    for (auto& control : fCtrlGroupArray) {
      auto* row = dynamic_cast<T*>(control.get());
      if (row && row->keyword() == keyword) return row;
    }
    return nullptr;
  }

 private:
  struct BundleLists {
    std::vector<std::string> support;
    std::vector<std::string> noSupport;
    bool Supported(const std::string& keyword) const;
  };

  bool GetCurrentProductType(const vq::bundle::Bundle* bundle);
  void RefreshStateFlags();
  std::string Localize(const char* key) const;
  void BuildConstraintTable(ppd_file_t* ppd);
  void WriteFeatureTickets();
  bool WriteAllValues();
  int NextTag() { return nextTag_++; }
  RowPlace Place(int index, int page) { return {index, page, printFeatureGroupBox}; }
  template <class T>
  T* Add(std::unique_ptr<T> control);
  void AddKeyword(const char* keyword) { znPPDKeywordList.emplace_back(keyword); }

  int GetGroupRealPPDKeyCount(const std::vector<ppd_option_t*>& options, const BundleLists& lists);
  int AddPPDOptionToUserPane(const std::string& title, const std::vector<ppd_option_t*>& options,
                             const BundleLists& lists, int groupNo, int realCount,
                             bool generalGroup, ppd_file_t* ppd);
  // One ordinary row: a title and a list, a check box, or (another UI type) nothing.
  void AddOrdinaryRow(ppd_option_t* option, int index, int page);
  // A title and a list of class T on row `index`.
  template <class T>
  T* AddListRow(const char* keyword, int index, int page, int totalWidth, const PopupIniData* ini,
                const ConstrainInfo* rules, const AccessInfo* access, int tag);
  void CreateCoversSepControl(ppd_file_t* ppd, int page);
  void CreateLayoutControl(ppd_file_t* ppd, int page);
  void CreateAdvancedFeaturesControl(ppd_file_t* ppd, int page);
  // A setup window's layout from the bundle; null (and a log line) when it cannot be loaded.
  std::unique_ptr<vq::ui::Container> LoadWindowLayout(const char* name);
  // Makes a setup window once (the registry owns it) and remembers it in `slot`.
  template <class W>
  void AddSetupWindow(PopupWinInPanel*& slot, const char* nibName, const char* titleKey) {
    if (slot) return;
    if (auto layout = LoadWindowLayout(nibName)) {
      auto window = std::make_unique<W>(std::move(layout), titleKey);
      slot = window.get();
      RunTimeAddNewWindow(std::move(window));
    }
  }
  template <class T>
  T* AddSetupButton(vq::ui::Button* button, const char* titleKey, int index, int page,
                    int ctrlTag = 0);

  vq::host::PDECallback& host_;
  const vq::bundle::Bundle* pluginBundle = nullptr;

  vq::ui::Container* PrintFeaturesView = nullptr;
  vq::ui::Label* FeaturesSetSText = nullptr;
  StaticTextEditControl* FeaturesSetSTextCtrl = nullptr;
  vq::ui::PopUp* printFeatureGroupList = nullptr;
  PFGroupList* printFeatureGroupListCtrl = nullptr;
  vq::ui::GroupBox* printFeatureGroupBox = nullptr;
  vq::ui::Label* pfPopupButtonTitle = nullptr;
  vq::ui::Button* pfSeparatorSetupButton = nullptr;
  vq::ui::Button* pfTabMarginSetupButton = nullptr;
  vq::ui::Button* pfTrimmerSetupButton = nullptr;
  vq::ui::Button* pfBookletMarginSetupButton = nullptr;
  vq::ui::Button* pfOffsetStackingSetupButton = nullptr;
  vq::ui::Button* pfNumInSeqSetupButton = nullptr;

  PFListExt* pfSeparatorListCtrlPtr = nullptr;
  PFCheckBoxExt* pfTabMarginCheckBoxPtr = nullptr;
  PFCheckBoxExt* pfTrimmerCheckBoxPtr = nullptr;
  KPFTRIMMERLISTCTRL* pfTrimmerListCtrlPtr = nullptr;
  PFNonPPDCheckBox* pfBookletMarginCheckBoxPtr = nullptr;
  PFOffsetStackingListCtrl* pOffsetStackingListCtrlPtr = nullptr;
  PFCheckBoxExt* pfNumInSequenceCheckBoxPtr = nullptr;
  PFEjectOptionsListCtrl* pEjectOptionsListCtrlPtr = nullptr;

  KeywordList coversSeparatorKeyArray;
  KeywordList layoutKeyArray;
  std::vector<ppd_option_t*> CoverSeparatorRealOptionKeyArray;
  std::vector<ppd_option_t*> LayoutOptionKeyArray;
  KeywordList SavetoMailboxConstrainArray;
  KeywordList SavetoMailboxConstrainAndRestoreArray;
  KeywordList SpecialPageConstrainAndRestoreArray;
  KeywordList WatermarkConstrainAndRestoreArray;
  bool isPrintTypeSavetoMailbox = false;
  bool isSpecialPage = false;
  bool isWatermark = false;
  bool isLayoutPanelExist = false;
  std::string PrintFeaturesMode;
  std::string currentProductMode;
  bool bFirstInitializePDE = true;
  bool isShouldPrintCalled = false;

  std::optional<std::string> panelName_;
  // The keywords this panel turned into rows; the extended-constraint table is built for them.
  std::vector<std::string> znPPDKeywordList;
  XConstraintTable xppdTable_{kXConstraintBucketHint};
  std::vector<std::filesystem::path> cacheFolders_;
  std::vector<ppd_option_t*> generalOptions_;
  int nextTag_ = kFirstRowTag;
  PopupWinInPanel* separatorWnd_ = nullptr;  // owned by the window registry
  PopupWinInPanel* tabMarginWnd_ = nullptr;
  PopupWinInPanel* bookletMarginWnd_ = nullptr;
  PopupWinInPanel* numInSeqWnd_ = nullptr;
  PopupWinInPanel* offsetPagesWnd_ = nullptr;
  PopupWinInPanel* offsetUnitsWnd_ = nullptr;
  PopupWinInPanel* trimmerWnd_ = nullptr;
  PopupWinInPanel* trimmerTopLowerWnd_ = nullptr;
  int lastBuildResult_ = 0;
  ConflictRecheck conflictRecheck_;
  bool incrementalRecheck_ = true;
};

VQ_PDE_END
