/*
 * Implements the rows of the features panel: title labels, pop-up lists and check boxes backed by
 * PPD options, a check box without a PPD option, and the list that switches pages. A list keeps
 * its value counted from 1 while widgets and PPD choices count from 0, so conversions by one recur
 * throughout. After a change, UpdateConflictsPanelControlFromPPD greys what PPD constraints, the
 * chosen paper or a panel lock rule out and records a reason for it. Locks come from LockStateFor,
 * which every later step asks again, so that loading, committing and summarizing agree on when the
 * default replaces the user's choice. SetValueToTicket finally marks the choice in the PPD, and
 * some classes also write a ticket of their own.
 */
#include "PFList.h"

#include <algorithm>
#include <cstring>

#include "pde/PPDQueries.h"
#include "pde/SettingsAndSession.h"

VQ_PDE_BEGIN

namespace {

// A row's widget in its cell of the page grid; the toolkit gives it its size.
template <class T>
vq::ui::Widget* AddRowWidget(vq::ui::Toolkit& toolkit, const RowPlace& place, RowColumn column,
                             int span, int tag) {
  // Once added, the widget belongs to the box, and the returned pointer is only borrowed. Callers
  // must be ready for null, which they get for a row that has no box.
  auto widget = toolkit.create<T>({}, tag);
  if (!place.box) return nullptr;  // a row without its box is never shown, so it is not made
  return place.box->addChild(std::move(widget), RowCell(place.index, column, span));
}

// Gives null for a panel without the features state as well as for a null panel, so one test at
// the caller covers both.
FeaturesPanelState* StateOf(BasePrintPanel* panel) {
  return dynamic_cast<FeaturesPanelState*>(panel);
}

ppd_file_t* PPDOf(BasePrintPanel* panel) { return panel ? panel->GetCurrentPPD() : nullptr; }

// True when `name` (row keyword ":" choice) conflicts with any of `choices` of `option`.
template <class Test>
bool AnyConflict(const std::vector<std::string>& choices, const std::string& option, Test&& test) {
  // Stops at the first hit and is false for an empty list. PFCheckBox depends on the early stop:
  // its test notes the conflicting choice as a side effect, and the first one found is the one
  // explained to the user.
  return std::any_of(choices.begin(), choices.end(),
                     [&](const std::string& choice) { return test(option, choice); });
}

// The paper test shared by lists and check boxes: page sizes, then media types, then colours.
template <class Test>
bool PaperConflict(ppd_file_t* ppd, const PaperSelection& paper, Test&& test) {
  // The || chain keeps the groups in order and skips the rest after a hit. Only the colour keyword
  // is translated for the PPD at hand; the other two are used under their fixed names.
  return AnyConflict(paper.pageSizes, "PageSize", test) ||
         AnyConflict(paper.mediaTypes, "MediaType", test) ||
         AnyConflict(paper.mediaColors, FixPPDKeywordAccordingToType(ppd, "VQMediaColor"), test);
}

}  // namespace

// ---- Shared state
// --------------------------------------------------------------------------------

std::vector<std::string> SplitKeywordArray(std::string_view text) {
  // Splits at commas, trims spaces and tabs from both ends of a piece and drops pieces that end up
  // empty. For example " A4, ,Letter" gives "A4" and "Letter", and an empty text gives an empty
  // list.
  std::vector<std::string> out;
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (!piece.empty()) out.emplace_back(piece);
    // Needed for termination: npos + 1 wraps round to 0, so without this break the last piece
    // would be read again forever.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

PaperSelection PaperSelection::FromSettings(const vq::host::PrintSettings* settings) {
  PaperSelection paper;
  // Without settings all lists stay empty, which the paper test treats as no conflict, so nothing
  // is ruled out for lack of information.
  if (!settings) return paper;
  auto read = [settings](const char* key) {
    auto value = settings->GetValue(key);
    return value ? SplitKeywordArray(*value) : std::vector<std::string>();
  };
  paper.pageSizes = read(kPageSizeArrayTicket);
  paper.mediaTypes = read(kMediaTypeArrayTicket);
  paper.mediaColors = read(kMediaColorArrayTicket);
  // A missing flag becomes an empty string, which can't equal the "1" that IsPaperConflicted looks
  // for.
  paper.interposer = settings->GetValue(kWhetherInterposerTicket).value_or("");
  return paper;
}

// Works out whether a row is locked and how. A plain lock only greys the row and keeps its value;
// a restoring lock also makes callers use the default. A panel without the features state locks
// nothing.
LockState LockStateFor(BasePrintPanel* panel, std::string_view keyword) {
  LockState state;
  FeaturesPanelState* s = StateOf(panel);
  if (!s) return state;
  const bool mailbox = s->getPrintTypeMailbox();
  if (mailbox && ListHasKeyword(s->getSavetoMailboxConstrainArray(), keyword)) {
    state.disabled = true;
    state.reasonKey = "Disabled Reason Mailbox";
  }
  const bool mailboxRestores =
      mailbox && ListHasKeyword(s->getSavetoMailboxConstrainAndRestoreArray(), keyword);
  // Each condition needs both the feature switched on and the keyword in that feature's list, so a
  // listed row stays free while the feature is off.
  const bool specialPages =
      s->getSpecialPage() && ListHasKeyword(s->getSpecialPageConstrainAndRestoreArray(), keyword);
  const bool watermark =
      s->getWatermark() && ListHasKeyword(s->getWatermarkConstrainAndRestoreArray(), keyword);
  // This block runs after the plain mailbox lock and may replace its reason. With the mailbox and
  // the watermark both on, and a keyword in the plain mailbox list and the watermark list, the row
  // ends up restoring with the watermark reason. Among restoring locks the mailbox comes first,
  // then special pages, then the watermark.
  if (mailboxRestores || specialPages || watermark) {
    state.disabled = true;
    state.restore = true;
    state.reasonKey = mailboxRestores ? "Disabled Reason Mailbox"
                      : specialPages  ? "Disabled Reason Special Pages"
                                      : "Disabled Reason Watermark";
  }
  return state;
}

namespace {

// The sources under which a row keeps the reasons of the greying it does itself, apart from the
// panel's rules: a lock list, the cover tray, a PPD constraint or the paper.
const char kLockSource = 'l';
// Only the addresses of these constants serve as keys; their letters are never read. Separate keys
// let a row hold several reasons at once and drop one while the others stay.
const char kCoverSource = 'c';
const char kConflictSource = 'p';

// Accepts a null control because a list may have been created without a title. Calling it with
// disabled false withdraws an earlier reason, so callers run it on every update and not only when
// a row turns grey.
void Explain(BaseControl* control, const void* source, bool disabled, const std::string& reason) {
  if (!control) return;
  if (disabled)
    control->AddDisabledReason(source, reason);
  else
    control->DropDisabledReason(source);
}

}  // namespace

// ---- PPDStaticTextCtrlExt --------------------------------------------------------------------

void PPDStaticTextCtrlExt::CreateControl(vq::ui::Toolkit& toolkit,
                                         const vq::ui::Label* templateLabel, const char* ppdKey,
                                         int controlLength, const RowPlace& place, int tag) {
  (void)controlLength;  // the title column is as wide as its longest title
  // The widget is null for a row without a box. The control is still created with it, which is why
  // the label is tested before its colour is copied.
  vq::ui::Widget* widget = AddRowWidget<vq::ui::Label>(toolkit, place, RowColumn::Title, 1, tag);
  StaticTextEditControl::CreateControl(widget, nullptr, nullptr, nullptr,
                                       vq::prefs::Domain::CurrentUser, nullptr, nullptr);
  if (auto* l = label(); l && templateLabel) l->setTextColor(templateLabel->textColor());
  ppdKey_ = ppdKey ? ppdKey : "";
  // The page number is what PFGroupList::ShowPage goes by when it shows one page and hides the
  // others.
  ctrlInWhichGroup = place.page;
}

bool PPDStaticTextCtrlExt::InitializeCtrl(const vq::bundle::Bundle*, ppd_file_t* ppd) {
  std::optional<std::string> title;
  GetUITitleFromPPD(ppd, ppdKey_.c_str(), title);
  // An option that the PPD gives no title for makes the initialization fail and leaves the label's
  // text untouched. A title such as "Staple" is shown as "Staple:".
  if (!title) return false;
  if (auto* l = label()) l->setText(*title + ":");
  return true;
}

bool PPDStaticTextCtrlExt::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return InitializeCtrl(bundle, ppd);
}

void PPDStaticTextCtrlExt::SetRowEnabled(bool enabled) {
  if (!ControlPtr) return;
  ControlPtr->setEnabled(enabled);
  UpdateColor();
}

// ---- PPDPopupControlExt ----------------------------------------------------------------------

void PPDPopupControlExt::CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                                       const PopupIniData* iniData, const ConstrainInfo* constrain,
                                       const AccessInfo* access, vq::prefs::Domain domain,
                                       int ctrlTotalLength, int titleCtrlLength,
                                       PPDStaticTextCtrlExt* titleCtrl, const RowPlace& place,
                                       int tag) {
  (void)titleCtrlLength;
  // A list drawn narrower than a full row leaves the button column to its setup button.
  const int span = ctrlTotalLength < kPopUpCtrlTotalWidth ? 1 : 2;
  vq::ui::Widget* widget = AddRowWidget<vq::ui::PopUp>(toolkit, place, RowColumn::Field, span, tag);
  PPDPopupControl::CreateControl(widget, ppdKey, iniData, constrain, access, domain, nullptr);
  // Kept as a bare pointer that later title, enabling and reason calls go through, so the title
  // control has to live as long as the list.
  titleCtrl_ = titleCtrl;
  ctrlInWhichGroup = place.page;
}

bool PPDPopupControlExt::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  // The selection below relies on a filled menu and a known default, so it runs only after the
  // base class has succeeded. iniDefault_ counts from 1: a default of 3 selects item 2, and 0 or
  // less leaves the selection alone.
  if (!PPDPopupControl::InitializeCtrl(bundle, ppd)) return false;
  // The PPD's default is the row's default and its first selection.
  if (auto* list = popup(); list && iniDefault_ > 0) list->selectIndex(iniDefault_ - 1);
  return true;
}

bool PPDPopupControlExt::InitializeMenu(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return PPDPopupControl::InitializeMenu(bundle, ppd);
}

void PPDPopupControlExt::SetTitleWithCFStringEx(const std::string& title) {
  if (titleCtrl_) {
    // The colon is added here as in the label's own initialization, so callers pass the bare
    // title.
    std::string text = title + ":";
    titleCtrl_->SetExternalValueToUI(text.c_str(), static_cast<int>(text.size()));
  }
}

void PPDPopupControlExt::HideTitleCtrl() {
  if (titleCtrl_) titleCtrl_->PPDCtrlHide();
}

// ---- PFBasePPDPopupListExt -------------------------------------------------------------------

bool PFBasePPDPopupListExt::SetValueToTicket(vq::host::PrintSettings*, bool) {
  // An unchanged value counts as success without touching the PPD. The settings argument is
  // unused: this class hands its value over by marking the PPD choice.
  if (!valueDidChange) return true;
  const int value = ControlInt();
  // The control's value counts from 1 and the choices from 0, so with four choices the values 1 to
  // 4 pass and 4 marks index 3. Anything else is refused before it can become a bad index.
  if (value < 1 || static_cast<std::size_t>(value) > m_paPPDChoices.size()) return false;
  if (!PPDMarkOptionByIndex(PPDOf(ctrlParentPanelPtr), value - 1)) return false;
  // Cleared only after the mark succeeded, so a refused hand-over stays pending and is tried again
  // on the next call.
  valueDidChange = false;
  return true;
}

// ---- PFList ------------------------------------------------------------------------------------

LockState PFList::Locks() { return LockStateFor(ctrlParentPanelPtr, kPPDMainKey); }

void PFList::SetRowEnabled(bool enabled) {
  // A lock being lifted must not free a list that one of the panel's rules still holds, hence the
  // count test beside the argument.
  if (ControlPtr) ControlPtr->setEnabled(enabled && ctrlConstrainCount <= 0);
  if (titleCtrl_) titleCtrl_->SetRowEnabled(enabled);
}

void PFList::ExplainRow(const void* source, bool disabled, const std::string& reason) {
  Explain(this, source, disabled, reason);
  Explain(titleCtrl_, source, disabled, reason);
}

bool PFList::IsPaperConflicted(const PaperSelection& paper, const std::string& choice,
                               ppd_file_t* ppd) {
  // Conflicts are looked up under a name of the form "Keyword:Choice", with the keyword spelled as
  // this PPD spells it. The paper's choices are then tested against that name one by one.
  const std::string keyword = FixPPDKeywordAccordingToType(ppd, kPPDMainKey);
  const std::string name = keyword + ":" + choice;
  if (PaperConflict(ppd, paper, [&](const std::string& option, const std::string& c) {
        return isChoiceConflicted(name, option.c_str(), c.c_str(), ppd);
      }))
    return true;
  // Exactly "1": the flag is the other extension's, and only its own spelling counts.
  return paper.interposer == "1" &&
         keyword == FixPPDKeywordAccordingToType(ppd, Tray8InterposerConstrainInfo.keyword) &&
         choice == Tray8InterposerConstrainInfo.choice;
}

int PFList::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  // The base pass goes first; the loop below only takes items away and never enables one, so it
  // depends on starting from a freshly evaluated menu.
  PPDPopupControlExt::UpdateConflictsPanelControlFromPPD(ppd);
  auto* list = popup();
  if (!list || !ppd) return 0;
  const PaperSelection paper = PaperSelection::FromSettings(PanelSettings());
  std::string paperReason;  // looked up at the first item the paper rules out
  for (std::size_t i = 0; i < ctrlPPDInfoArrayRef.size(); ++i) {
    const int item = static_cast<int>(i);
    // The row index doubles as the menu index, so the rows and the menu have to keep the same
    // order. Column 1 of a row is the choice name; elsewhere column 2 supplies the summary text
    // and column 3 the conflict mark. Items that are already disabled are skipped, which keeps the
    // reason they have.
    if (list->isItemEnabled(item) && IsPaperConflicted(paper, ctrlPPDInfoArrayRef[i][1], ppd)) {
      list->setItemEnabled(item, false);  // it stays in the menu
      if (paperReason.empty()) paperReason = ReasonText("Disabled Reason Paper", {});
      list->setItemDisabledReason(item, paperReason);
    }
  }
  // Locks act on the whole row, not on single items, and are applied whether or not any item was
  // ruled out. Passing a false state also removes the reason left by an earlier lock.
  const LockState locks = Locks();
  SetRowEnabled(!locks.disabled);
  ExplainRow(&kLockSource, locks.disabled,
             locks.reasonKey ? ReasonText(locks.reasonKey, {}) : std::string());
  return 0;
}

bool PFList::GetValueToPreset() {
  if (!PPDPopupControlExt::GetValueToPreset()) return false;
  // The stored value is loaded first and then overridden, so a restoring lock wins over whatever
  // the preset holds. A plain lock leaves the loaded value in place.
  if (Locks().restore) SetControlInt(iniDefault_);
  return true;
}

void PFList::SetValueFromUIToControl() {
  if (!ControlPtr || !HasDataBlocks()) return;
  // While a restoring lock holds, the default is committed whatever the widget shows; otherwise
  // the value from the interface is taken.
  SetControlInt(Locks().restore ? iniDefault_ : UIInt());
}

int PFList::GetSummaryText(vq::host::SummaryInfo& summary) {
  auto* list = popup();
  if (!list || titleTextRef.empty()) return 0;
  // Reads the current selection, not the committed value, except under a restoring lock. An
  // iniDefault_ of 0 or an empty selection yields -1, which the next line turns into no entry.
  const int index = Locks().restore ? iniDefault_ - 1 : list->selectedIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= ctrlPPDInfoArrayRef.size()) return 0;
  if (!summary.entries.count(titleTextRef)) summary.order.push_back(titleTextRef);
  summary.entries[titleTextRef] = ctrlPPDInfoArrayRef[static_cast<std::size_t>(index)][2];
  return 0;
}

// ---- PFListExt
// -----------------------------------------------------------------------------------

bool PFListExt::UIEventHandler() {
  auto* list = popup();
  // Has to be read before the base handler runs, as does the new selection: afterwards the old
  // value can no longer be compared. UIInt counts from 1 and selectedIndex from 0, so a move from
  // value 1 to item 2 compares 3 with 1 and may open the window. Item 0 never opens it.
  const int previous = UIInt();
  const int selected = list ? list->selectedIndex() : -1;
  const bool opens = selected > 0 && selected + 1 != previous;
  PFCoverList::UIEventHandler();  // marks the PPD (or puts the old choice back) and runs the rules
  // The window opens only when the host took the new choice.
  if (opens && list && list->selectedIndex() == selected)
    if (FeaturesPanelState* state = StateOf(ctrlParentPanelPtr))
      if (PopupWinInPanel* window = state->getSepWnd()) window->ActivateWindow();
  return true;
}

bool PFListExt::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  // Remembered beforehand because a successful hand-over in the base list clears the flag. Without
  // the copy, the ticket write below could not tell a new value from an old one.
  const bool changed = valueDidChange;
  if (!PFCoverList::SetValueToTicket(settings, lock)) return false;
  if (!changed) return true;
  return BaseSetValueToTicket(settings, lock);
}

// ---- PFCoverTypeList
// -----------------------------------------------------------------------------

bool PFCoverTypeList::isDisabledAndRestoreDefault() {
  // The row stays free as soon as one of the cover lists in bring_ has the bypass tray selected.
  // If none has, or the list of covers is empty, the answer is true and the row goes back to its
  // default.
  for (const ControlID* id : bring_) {
    auto* cover = dynamic_cast<PPDPopupControl*>(FindControl(id));
    if (!cover) continue;
    auto* widget = dynamic_cast<vq::ui::PopUp*>(cover->GetControlPtr());
    const int bypass = cover->GetSFStringArrayIndex(kBypassTrayChoice);
    // The test for bypass >= 0 matters: an absent choice and an empty selection could both be -1
    // and would otherwise count as a match.
    if (widget && bypass >= 0 && widget->selectedIndex() == bypass) return false;
  }
  return true;
}

int PFCoverTypeList::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  PFList::UpdateConflictsPanelControlFromPPD(ppd);
  // The general list rules have already run, so the row keeps whatever state they gave it; only
  // the reason tied to the covers is withdrawn.
  if (!isDisabledAndRestoreDefault()) {
    ExplainRow(&kCoverSource, false, {});
    return 0;
  }
  if (auto* list = popup(); list && iniDefault_ > 0) {
    // Noted before the selection is changed. The PPD is set again only if the selection really
    // moved, so repeated updates of a row already at its default don't touch it.
    const bool moved = list->selectedIndex() != iniDefault_ - 1;
    list->selectIndex(iniDefault_ - 1);
    if (moved && ppd) SetPPD(ppd);
  }
  // Comes after the PFList update, which enables the row when no lock applies; in the opposite
  // order the row would be usable again.
  SetRowEnabled(false);
  ExplainRow(&kCoverSource, true, CoverReason());
  return 0;
}

std::string PFCoverTypeList::CoverReason() {
  // Named after the first cover list that offers the bypass tray: choosing it there frees this row.
  for (const ControlID* id : bring_) {
    auto* cover = dynamic_cast<PPDPopupControl*>(FindControl(id));
    auto* widget = cover ? dynamic_cast<vq::ui::PopUp*>(cover->GetControlPtr()) : nullptr;
    const int bypass = cover ? cover->GetSFStringArrayIndex(kBypassTrayChoice) : -1;
    // Covers that are missing or don't offer the bypass tray are passed over, and the upper bound
    // protects the itemTitle call below. If no cover qualifies, the reason stays empty although
    // the row is still greyed.
    if (!widget || bypass < 0 || bypass >= widget->itemCount()) continue;
    return ReasonText("Disabled Reason Needs Choice",
                      ReasonSubject(cover->titleText(), widget->itemTitle(bypass)));
  }
  return {};
}

bool PFCoverTypeList::GetValueToPreset() {
  ppd_file_t* ppd = PPDOf(ctrlParentPanelPtr);
  if (!ppd || ctrlDataBlkPtr.empty()) return false;
  // Unlike PFList, this row takes its value from the choice currently marked in the PPD. No mark,
  // or a mark that is not among the list's rows, makes the load fail and leaves the control's
  // value as it was.
  ppd_choice_t* marked = ppdFindMarkedChoice(ppd, kPPDMainKey.c_str());
  const int index = marked ? GetIndexByStr(marked->choice) : -1;
  if (index < 0) return false;  // a marked choice outside the list
  // A marked choice that nothing rules out is the host's at once.
  if (ctrlPPDInfoArrayRef[static_cast<std::size_t>(index)][3] != kConflictTrue)
    PPDMarkOptionByIndex(ppd, index);
  // Stores the position counted from 1, so a marked choice at index 0 becomes value 1.
  SetControlInt(index + 1);
  FeaturesPanelState* state = StateOf(ctrlParentPanelPtr);
  // Saving to a mailbox brings back the default here even when the row's keyword is in no
  // restoring list, which is stricter than the check in PFList.
  if (Locks().restore || (state && state->getPrintTypeMailbox())) SetControlInt(iniDefault_);
  return true;
}

// ---- PFIndexTicketList
// ---------------------------------------------------------------------------

bool PFIndexTicketList::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  // The ticket is written before the PPD is marked and before the base class looks at
  // valueDidChange, so it is attempted for an unchanged value too. If it fails, the PPD is left
  // unmarked.
  if (!BaseSetValueToTicket(settings, lock)) return false;
  return PFList::SetValueToTicket(settings, lock);
}

bool PFOffsetStackingListCtrl::UIEventHandler() {
  auto* list = popup();
  const int previous = UIInt();
  // Converted to count from 1 so that it can be compared with previous; 0 stands for no list or no
  // selection.
  const int selected = list ? list->selectedIndex() + 1 : 0;
  PFIndexTicketList::UIEventHandler();
  // Stops when nothing changed or when the base handler put the old choice back, so a refused
  // choice opens no window.
  if (selected == previous || !list || list->selectedIndex() + 1 != selected) return true;
  FeaturesPanelState* state = StateOf(ctrlParentPanelPtr);
  if (!state) return true;
  // The numbers are menu positions counted from 1: item index 3 gives 4 and opens the pages
  // window, index 4 gives 5 and opens the units window. A change in the order of the choices would
  // need these numbers changed as well.
  PopupWinInPanel* window = selected == 4   ? state->getOffsetStackingPagesWnd()
                            : selected == 5 ? state->getOffsetStackingUnitsWnd()
                                            : nullptr;
  if (window) window->ActivateWindow();
  return true;
}

// ---- PPDCheckBoxExt
// ------------------------------------------------------------------------------

void PPDCheckBoxExt::CreateControl(vq::ui::Toolkit& toolkit, const char* ppdKey,
                                   const CheckBoxIniData* iniData, const ConstrainInfo* constrain,
                                   const AccessInfo* access, vq::prefs::Domain domain,
                                   const RowPlace& place, int tag) {
  vq::ui::Widget* widget = AddRowWidget<vq::ui::CheckBox>(toolkit, place, RowColumn::Field, 1, tag);
  PPDCheckBox::CreateControl(widget, ppdKey, iniData, constrain, access, domain);
  ctrlInWhichGroup = place.page;
}

// ---- PFCheckBox
// ----------------------------------------------------------------------------------

LockState PFCheckBox::Locks() { return LockStateFor(ctrlParentPanelPtr, kPPDMainKey); }

bool PFCheckBox::isChoiceConflicted(std::string_view key, const char* option, const char* choice,
                                    ppd_file_t* ppd) {
  // Without a panel, a constraint table or a PPD the answer is that there is no conflict, so the
  // box is not greyed for missing data.
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (!table || !ppd) return false;
  return IsChoiceConflictedWithKey(table, key, option, choice, ppd);
}

int PFCheckBox::UpdateConflictsPanelControlFromPPD(ppd_file_t* ppd) {
  XConstraintTable* table = ctrlParentPanelPtr ? ctrlParentPanelPtr->Getxppd() : nullptr;
  if (!ppd || !table || !ControlPtr) return 0;
  // The rows are read afresh on each update, since their conflict marks depend on what is marked
  // in the PPD at that moment.
  ctrlPPDInfoArrayRef.clear();
  InitializeValueFromPPD(ppd, table, &ctrlPPDInfoArrayRef, kPPDMainKey.c_str());
  if (ctrlPPDInfoArrayRef.empty()) return 0;
  // The last choice decides, as the rows are read in order.
  const ConflictRow& last = ctrlPPDInfoArrayRef.back();
  bool enabled = last[3] != kConflictTrue;
  // What the user can change to free the box: the marked choice that rules it out.
  const ppd_choice_t* cause =
      enabled ? nullptr : MarkedConflictingChoice(ppd, table, last[0].c_str(), last[1].c_str());
  std::string reason;
  // Causes are tried in a fixed order: a PPD constraint, then a lock, then the paper. Each later
  // test runs only while the box is still enabled, so the reason shown belongs to the first cause
  // that applied.
  if (enabled) {
    if (const LockState locks = Locks(); locks.disabled) {
      enabled = false;
      if (locks.reasonKey) reason = ReasonText(locks.reasonKey, {});
    }
  }
  if (enabled && WidgetState() == 0) {
    // Turning the option on would clash with the paper: offered only while it is already on, so
    // that a box that is on can always be turned off.
    const std::string name = FixPPDKeywordAccordingToType(ppd, kPPDMainKey) + ":True";
    const PaperSelection paper = PaperSelection::FromSettings(PanelSettings());
    if (PaperConflict(ppd, paper, [&](const std::string& option, const std::string& choice) {
          if (!isChoiceConflicted(name, option.c_str(), choice.c_str(), ppd)) return false;
          // Stores the paper choice behind the conflict while testing for it. The search ends at
          // the first hit, so cause names that choice.
          cause = ppdFindChoice(ppdFindOption(ppd, option.c_str()), choice.c_str());
          return true;
        }))
      enabled = false;
  }
  // A lock leaves cause null, so the reason set for it above survives; a constraint or paper
  // conflict with a known choice gets its text here.
  if (cause) reason = ChoiceConflictReason(ppd, cause);
  // The count of panel rules affects the widget but not the reason on the next line, because rules
  // are explained apart from this source.
  ControlPtr->setEnabled(enabled && ctrlConstrainCount <= 0);
  Explain(this, &kConflictSource, !enabled, reason);
  return 0;
}

bool PFCheckBox::GetValueToPreset() {
  if (!PPDCheckBoxExt::GetValueToPreset()) return false;
  if (Locks().restore) SetControlInt(iniDefault_);
  return true;
}

void PFCheckBox::SetValueFromUIToControl() {
  if (!ControlPtr || !HasDataBlocks()) return;
  // As with the lists, a restoring lock commits the default instead of the state shown in the box.
  SetControlInt(Locks().restore ? iniDefault_ : UIInt());
}

bool PFCheckBox::SetValueToTicket(vq::host::PrintSettings*, bool) {
  // Reset on every call so that PFCheckBoxExt learns about this hand-over and not an earlier one.
  // It becomes true only after a changed value was marked in the PPD.
  handedOver_ = false;
  if (!valueDidChange) return true;
  if (!PPDMarkOptionByIndex(PPDOf(ctrlParentPanelPtr), ChoiceIndexForValue(ControlInt())))
    return false;
  valueDidChange = false;
  handedOver_ = true;
  return true;
}

bool PFCheckBox::ShownOn() { return (Locks().restore ? iniDefault_ : WidgetState()) != 0; }

int PFCheckBox::GetSummaryText(vq::host::SummaryInfo& summary) {
  // The summary shows what would print: the box as it stands, or the default while locked.
  if (!HasDataBlocks()) return 0;
  // The base summary works from the committed value, so the shown state is put in its place for
  // the call and the old value restored afterwards. Without the restore, merely building a summary
  // would commit an edit the user has not confirmed.
  const std::int32_t committed = ControlInt();
  SetControlInt(Locks().restore ? iniDefault_ : WidgetState());
  int result = PPDCheckBoxExt::GetSummaryText(summary);
  SetControlInt(committed);
  return result;
}

// ---- PFCheckBoxExt
// -------------------------------------------------------------------------------

bool PFCheckBoxExt::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  if (!PFCheckBox::SetValueToTicket(settings, lock)) return false;
  // An unchanged box returns success without writing its ticket. valueDidChange can't be used for
  // this test, as the base call has already cleared it.
  if (!handedOver_) return true;
  return BaseSetValueToTicket(settings, lock);
}

// ---- PFNonPPDCheckBox
// ----------------------------------------------------------------------------

void PFNonPPDCheckBox::CreateControl(vq::ui::Toolkit& toolkit, const CheckBoxIniData* iniData,
                                     const ConstrainInfo* constrain, const AccessInfo* access,
                                     vq::prefs::Domain domain, const RowPlace& place, int ctrlTag) {
  vq::ui::Widget* widget =
      AddRowWidget<vq::ui::CheckBox>(toolkit, place, RowColumn::Field, 1, ctrlTag);
  CheckBox::CreateControl(widget, iniData, constrain, access, domain);
  ctrlInWhichGroup = place.page;
}

bool PFNonPPDCheckBox::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  const char* key = TicketKey();
  // Without a ticket key there is nowhere to write, and without data blocks there is no value to
  // read, so both count as failure.
  if (!key || ctrlDataBlkPtr.empty()) return false;
  // A switch that a rule turned off is off for the printer as well.
  const bool on = ctrlConstrainCount <= 0 && ControlInt() != 0;
  return SetValueToSettingsWithTicketKeyAndLock(on ? "1" : "0", settings, key, lock) == 0;
}

bool PFNonPPDCheckBox::ShownOn() const {
  return ctrlHideCount <= 0 && ctrlConstrainCount <= 0 && WidgetState() != 0;
}

int PFNonPPDCheckBox::GetSummaryText(vq::host::SummaryInfo& summary) {
  // A box that is hidden or held by a rule gives no entry at all, instead of one that says it is
  // off.
  if (ctrlHideCount > 0 || ctrlConstrainCount > 0 || !checkboxctrlIniDataPtr ||
      !checkboxctrlIniDataPtr->titleKey)
    return 0;
  const std::string title = Localized(checkboxctrlIniDataPtr->titleKey);
  if (!summary.entries.count(title)) summary.order.push_back(title);
  summary.entries[title] = Localized(WidgetState() ? kOnKey : kOffKey);
  return 0;
}

// ---- PFGroupList
// ---------------------------------------------------------------------------------

bool PFGroupList::InitializeMenu(const vq::bundle::Bundle*, ppd_file_t*) {
  auto* list = popup();
  if (!list || !ctrlParentPanelPtr) return false;
  // Emptied before filling so that a second initialization doesn't double the entries. Titles are
  // added in the panel's group order, which makes an item's index the page number that ShowPage
  // expects.
  list->removeAllItems();
  for (const std::string& title : ctrlParentPanelPtr->getGroupNameStrArrayRef())
    list->addItem(title, title);
  list->selectIndex(0);
  return true;
}

// Reports success without rebuilding the menu, so the page the user is on stays selected.
bool PFGroupList::ReInitializeCtrl(const vq::bundle::Bundle*, ppd_file_t*) { return true; }

bool PFGroupList::SetControlValueToUI() {
  auto* list = popup();
  if (!list) return true;
  // Falls back to the first page when nothing is selected. An empty menu keeps index -1, and
  // ShowPage then hides every row that belongs to a page.
  if (list->selectedIndex() < 0 && list->itemCount() > 0) list->selectIndex(0);
  ShowPage(list->selectedIndex());
  return true;
}

int PFGroupList::DoControlHideConstrain() {
  // Applies the current page again as part of the hide rules, so rows of other pages that a rule
  // pass may have shown are hidden once more.
  if (auto* list = popup()) ShowPage(list->selectedIndex());
  return 0;
}

void PFGroupList::ShowPage(int page) {
  if (!ctrlParentPanelPtr) return;
  for (auto& control : ctrlParentPanelPtr->getCtrlGroupArrayRef()) {
    // Controls with a negative group belong to no page and keep their state. The page list skips
    // itself, as hiding it would take away the way back to the other pages.
    if (control.get() == this || control->groupIndex() < 0) continue;
    if (control->groupIndex() == page)
      control->PPDCtrlShow();
    else
      control->PPDCtrlHide();
  }
}

VQ_PDE_END
