/*
 * Binds pop-up menus and check boxes to PPD options. Initialisation reads conflict rows, default
 * and title from the PPD and caches the option's choices. A user event asks the host callback to
 * mark the selected choice: acceptance refreshes the panel's conflicts, refusal puts the widget
 * back. In the other direction, Open refreshes conflicts, loads the marked choice into the data
 * block and shows it. Pop-ups store the item index plus one, so 0 can mean no match, while check
 * boxes store 0 or 1.
 */
#include "pde/controls/PPDChoiceControls.h"

#include <algorithm>
#include <cstring>

#include "pde/PPDQueries.h"
#include "pde/controls/BasePrintPanel.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

// Texts pass through fixed buffers on their way to the widgets: a text that does not fit is shown
// empty rather than cut.
std::string ThroughBuffer(const std::string& text, std::size_t bufferSize) {
  // One byte is kept for the terminator: with a size of 100, a text of 99 bytes passes and one of
  // 100 comes back empty.
  return text.size() < bufferSize ? text : std::string();
}

// A check box's summary value passes through a buffer of this size (terminator included).
constexpr std::size_t kSummaryValueCapacity = 24;

vq::host::PDECallback* CallbackOf(BasePrintPanel* panel) {
  return panel ? panel->GetCurrentPDECallbackObj() : nullptr;
}

}  // namespace

// ---- PPD binding -------------------------------------------------------------------------------

template <class Base>
bool PPDBinding<Base>::SetDefaultValueToUI() {
  BaseControl::SetDefaultValueToUI();
  BasePrintPanel* panel = this->ctrlParentPanelPtr;
  // Has to follow the base call, because both SetPPD versions here send what the widget currently
  // shows. The result is dropped, so a refusal by the host still returns true.
  if (ppd_file_t* ppd = panel ? panel->GetCurrentPPD() : nullptr) SetPPD(ppd);
  return true;
}

// The order matters. Conflicts come first because the pop-up's GetValueToPreset checks the marked
// index against the rows that step refills. The loaded value is then shown, and the simulated
// event runs last, when data block and widget have been brought into step. Without a panel or a
// PPD nothing is touched.
template <class Base>
int PPDBinding<Base>::Open() {
  BasePrintPanel* panel = this->ctrlParentPanelPtr;
  ppd_file_t* ppd = panel ? panel->GetCurrentPPD() : nullptr;
  if (!ppd) return 0;
  this->UpdateConflictsPanelControlFromPPD(ppd);
  this->GetValueToPreset();
  this->SetControlValueToUI();
  this->SimulationUIEventHandler();
  return 0;
}

// The template bodies live in this source file, so a base class has to be instantiated here to be
// usable elsewhere; another base without such a line would fail at link time.
template class PPDBinding<PopupControl>;
template class PPDBinding<CheckBox>;

// ---- PPDPopupControl -------------------------------------------------------------------------

void PPDPopupControl::CreateControl(vq::ui::Widget* widget, const char* ppdKey,
                                    const PopupIniData* iniData, const ConstrainInfo* constrain,
                                    const AccessInfo* access, vq::prefs::Domain domain,
                                    const ControlID* titleControl) {
  PopupControl::CreateControl(widget, iniData, constrain, access, domain);
  kPPDMainKey = ppdKey ? ppdKey : "";
  ctrlIDTitleExPtr = titleControl;
}

// Clears before it checks, so a failed call leaves no rows. PPDMarkOptionByIndex then reports
// success without calling the host.
bool PPDPopupControl::RefillRows(ppd_file_t* ppd) {
  ctrlPPDInfoArrayRef.clear();
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (!ppd || !table || kPPDMainKey.empty()) return false;
  InitializeValueFromPPD(ppd, table, &ctrlPPDInfoArrayRef, kPPDMainKey.c_str());
  return true;
}

bool PPDPopupControl::InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  if (!RefillRows(ppd)) return false;
  ReInitializeMenu(bundle);
  if (auto* list = popup()) list->selectIndex(0);
  if (!ctrlPPDInfoArrayRef.empty()) {
    std::optional<std::string> defaultChoice;
    GetUIDefaultFromPPD(defaultChoice);
    // The position is one-based: a match in the third row gives 3, while 0 means the PPD's default
    // is not among the rows and iniDefault_ keeps its earlier value.
    if (int index = GetDefaultValueFromPPD(defaultChoice); index > 0) iniDefault_ = index;
    std::optional<std::string> title;
    GetUITitleFromPPD(ppd, kPPDMainKey.c_str(), title);
    titleTextRef = title.value_or("");
    SetTitleWithCFStringEx(titleTextRef);
  }
  // The option points into the PPD's own data, so it is valid only while that PPD stays open. The
  // cached choices are what later turn an item index into the text sent to the host.
  m_ptPPDOptions = ppdFindOption(ppd, kPPDMainKey.c_str());
  m_paPPDChoices = ArrayFromPPDOption(m_ptPPDOptions);
  return true;
}

// With no rows the old items stay in place instead of leaving an empty menu.
void PPDPopupControl::ReInitializeMenu(const vq::bundle::Bundle*) {
  auto* list = popup();
  if (!list || ctrlPPDInfoArrayRef.empty()) return;
  list->removeAllItems();
  // Items are added in row order, so an item index can be used directly as a row index in the rest
  // of the class.
  for (const ConflictRow& row : ctrlPPDInfoArrayRef)
    list->addItem(ThroughBuffer(row[2], 100), ThroughBuffer(row[1], 100));
}

void PPDPopupControl::SetTitleWithCFStringEx(const std::string& title) {
  BaseControl* label = FindControl(ctrlIDTitleExPtr);
  if (!label) return;
  // The colon is for the label alone; titleTextRef keeps the plain title, which also serves as the
  // summary key.
  std::string text = title + ":";
  label->SetExternalValueToUI(text.c_str(), static_cast<int>(text.size()));
}

void PPDPopupControl::HideTitleCtrl() {
  if (BaseControl* label = FindControl(ctrlIDTitleExPtr); label && label->GetControlPtr())
    label->GetControlPtr()->setHidden(true);
}

int PPDPopupControl::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  if (!RefillRows(ppd)) return 0;
  auto* list = popup();
  if (!list) return 0;
  // The panel and its table need no second check, because RefillRows returns true only after
  // finding both.
  XConstraintTable* table = ctrlParentPanelPtr->Getxppd();
  for (std::size_t i = 0; i < ctrlPPDInfoArrayRef.size(); ++i) {
    const ConflictRow& row = ctrlPPDInfoArrayRef[i];
    const bool conflicted = row[3] == kConflictTrue;
    // Set for rows without a conflict too, so an item greyed by an earlier pass becomes selectable
    // again once its conflict is gone.
    list->setItemEnabled(static_cast<int>(i), !conflicted);
    // A greyed item names the marked choice that rules it out.
    if (!conflicted) continue;
    const ppd_choice_t* cause = MarkedConflictingChoice(ppd, table, row[0].c_str(), row[1].c_str());
    list->setItemDisabledReason(static_cast<int>(i), ChoiceConflictReason(ppd, cause));
  }
  return 0;
}

std::string PPDPopupControl::DisablingReason() { return ChoiceReason(titleTextRef); }

bool PPDPopupControl::UIEventHandler() {
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  if (ppd) {
    if (SetPPD(ppd)) {
      // Marking one option can change the conflicts of every other.
      ctrlParentPanelPtr->UpdateConflictsPanelControlFromPPD(ppd);
      valueDidChange = true;
    } else if (auto* list = popup()) {
      // The host refused, so the list returns to the value in the UI block, which this handler has
      // not changed. That value is one-based: 3 selects item 2, and 0 is clamped to item 0.
      list->selectIndex(std::max(UIInt() - 1, 0));
    }
  }
  // Called last, so the base handler sees the selection after a possible rollback. The check box
  // calls it first and therefore has to undo its effects on refusal.
  return BaseControl::UIEventHandler();
}

bool PPDPopupControl::SetPPD(ppd_file_t* ppd) {
  auto* list = popup();
  return PPDMarkOptionByIndex(ppd, list ? list->selectedIndex() : -1);
}

// Sends the stored value, not the list's selection. A stored 4 marks choice 3; a value below 1
// means there is nothing to restore and counts as success.
bool PPDPopupControl::RestorePPD(ppd_file_t* ppd) {
  int value = ControlInt();
  if (value < 1) return true;
  return PPDMarkOptionByIndex(ppd, value - 1);
}

// The PPD argument is unused, as the change goes through the host callback, which may refuse it.
// No selection or no rows counts as success, but an index beyond the cached choices or a missing
// callback counts as a refusal.
bool PPDPopupControl::PPDMarkOptionByIndex(ppd_file_t*, int index) {
  if (index < 0 || ctrlPPDInfoArrayRef.empty()) return true;
  if (static_cast<std::size_t>(index) >= m_paPPDChoices.size()) return false;
  vq::host::PDECallback* callback = CallbackOf(ctrlParentPanelPtr);
  if (!callback) return false;
  return callback->willChangePPDOptionKeyValue(
      kPPDMainKey, m_paPPDChoices[static_cast<std::size_t>(index)]->ppdTitle());
}

bool PPDPopupControl::GetValueToPreset() {
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  if (!m_ptPPDOptions || ctrlDataBlkPtr.empty()) return false;
  int index = GetIndexOfMarkedOptionWithKey(m_ptPPDOptions, ppd, kPPDMainKey.c_str());
  // An index outside the rows has no menu item to stand for it, so the stored value is left as it
  // was.
  if (index < 0 || static_cast<std::size_t>(index) >= ctrlPPDInfoArrayRef.size()) return false;
  ConvertFromPresetIndex(index);
  return true;
}

// Marked choice 0 is stored as 1; RestorePPD and SetControlValueToUI subtract the one again.
void PPDPopupControl::ConvertFromPresetIndex(int index) { SetControlInt(index + 1); }

bool PPDPopupControl::SetControlValueToUI() {
  auto* list = popup();
  if (!list || !HasDataBlocks()) return true;
  int before = list->selectedIndex();
  list->selectIndex(ControlInt() - 1);
  // Compares what the list reports after the call, not the index asked for, so a request that
  // leaves the selection where it was is not recorded as a change.
  if (list->selectedIndex() != before) valueDidChange = true;
  return true;
}

bool PPDPopupControl::ToGetSummaryText() { return ctrlConstrainCount <= 0 && ctrlHideCount < 1; }

int PPDPopupControl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!ToGetSummaryText() || titleTextRef.empty()) return 0;
  auto* list = popup();
  int selected = list ? list->selectedIndex() : -1;
  if (selected < 0 || static_cast<std::size_t>(selected) >= ctrlPPDInfoArrayRef.size()) return 0;
  // The title enters the order list once. A second control with the same title replaces the value
  // but keeps the first one's position.
  if (!summary.entries.count(titleTextRef)) summary.order.push_back(titleTextRef);
  summary.entries[titleTextRef] = ctrlPPDInfoArrayRef[static_cast<std::size_t>(selected)][2];
  return 0;
}

int PPDPopupControl::GetUIDefaultFromPPD(std::optional<std::string>& out) {
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  if (!ppd) {
    out.reset();
    return 0;
  }
  // The qualified name is required: inside the class the plain name finds this one-parameter
  // method and hides the namespace function.
  return ::vqpde::GetUIDefaultFromPPD(ppd, kPPDMainKey.c_str(), out);
}

// Returns a one-based position with 0 for no match, unlike GetIndexByStr, which is zero-based and
// returns -1.
int PPDPopupControl::GetDefaultValueFromPPD(const std::optional<std::string>& choice) {
  if (!choice) return 0;
  for (std::size_t i = 0; i < ctrlPPDInfoArrayRef.size(); ++i)
    if (ctrlPPDInfoArrayRef[i][1] == *choice) return static_cast<int>(i) + 1;
  return 0;
}

// The pointer belongs to a row's string, so it becomes invalid at the next RefillRows, which each
// conflict update performs.
const char* PPDPopupControl::GetUISelectStr() {
  int index = ControlInt() - 1;
  if (index < 0 || static_cast<std::size_t>(index) >= ctrlPPDInfoArrayRef.size()) return nullptr;
  return ctrlPPDInfoArrayRef[static_cast<std::size_t>(index)][1].c_str();
}

int PPDPopupControl::GetSFStringArrayIndex(const char* choice) { return GetIndexByStr(choice); }

int PPDPopupControl::GetIndexByStr(const char* choice) {
  if (!choice) return -1;
  for (std::size_t i = 0; i < ctrlPPDInfoArrayRef.size(); ++i)
    if (ctrlPPDInfoArrayRef[i][1] == choice) return static_cast<int>(i);
  return -1;
}

int PPDPopupControl::GetIndexByControl(const int* index) { return index ? *index : -1; }

// ---- PPDCheckBox -----------------------------------------------------------------------------

void PPDCheckBox::CreateControl(vq::ui::Widget* widget, const char* ppdKey,
                                const CheckBoxIniData* iniData, const ConstrainInfo* constrain,
                                const AccessInfo* access, vq::prefs::Domain domain) {
  CheckBox::CreateControl(widget, iniData, constrain, access, domain);
  kPPDMainKey = ppdKey ? ppdKey : "";
  ctrlPPDInfoArrayRef.clear();
}

// A PPD may list the two choices in either order. With False first, value 1 gives index 1; with
// True first, it gives index 0. A missing option is treated like the second order.
int PPDCheckBox::ChoiceIndexForValue(int value) const {
  bool firstIsFalse = m_ptPPDOptions && m_ptPPDOptions->num_choices > 0 &&
                      std::strcmp(m_ptPPDOptions->choices[0].choice, "False") == 0;
  if (firstIsFalse) return value ? 1 : 0;
  return value ? 0 : 1;
}

bool PPDCheckBox::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  std::optional<std::string> title;
  GetUITitleFromPPD(ppd, kPPDMainKey.c_str(), title);
  bool titled = title.has_value() && !title->empty();
  if (titled) {
    titleTextRef = *title;
    if (auto* b = button()) b->setTitle(titleTextRef);
  }
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (ppd && table) {
    ctrlPPDInfoArrayRef.clear();
    InitializeValueFromPPD(ppd, table, &ctrlPPDInfoArrayRef, kPPDMainKey.c_str());
    std::optional<std::string> defaultChoice;
    ::vqpde::GetUIDefaultFromPPD(ppd, kPPDMainKey.c_str(), defaultChoice);
    if (GetDefaultValueFromPPD(defaultChoice) == 1) iniDefault_ = 1;
  }
  if (titled && !HasDataBlocks()) {
    // One 32-bit value is enough for the state. Existing blocks are kept, so initialising again
    // does not discard the value in them.
    AllocateDataBlocks(sizeof(std::int32_t));
    ctrlDataSize = sizeof(std::int32_t);
  }
  m_ptPPDOptions = ppd ? ppdFindOption(ppd, kPPDMainKey.c_str()) : nullptr;
  m_paPPDChoices = ArrayFromPPDOption(m_ptPPDOptions);
  choiceTexts_.clear();
  if (m_ptPPDOptions) {
    // PPD texts use the encoding of their file, so they are decoded to UTF-8 once here. A text
    // that cannot be decoded still adds an empty entry, which keeps choiceTexts_ aligned with the
    // option's choices.
    vq::text::Encoding encoding{};
    GetCFStringEncodingFromPPD(ppd, encoding);
    for (int i = 0; i < m_ptPPDOptions->num_choices; ++i)
      choiceTexts_.push_back(
          vq::text::DecodeToUtf8(m_ptPPDOptions->choices[i].text, encoding).value_or(""));
  }
  return titled;
}

int PPDCheckBox::GetDefaultValueFromPPD(const std::optional<std::string>& choice) {
  return choice && *choice == "True" ? 1 : 0;
}

bool PPDCheckBox::GetValueToPreset() {
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  if (!ppd || !m_ptPPDOptions || ctrlDataBlkPtr.empty()) return false;
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, kPPDMainKey.c_str());
  // No marked choice, or one other than True, is stored as 0.
  SetControlInt(marked && std::strcmp(marked->choice, "True") == 0 ? 1 : 0);
  return true;
}

bool PPDCheckBox::UIEventHandler() {
  BaseControl::UIEventHandler();
  ppd_file_t* ppd = ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPPD() : nullptr;
  if (!ppd) return true;
  if (SetPPD(ppd)) {
    ctrlParentPanelPtr->UpdateConflictsPanelControlFromPPD(ppd);
    valueDidChange = true;
  } else if (auto* b = button()) {
    // The host refused: put the box back and take back the rules the refused state applied.
    int refused = b->state();
    int previous = UIInt();
    // For a refused tick, refused is 1 and previous is 0. The block is set to 1 and the widget to
    // 0, so the second base call runs on the reverse of the click; the last line then leaves the
    // block at 0 as well.
    SetUIInt(refused);
    b->setState(previous);
    BaseControl::UIEventHandler();
    SetUIInt(previous);
  }
  return true;
}

bool PPDCheckBox::SetPPD(ppd_file_t* ppd) {
  return PPDMarkOptionByIndex(ppd, ChoiceIndexForValue(WidgetState()));
}

// Takes the stored value where SetPPD takes the widget's state, so a loaded value can be sent to
// the host before the box shows it.
bool PPDCheckBox::RestorePPD(ppd_file_t* ppd) {
  return PPDMarkOptionByIndex(ppd, ChoiceIndexForValue(ControlInt()));
}

bool PPDCheckBox::PPDMarkOptionByIndex(ppd_file_t*, int index) {
  if (index < 0 || ctrlPPDInfoArrayRef.empty()) return true;
  if (!m_ptPPDOptions || index >= m_ptPPDOptions->num_choices) return false;
  vq::host::PDECallback* callback = CallbackOf(ctrlParentPanelPtr);
  if (!callback) return false;
  // Sends the choice keyword, such as True, whereas the pop-up sends the result of ppdTitle().
  return callback->willChangePPDOptionKeyValue(kPPDMainKey, m_ptPPDOptions->choices[index].choice);
}

bool PPDCheckBox::SetControlValueToUI() {
  auto* b = button();
  if (!b || !HasDataBlocks()) return true;
  int before = b->state();
  b->setState(ControlInt());
  if (b->state() != before) valueDidChange = true;
  return true;
}

int PPDCheckBox::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (titleTextRef.empty() || !m_ptPPDOptions || ctrlDataBlkPtr.empty()) return 0;
  // The text follows the stored value, not the widget: a stored 1 with the choices False, True
  // shows the text of choice 1.
  int index = ChoiceIndexForValue(ControlInt());
  if (index < 0 || static_cast<std::size_t>(index) >= choiceTexts_.size()) return 0;
  // The decoded text when it fits the summary's 23 bytes; a longer one is shown empty rather
  // than cut.
  const std::string& text = choiceTexts_[static_cast<std::size_t>(index)];
  std::string value = text.size() < kSummaryValueCapacity ? text : std::string();
  if (!summary.entries.count(titleTextRef)) summary.order.push_back(titleTextRef);
  summary.entries[titleTextRef] = value;
  return 0;
}

VQ_PDE_END
