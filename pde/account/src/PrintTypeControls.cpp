#include "PrintTypeControls.h"

#include <cstring>

#include "PrintTypeFields.h"

#include "PrintTypePDENT.h"
#include "PrintTypeTables.h"
#include "PrintTypeText.h"
#include "PrintTypeWindows.h"
#include "pde/HelpBook.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"
#include "pde/ResultCodes.h"

VQ_PDE_BEGIN

namespace {

// Gives null when the parent is not a setup window, so callers test the result.
PopupWinInPanel* WindowOf(BasePrintPanel* panel) { return dynamic_cast<PopupWinInPanel*>(panel); }

}  // namespace

// ---- Labels ------------------------------------------------------------------------------------

void PTStaticTextEditControl::CreateControl(vq::ui::Widget* widget, const char* titleKey) {
  StaticTextEditControl::CreateControl(widget, nullptr, nullptr, nullptr,
                                       vq::prefs::Domain::CurrentUser, nullptr, titleKey);
}

void PTPWStaticTextEditControl::CreateControl(vq::ui::Widget* widget, const char* titleKey,
                                              const char* passcodeKey) {
  // The key must be stored before InitializeCtrl runs, because the minimum is looked up with it
  // there.
  PTStaticTextEditControl::CreateControl(widget, titleKey);
  passcodeKey_ = passcodeKey;
}

bool PTPWStaticTextEditControl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // Read before the base call, so that a title set during initialization already shows this
  // printer's minimum and not the initial 0.
  minimum_ = SecurePasscodeMinimum(ppd, passcodeKey_);
  return PTStaticTextEditControl::InitializeCtrl(bundle, ppd);
}

bool PTPWStaticTextEditControl::ReInitializeCtrl(const vq::bundle::Bundle* bundle,
                                                 ppd_file_t* ppd) {
  return InitializeCtrl(bundle, ppd);
}

bool PTPWStaticTextEditControl::InitializeTitle(const vq::bundle::Bundle* bundle) {
  if (!summarytextRef) return false;
  std::string title = LocalizedString(bundle, LocalizeTableName, summarytextRef);
  // With a minimum of 4 the placeholder becomes "4". When ReplacePlaceholder returns nothing, the
  // localized title is used as it is.
  if (auto replaced = ReplacePlaceholder(title, std::to_string(minimum_))) title = *replaced;
  if (auto* l = label()) l->setText(title);
  return true;
}

// ---- Print type list ---------------------------------------------------------------------------

void PTListCtrl::CreateControl(vq::ui::Widget* widget, const char* mailboxKeyword,
                               const PopupIniData* iniData, const ConstrainInfo* constrain,
                               const AccessInfo* access, vq::prefs::Domain domain,
                               ControlList validateArray, const char* summaryKey, const char*) {
  PopupControl::CreateControl(widget, iniData, constrain, access, domain);
  mailboxKeyword_ = mailboxKeyword;
  validateArray_ = validateArray;
  summaryKey_ = summaryKey;
}

bool PTListCtrl::InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  if (!listctrlIniDataPtr) return true;
  auto* list = popup();
  if (!list) return false;
  list->removeAllItems();
  if (!list->hasMenu()) return false;
  isMailBoxPPDKey_ = HasMailBoxSupport(ppd, mailboxKeyword_);
  items_ = BuildPrintTypeMenu(listctrlIniDataPtr->itemKeys, isMailBoxPPDKey_,
                              EnabledPrintTypeItems(ppd));
  // Rows and items_ keep the same order, so row i is print type i + 1. Each row also carries its
  // untranslated key as its object, which GetSummaryText reads back later.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    std::string title = LocalizedString(bundle, LocalizeTableName, items_[i].key);
    if (title == vq::bundle::kNoTranslation) title = items_[i].key;
    list->addItem(title, items_[i].key);
    list->setItemEnabled(static_cast<int>(i), items_[i].enabled);
  }
  return true;
}

bool PTListCtrl::SetControlValueToUI() {
  // The stored value may not suit this printer's menu, so it is corrected against the items and
  // the list's enabled state before the base class shows it. The corrected number replaces the
  // control's value.
  if (auto* list = popup(); list && HasDataBlocks())
    SetControlInt(CorrectPrintTypeValue(ControlInt(), items_, list->isEnabled()));
  return PopupControl::SetControlValueToUI();
}

int PTListCtrl::shownPrintType() const {
  auto* list = popup();
  return list ? list->selectedIndex() + 1 : 0;
}

// UIInt() is 1-based and rows are 0-based, so a value of 3 selects row 2. The maximum turns a
// value of 0 into row 0 instead of -1.
void PTListCtrl::SelectPrevious() {
  if (auto* list = popup()) list->selectIndex(std::max(UIInt(), 1) - 1);
}

bool PTListCtrl::UIEventHandler() {
  auto* list = popup();
  if (!list) return false;
  const int n = list->selectedIndex();
  // Choosing the current type again, or the first row, opens no window. For example, with UIInt()
  // at 2, row 1 is the current choice because 1 + 1 is 2.
  if (n + 1 == UIInt() || n == 0) return PopupControl::UIEventHandler();
  PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr);
  // Rows 1 to 4 map to print types 2 to 5, the ones with a setup window. Another row, or a missing
  // panel or window, puts the previous selection back. That works because UIInt() still holds the
  // old choice until the base handler has run.
  PTSetupWindow* window = panel && n >= 1 && n <= 4 ? panel->SetupWindowFor(n + 1) : nullptr;
  if (!window) {
    SelectPrevious();
    return false;
  }
  window->ActivateWindow();
  return PopupControl::UIEventHandler();
}

// The list stays out of the summary while it is hidden or while a constraint is holding it.
bool PTListCtrl::ToGetSummaryText() {
  return ControlPtr && !ControlPtr->isHidden() && ctrlConstrainCount <= 0;
}

int PTListCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  auto* list = popup();
  if (!list || !summaryKey_ || !ToGetSummaryText()) return 0;
  const int index = list->selectedIndex();
  // Nothing selected gives -1, which must not reach itemObject.
  if (index < 0 || index >= list->itemCount()) return 0;
  const std::string key = Localized(summaryKey_);
  std::string value = Localized(list->itemObject(index).c_str());
  if (value == vq::bundle::kNoTranslation) value = list->itemObject(index);
  // The text is stored under its title and the title is also appended to the order list, so both
  // have to be updated together. The return value is 0 whether or not an entry was added.
  summary.entries[key] = value;
  summary.order.push_back(key);
  return 0;
}

// ---- Buttons -----------------------------------------------------------------------------------

bool PTSetupButton::UIEventHandler() {
  PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr);
  PTListCtrl* list = panel ? panel->getPrintTypeListCtrlPtr() : nullptr;
  if (!list) return false;
  // Brings the control up to date with the widget first; shownPrintType then reads the widget
  // itself.
  list->GetValueFromUI();
  const int value = list->shownPrintType();
  // Normal print has nothing to set up, so the click counts as handled.
  if (value == kPrintTypeNone) return true;
  PTSetupWindow* window = panel->SetupWindowFor(value);
  if (!window) return false;
  window->ActivateWindow();
  return true;
}

bool PTDefaultButton::UIEventHandler() {
  if (!ctrlParentPanelPtr) return false;
  // The defaults go to the widgets first and are then read back into the controls. In the other
  // order the controls would take the old widget values.
  ctrlParentPanelPtr->SetDefaultValueToUI();
  ctrlParentPanelPtr->SetValueFromUIToControl();
  return true;
}

bool PrintTypeHelpBtn::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseButton::InitializeCtrl(bundle, ppd);
  // Cleared first, so that initializing again with another PPD cannot keep the previous page. An
  // empty page makes UIEventHandler return false without opening anything.
  page_.clear();
  if (ppd_attr_t* attr = ppdFindAttr_ALT(
          ppd, FixPPDKeywordAccordingToType(ppd, kPrintTypeSettingsKey).c_str(), nullptr);
      attr && attr->value) {
    const std::string part1 = GetAppResourceName(attr->value, 1);
    if (IsSafeResourceName(part1)) page_ = kPrintTypeHelpPrefix + part1 + ".htm";
  }
  if (ControlPtr && ControlPtr->tag() == PrintTypeHelpButtonTag) ControlPtr->setHidden(true);
  return true;
}

bool PrintTypeHelpBtn::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return InitializeCtrl(bundle, ppd);
}

bool PrintTypeHelpBtn::UIEventHandler() {
  if (page_.empty() || !ctrlParentPanelPtr) return false;
  const vq::bundle::Bundle* bundle = ctrlParentPanelPtr->GetPDEBundleRef();
  // Only a button whose parent is the panel itself marks help as handled; for another parent the
  // cast gives null and just the page is opened.
  if (PrintTypePDENT* panel = dynamic_cast<PrintTypePDENT*>(ctrlParentPanelPtr))
    panel->setHelpHandled();
  return GotoHelpPage(bundle, page_, "", kHelpBookTitleKey) == kNoErr;
}

void PrintTypeHelpBtn::ResetStatus() {
  BaseButton::ResetStatus();
  // Hidden again after the base reset, so that a reset cannot leave the panel's own button
  // showing.
  if (ControlPtr && ControlPtr->tag() == PrintTypeHelpButtonTag) ControlPtr->setHidden(true);
}

// ---- Document-name type list -------------------------------------------------------------------

void PTListCtrlExt::CreateControl(vq::ui::Widget* widget, const PopupIniData* iniData,
                                  const ConstrainInfo* constrain, const AccessInfo* access,
                                  vq::prefs::Domain domain, ControlList validateArray,
                                  const char* summaryKey) {
  PopupControl::CreateControl(widget, iniData, constrain, access, domain);
  validateArray_ = validateArray;
  summaryKey_ = summaryKey;
}

bool PTListCtrlExt::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // The default depends on the product type, so it is set before the base class initializes the
  // list.
  if (PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr))
    iniDefault_ = PrintTypePDENT::DefaultDocumentListType(panel->getPDEType());
  return PopupControl::InitializeCtrl(bundle, ppd);
}

bool PTListCtrlExt::SetControlValueToUI() {
  PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr);
  auto* list = popup();
  if (!panel || !list || !HasDataBlocks()) return false;
  // A reference to the panel's shared value, so the corrections below reach the other setup
  // windows too. A disabled list forces 1, and a number outside the menu, such as 4 with three
  // items, becomes the product's default.
  std::int32_t& block = panel->getPrintTypeDocumentListDataBlk();
  if (!list->isEnabled()) block = 1;
  if (block < 1 || block > list->itemCount()) block = iniDefault_;
  SetControlInt(block);
  return PopupControl::SetControlValueToUI();
}

void PTListCtrlExt::SetValueFromUIToControl() {
  PopupControl::SetValueFromUIToControl();
  // Runs after the base call, so that the shared value receives the new choice and not the one
  // before it.
  if (PrintTypePDENT* panel = PrintTypePanelOf(ctrlParentPanelPtr); panel && HasDataBlocks())
    panel->getPrintTypeDocumentListDataBlk() = ControlInt();
}

bool PTListCtrlExt::UIEventHandler() {
  auto* list = popup();
  if (!list) return false;
  if (list->selectedIndex() + 1 != UIInt()) {
    // Fields are checked only when the choice really changes. A false result from InvalidateData
    // means the field refuses the change: the old row is selected again, for example row 1 for a
    // UIInt() of 2, and the base handler is not run.
    for (const ControlID* id : validateArray_) {
      BaseControl* field = FindControl(id);
      if (field && !field->InvalidateData()) {
        list->selectIndex(std::max(UIInt(), 1) - 1);
        return false;
      }
    }
  }
  return PopupControl::UIEventHandler();
}

int PTListCtrlExt::GetSummaryText(vq::host::SummaryInfo& summary) {
  auto* list = popup();
  if (!list || !summaryKey_) return 0;
  const int index = list->selectedIndex();
  if (index < 0 || index >= list->itemCount()) return 0;
  const std::string key = Localized(summaryKey_);
  std::string value = Localized(list->itemObject(index).c_str());
  if (value == vq::bundle::kNoTranslation) value = list->itemObject(index);
  summary.entries[key] = value;
  summary.order.push_back(key);
  return 0;
}

// ---- Setup window buttons ----------------------------------------------------------------------

bool SetupWndOKButton::UIEventHandler() {
  // The result of OnOK is passed on, so a refusal by the window reaches the caller. Cancel and
  // Restore below return true whatever happens.
  if (auto* window = WindowOf(ctrlParentPanelPtr)) return window->OnOK();
  return false;
}

bool SetupWndCancelButton::UIEventHandler() {
  if (auto* window = WindowOf(ctrlParentPanelPtr)) window->OnCancel();
  return true;
}

bool SetupWndDefaultButton::UIEventHandler() {
  if (auto* window = WindowOf(ctrlParentPanelPtr)) window->OnRestoreDefaults();
  return true;
}

VQ_PDE_END
