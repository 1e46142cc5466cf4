/*
 * Builds the booklet margin popup: a shift length in millimetres or inches, each unit with its own
 * text field, stepper and radio, plus an automatic-fit check box. The tables at the top bind each
 * widget tag to its starting data, ticket key and the controls it updates or hides, and the
 * window's constructor hands them to the controls it creates. From then on the controls reach one
 * another through those tags rather than through pointers. The field classes only check, convert
 * and format text, while the millimetre stepper also changes the stored number, doubling it for
 * the ticket and halving it on load. Summary text is assembled from committed values, so the
 * window's unit style decides which of the two fields may report.
 */
#include "PFBookletMarginWnd.h"

#include <algorithm>
#include <cstdio>

#include "FeaturesTables.h"
#include "PFList.h"
#include "pde/PPDQueries.h"
#include "pde/ResourceNames.h"

VQ_PDE_BEGIN

const ControlID BookletMarginInchStaticCtrlID = 301;
// A namespace-scope const would normally be private to this source; the extern declarations in the
// header give these ids external linkage, so the header has to stay included above them. The lists
// below store the addresses of these ids, not their numbers.
const ControlID BookletMarginInchSideStaticCtrlID = 302;
const ControlID BookletMarginMMStaticCtrlID = 303;
const ControlID BookletMarginMMSideStaticCtrlID = 304;
const ControlID BookletMarginAutoFitCtrlID = 310;
const ControlID BookletMarginInchTextCtrlID = 311;
const ControlID BookletMarginInchArrowCtrlID = 312;
const ControlID BookletMarginMMTextCtrlID = 313;
const ControlID BookletMarginMMArrowCtrlID = 314;
const ControlID BookletMarginMMRadioCtrlID = 315;
const ControlID BookletMarginInchesRadioCtrlID = 316;

namespace {

using vq::prefs::Domain;

// Whole-number limits handed to the two fields. The stepper data below repeats the same upper
// ends, 25 and 10, so a changed limit has to be changed in both places or the arrows and the typed
// text would accept different lengths.
constexpr ValueRange kBookletMarginMMRange{0, 25};
constexpr ValueRange kBookletMarginInchRange{0, 10};

// The millimetre ticket is written into a 5-byte buffer: at most 4 characters.
constexpr std::size_t kMMShiftTicketWidth = 4;

const CheckBoxIniData AutoFitCheckboxIniData{0, 1, -1, "Booklet Margin Auto Fit Text"};
const TextIniData BookletMarginMMIniData{"0", "0", 1, 2};
const TextIniData BookletMarginInchIniData{"0.0", "0.0", 1, 3};
// Each filter gives its character ranges twice, as ASCII codes: the millimetre field takes the
// digits alone, the inch field also takes the full stop. The filter looks at characters only, so
// whether the whole text is a valid length is left to IsNumberValid.
const TextEditFilterData BookletMarginMMFilterData{
    {1, {{{0x30, 0x39}}}}, {1, {{{0x30, 0x39}}}}, "Message22e"};
const TextEditFilterData BookletMarginInchFilterData{
    {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, {2, {{{0x2E, 0x2E}, {0x30, 0x39}}}}, "Message22e2"};
const StepperIniData BookletMarginLittleArrowMMIniData{0, 0, -1, 0, 25, 1};
const StepperIniData BookletMarginLittleArrowInchIniData{0, 0, -1, 0, 10, 1};
const RadioIniData bookMargininchesRdioIniData{
    0, 0, -1, "Booklet Margin Inches Radio Button Title",
    "Booklet Margin Summary for Inches Radio Button Title"};
const RadioIniData bookletMarginMMRdioIniData{0, 1, -1, "Booklet Margin MM Radio Button Title",
                                              "Booklet Margin Summary for MM Radio Button Title"};

const AccessInfo AutoFitAccessInfo{kNumericType, kNumericType, kAutoFitSwitchTicket, nullptr};
const AccessInfo BookletMarginMMTextAccessInfo{kPlainStringType, kPlainStringType,
                                               kBookletMarginMMTextTicket, nullptr};
const AccessInfo BookletMarginInchTextAccessInfo{kPlainStringType, kPlainStringType,
                                                 kBookletMarginInchesTextTicket, nullptr};
const AccessInfo BookletMarginMMArrowAccessInfo{kNumericType, kNumericType,
                                                kBookletMarginMMShiftTicket, nullptr};
const AccessInfo BookletMarginInchArrowAccessInfo{kNumericType, kNumericType,
                                                  kBookletMarginInchesShiftTicket, nullptr};
const AccessInfo BookletMarginInchesRadioAccessInfo{kNumericType, kNumericType,
                                                    kBookletMarginInchesRadioTicket, nullptr};
const AccessInfo BookletMarginMMRadioAccessInfo{kNumericType, kNumericType,
                                                kBookletMarginMMRadioTicket, nullptr};

// Update lists: a field names its stepper, then the other unit's field; a stepper its field.
const ControlID* const kMMTextUpdate[] = {&BookletMarginMMArrowCtrlID,
                                          &BookletMarginInchTextCtrlID};
// Mirrors the millimetre list: an edit in inches reaches the inch stepper first and then the
// millimetre field, so both units describe one length whichever of them was typed.
const ControlID* const kInchTextUpdate[] = {&BookletMarginInchArrowCtrlID,
                                            &BookletMarginMMTextCtrlID};
const ControlID* const kMMArrowUpdate[] = {&BookletMarginMMTextCtrlID};
const ControlID* const kInchArrowUpdate[] = {&BookletMarginInchTextCtrlID};
const ControlList kMMTextUpdateArray[] = {kMMTextUpdate};
const ControlList kInchTextUpdateArray[] = {kInchTextUpdate};
const ControlList kMMArrowUpdateArray[] = {kMMArrowUpdate};
const ControlList kInchArrowUpdateArray[] = {kInchArrowUpdate};
const ConstrainInfo BookletMarginMMTextCnstrnInfo{{}, {}, kMMTextUpdateArray, {}};
const ConstrainInfo BookletMarginInchTextCnstrnInfo{{}, {}, kInchTextUpdateArray, {}};
const ConstrainInfo BookletMarginMMArrowCnstrnInfo{{}, {}, kMMArrowUpdateArray, {}};
const ConstrainInfo BookletMarginInchArrowCnstrnInfo{{}, {}, kInchArrowUpdateArray, {}};

// Radios: while off, each hides its unit's pair and labels; each updates the other radio.
const ControlID* const kInchesRadioHideOff[] = {
    &BookletMarginInchTextCtrlID, &BookletMarginInchArrowCtrlID, &BookletMarginInchStaticCtrlID,
    &BookletMarginInchSideStaticCtrlID};
// The labels are listed with the field and the stepper; a label left out would stay on screen
// beside the other unit's pair.
const ControlID* const kMMRadioHideOff[] = {&BookletMarginMMTextCtrlID, &BookletMarginMMArrowCtrlID,
                                            &BookletMarginMMStaticCtrlID,
                                            &BookletMarginMMSideStaticCtrlID};
const ControlID* const kInchesRadioUpdate[] = {&BookletMarginMMRadioCtrlID};
const ControlID* const kMMRadioUpdate[] = {&BookletMarginInchesRadioCtrlID};
// Two entries, one per radio state: the first is applied while the radio is off, and the empty
// second one means that turning it on hides nothing.
const ControlList kInchesRadioHide[] = {kInchesRadioHideOff, {}};
const ControlList kMMRadioHide[] = {kMMRadioHideOff, {}};
const ControlList kInchesRadioUpdateArray[] = {kInchesRadioUpdate};
const ControlList kMMRadioUpdateArray[] = {kMMRadioUpdate};
const ConstrainInfo BookletMarginInchesRadioCnstrnInfo{
    {}, kInchesRadioHide, kInchesRadioUpdateArray, {}};
const ConstrainInfo BookletMarginMMRadioCnstrnInfo{{}, kMMRadioHide, kMMRadioUpdateArray, {}};

// What a stepper or radio checks before it acts.
const ControlID* const kValidateMMText[] = {&BookletMarginMMTextCtrlID};
// A stepper is given its own unit's field to check, a radio the opposite unit's field, because
// that is the one the user is leaving when the radio is clicked.
const ControlID* const kValidateInchText[] = {&BookletMarginInchTextCtrlID};

constexpr const char* kBookletMarginMMStaticKey = "Booklet Margin MM Static Text";
constexpr const char* kBookletMarginInchStaticKey = "Booklet Margin Inch Static Text";
constexpr const char* kBookletMarginMMSideKey = "Booklet Margin MM Side Static Text";
constexpr const char* kBookletMarginInchSideKey = "Booklet Margin Inch Side Static Text";
constexpr const char* kBookletMarginSummaryKey = "Booklet Margin Text";
// The bundle has no page of this name: the help button takes the layout's own margins page.
constexpr const char* kBookletMarginHelpPage = "Margins.htm";

// Goes from the control to its popup window and from there to the panel that owns the window.
// Either cast may fail, for instance for a control that has no popup as its parent, and the result
// is then null, so callers test it before use.
FeaturesPanelState* PanelStateOf(BaseControl& control) {
  auto* window = dynamic_cast<PopupWinInPanel*>(control.parentPanel());
  return dynamic_cast<FeaturesPanelState*>(window ? window->GetParentWnd() : nullptr);
}

// The title enters the order list only on its first appearance; a repeated title replaces the
// value and keeps its place. Without the count test, a second report under the same title would
// list it twice.
void AddSummary(vq::host::SummaryInfo& summary, const std::string& title,
                const std::string& value) {
  if (!summary.entries.count(title)) summary.order.push_back(title);
  summary.entries[title] = value;
}

// The field's summary: its stored text and the unit label of the window's display style.
struct SummaryTexts {
  // Callers fill this struct by position, so swapping the two side labels here would silently put
  // the wrong unit behind the number.
  std::string title, stored, inchSide, mmSide;
  int fieldStyle;  // the display style the field is the chosen unit of: 0 inches, 1 millimetres
};

// Common to both fields. It adds nothing when the window or panel can't be reached, the panel's
// booklet shift is off or the field is hidden, and returns 0 in every case, so the result doesn't
// tell whether an entry was written.
int FieldSummary(PFInchMMTextEditCtrl& field, const SummaryTexts& texts,
                 vq::host::SummaryInfo& summary) {
  auto* window = dynamic_cast<PFBookletMarginWnd*>(field.parentPanel());
  FeaturesPanelState* state = PanelStateOf(field);
  if (!window || !state || !state->IsBookletMarginShift() || field.isHidden()) return 0;
  // Both fields share the title: only the chosen unit's field may name the length, whatever the
  // widgets' state while the window is closed.
  const int style = window->getBookletShiftValueDisplayStyle();
  // With style 1 the inch field, whose fieldStyle is 0, leaves here and only the millimetre field
  // goes on. Style -1 turns neither field away, and the switch below then adds no unit label.
  if (style != -1 && style != texts.fieldStyle) return 0;
  // A stored "12" under style 1 becomes "12 " followed by the localized millimetre label.
  std::string value = texts.stored + " ";
  switch (style) {
    case 0:
      value += texts.inchSide;
      break;
    case 1:
      value += texts.mmSide;
      break;
    default:
      break;
  }
  AddSummary(summary, texts.title, value);
  return 0;
}

}  // namespace

// ---- Fields -------------------------------------------------------------------------------------

bool PFBookletMMTextEditCtrl::IsNumberValid(std::string_view text) const {
  // The typed text is judged against the range given at creation, 0 to 25 for this window, so the
  // check follows that constant without a number of its own.
  return IsWholeNumberTextValid(text, range());
}

int PFBookletMMTextEditCtrl::StepperValueFor(std::string_view text) const {
  return WholeNumberValue(text);
}

std::string PFBookletMMTextEditCtrl::TextForStepper(int value, std::size_t maxLength) const {
  return WholeNumberText(value, maxLength);
}

std::string PFBookletMMTextEditCtrl::ConvertedFrom(std::string_view inches) const {
  // Called with the other field's text. Passing this field's own range lets the conversion work
  // within the limits of the unit it produces, not those of the unit it reads.
  return BookletInchTextToMillimetreText(inches, range());
}

int PFBookletMMTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  // The key is localized just below, so a field created without a title leaves before that and
  // reports nothing.
  if (!titleKey()) return 0;
  return FieldSummary(*this,
                      {Localized(titleKey()), ControlText(), Localized(kBookletMarginInchSideKey),
                       Localized(kBookletMarginMMSideKey), 1},
                      summary);
}

bool PFBookletInchesTextEditCtrl::IsNumberValid(std::string_view text) const {
  return IsBookletInchTextValid(text, range());
}

int PFBookletInchesTextEditCtrl::StepperValueFor(std::string_view text) const {
  // Turns inch text into the whole number the arrows count with; BookletInchStepperText in the
  // next method is its counterpart. The two must agree on the scale, or one click would make the
  // field jump.
  return BookletInchStepperValue(text);
}

std::string PFBookletInchesTextEditCtrl::TextForStepper(int value, std::size_t maxLength) const {
  return BookletInchStepperText(value, maxLength);
}

std::string PFBookletInchesTextEditCtrl::ConvertedFrom(std::string_view millimetres) const {
  return BookletMillimetreTextToInchText(millimetres, range());
}

int PFBookletInchesTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  // Same steps as the millimetre field except for the final 0, which marks this field as the one
  // that speaks for the inches style.
  if (!titleKey()) return 0;
  return FieldSummary(*this,
                      {Localized(titleKey()), ControlText(), Localized(kBookletMarginInchSideKey),
                       Localized(kBookletMarginMMSideKey), 0},
                      summary);
}

// ---- Millimetre stepper -------------------------------------------------------------------------

bool PFBookletMMLittleArrowControl::ConvertToTicketData(ValueBuffer buffer) {
  // Clearing the whole buffer first supplies the terminator, since the copy below moves only the
  // digits. It also means that a refused value leaves an empty buffer, not the previous text.
  std::fill(buffer.begin(), buffer.end(), '\0');
  char text[kMMShiftTicketWidth + 1] = {};
  // snprintf returns the length the full text would need, which is how an oversized value is
  // noticed. A stepper value of 12 gives "24" and a length of 2; a value of 5000 would give 10000,
  // length 5, and be refused.
  const int written = std::snprintf(text, sizeof text, "%d", 2 * ControlInt());
  // A value that does not fit is refused rather than written cut short.
  if (written < 0 || static_cast<std::size_t>(written) > kMMShiftTicketWidth) return false;
  std::copy(text, text + written, buffer.begin());
  return true;
}

bool PFBookletMMLittleArrowControl::ConvertToPreferenceString(ValueBuffer buffer) {
  // The qualified call goes past this class's override to the plain conversion, so 12 is not
  // doubled to 24 on its way to the preferences.
  return PFInchMMLittleArrowControl::ConvertToTicketData(buffer);
}

bool PFBookletMMLittleArrowControl::GetValueToPreset() {
  // The base class loads the stored number first; if that fails there is nothing to halve, and the
  // control is left as the base class left it.
  if (!PFInchMMLittleArrowControl::GetValueToPreset()) return false;
  // Integer division truncates toward zero; the stepper shows the half held in its range.
  const std::int32_t half = ControlInt() / 2;
  // Until this line the control holds the doubled ticket number. A stored 24 becomes 12 and an odd
  // 25 also becomes 12. The halved value has to be in place before the field is brought into line,
  // or the field would show twice the shift.
  SetControlInt(half);
  FollowField(half);
  CommitToField();
  return true;
}

// ---- Automatic fit ------------------------------------------------------------------------------

bool LayoutHasNoAutoFit(ppd_file_t* ppd) {
  // Without a PPD the answer is false, so the check box is not hidden on the strength of missing
  // information.
  if (!ppd) return false;
  const std::string name = FixPPDKeywordAccordingToType(ppd, kLayoutSettingsAttribute);
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, name.c_str(), nullptr);
  // A missing attribute or an attribute without a value also counts as having automatic fit. Only
  // the part of the value after its dash is compared, so a value ending in "-Type02" matches
  // whatever stands before the dash.
  return attr && attr->value && GetAppResourceName(attr->value, 1) == kNoAutoFitLayout;
}

// The layout flag is worked out again for each PPD and even when the base initialization fails,
// because ResetStatus relies on it later. The result passed back is the base class's alone.
bool PFStaticCheckBox::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  const bool ok = CheckBox::InitializeCtrl(bundle, ppd);
  hiddenByLayout_ = LayoutHasNoAutoFit(ppd);
  if (ControlPtr && hiddenByLayout_) ControlPtr->setHidden(true);
  return ok;
}

void PFStaticCheckBox::ResetStatus() {
  // The base call has to come first: it makes the control visible again, and hiding before it
  // would be undone.
  CheckBox::ResetStatus();
  if (ControlPtr && hiddenByLayout_) ControlPtr->setHidden(true);
}

int PFStaticCheckBox::GetSummaryText(vq::host::SummaryInfo& summary) {
  FeaturesPanelState* state = PanelStateOf(*this);
  // The empty-data test protects the ControlInt call below. The layout flag is not consulted, so a
  // box hidden by its layout still reports its value as long as the booklet shift is on.
  if (!state || !state->IsBookletMarginShift() || !checkboxctrlIniDataPtr ||
      !checkboxctrlIniDataPtr->titleKey || ctrlDataBlkPtr.empty())
    return 0;
  AddSummary(summary, Localized(checkboxctrlIniDataPtr->titleKey),
             Localized(ControlInt() ? "On" : "Off"));
  return 0;
}

// ---- Window -------------------------------------------------------------------------------------

PFBookletMarginWnd::PFBookletMarginWnd(std::unique_ptr<vq::ui::Container> layout,
                                       const char* titleKey)
    : PFSetupWnd(std::move(layout), titleKey) {
  // Pairs each label's tag with its text key. Labels carry no starting data, rules or ticket,
  // which is why the loop passes null for those arguments.
  const struct {
    const ControlID* id;
    const char* key;
  } labels[] = {{&BookletMarginMMStaticCtrlID, kBookletMarginMMStaticKey},
                {&BookletMarginInchStaticCtrlID, kBookletMarginInchStaticKey},
                {&BookletMarginMMSideStaticCtrlID, kBookletMarginMMSideKey},
                {&BookletMarginInchSideStaticCtrlID, kBookletMarginInchSideKey}};
  for (const auto& l : labels) {
    auto label = std::make_unique<StaticTextEditControl>();
    label->CreateControl(Find(*l.id), nullptr, nullptr, nullptr, Domain::CurrentUser, nullptr,
                         l.key);
    // Add takes over ownership of the control. For controls needed later it also returns a plain
    // pointer, which the window keeps without owning it.
    Add(std::move(label));
  }

  auto autoFit = std::make_unique<PFStaticCheckBox>();
  autoFit->CreateControl(Find(BookletMarginAutoFitCtrlID), &AutoFitCheckboxIniData, nullptr,
                         &AutoFitAccessInfo, Domain::CurrentUser);
  autoFit_ = Add(std::move(autoFit));

  // Both fields receive the same summary key on purpose: they describe one setting, and
  // FieldSummary picks which of them fills the shared entry.
  auto mm = std::make_unique<PFBookletMMTextEditCtrl>();
  mm->CreateControl(Find(BookletMarginMMTextCtrlID), &BookletMarginMMIniData,
                    &BookletMarginMMTextCnstrnInfo, &BookletMarginMMTextAccessInfo,
                    Domain::CurrentUser, &BookletMarginMMFilterData, kBookletMarginSummaryKey,
                    LengthUnit::Millimetre, kBookletMarginMMRange);
  mmField_ = Add(std::move(mm));
  auto inch = std::make_unique<PFBookletInchesTextEditCtrl>();
  inch->CreateControl(Find(BookletMarginInchTextCtrlID), &BookletMarginInchIniData,
                      &BookletMarginInchTextCnstrnInfo, &BookletMarginInchTextAccessInfo,
                      Domain::CurrentUser, &BookletMarginInchFilterData, kBookletMarginSummaryKey,
                      LengthUnit::Inch, kBookletMarginInchRange);
  inchField_ = Add(std::move(inch));

  // The steppers are not kept in members; after creation they are reached through their tags in
  // the update and hide lists.
  auto mmArrow = std::make_unique<PFBookletMMLittleArrowControl>();
  mmArrow->CreateControl(Find(BookletMarginMMArrowCtrlID), &BookletMarginLittleArrowMMIniData,
                         &BookletMarginMMArrowCnstrnInfo, &BookletMarginMMArrowAccessInfo,
                         Domain::CurrentUser, nullptr, kValidateMMText);
  Add(std::move(mmArrow));
  auto inchArrow = std::make_unique<PFBookletInchesLittleArrowControl>();
  inchArrow->CreateControl(Find(BookletMarginInchArrowCtrlID), &BookletMarginLittleArrowInchIniData,
                           &BookletMarginInchArrowCnstrnInfo, &BookletMarginInchArrowAccessInfo,
                           Domain::CurrentUser, nullptr, kValidateInchText);
  Add(std::move(inchArrow));

  // Millimetres first: it is the default unit, and the load pass shows it before the inches
  // radio hides its own pair.
  auto mmRadio = std::make_unique<PFInchMMRadioButton>();
  mmRadio->CreateControl(Find(BookletMarginMMRadioCtrlID), &bookletMarginMMRdioIniData,
                         &BookletMarginMMRadioCnstrnInfo, &BookletMarginMMRadioAccessInfo,
                         Domain::CurrentUser, kValidateInchText);
  mmRadio_ = Add(std::move(mmRadio));
  auto inchesRadio = std::make_unique<PFInchMMRadioButton>();
  inchesRadio->CreateControl(Find(BookletMarginInchesRadioCtrlID), &bookMargininchesRdioIniData,
                             &BookletMarginInchesRadioCnstrnInfo,
                             &BookletMarginInchesRadioAccessInfo, Domain::CurrentUser,
                             kValidateMMText);
  inchesRadio_ = Add(std::move(inchesRadio));
  // Needs both radios, so it can run only after the second Add. The pointers passed here are the
  // ones getBookletShiftValueDisplayStyle reads later.
  GroupUnitRadios(mmRadio_, inchesRadio_);

  AddWindowButtons(kBookletOKTag, kBookletCancelTag, kBookletDefaultTag, kBookletHelpTag,
                   kBookletMarginHelpPage);
}

void PFBookletMarginWnd::SetCurrentValueToUI() {
  // Resetting must precede loading. Done afterwards, it would show the unit that the radios' rules
  // had just hidden.
  ResetCurrentControlStatus();
  PFSetupWnd::SetCurrentValueToUI();
}

int PFBookletMarginWnd::getBookletShiftValueDisplayStyle() const {
  // The millimetre radio is the first argument although inches is style 0; swapping the two would
  // attach the wrong unit label to every summary.
  return UnitDisplayStyle(mmRadio_, inchesRadio_);
}

VQ_PDE_END
