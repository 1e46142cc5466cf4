/*
 * Runs the window in which the user lists the pages that get a separator, and carries that list
 * between the text field, the stored setting, presets and the summary. InvalidateData checks typed
 * text before it is accepted, and SetValueFromUIToControl then turns it into the stored form.
 * SetControlValueToUI and GetSummaryText turn the stored form back into the one people read. A
 * preset value first passes through DecodeTicketText, which undoes a slash-separated character
 * code form.
 */
#include "PFSeparatorWnd.h"

#include <charconv>

#include "FeaturesTables.h"
#include "PFList.h"
#include "pde/controls/TextFilters.h"

VQ_PDE_BEGIN

namespace {

using vq::prefs::Domain;

// Limits the characters of the typed list, separators included; the number of pages is limited
// separately by kMaxSeparatorPages.
constexpr int kSepPageMaxLength = 99;

const TextIniData SepPageIniData{"", "", 1, kSepPageMaxLength};
// Allows space, comma and the digits. Each pair is a low and a high bound, so a single character
// is written twice, and the leading 3 must match the number of pairs.
const TextEditFilterData SepPageFilterData{{3, {{{0x20, 0x20}, {0x2C, 0x2C}, {0x30, 0x39}}}},
                                           {3, {{{0x20, 0x20}, {0x2C, 0x2C}, {0x30, 0x39}}}},
                                           "Message22c"};
const AccessInfo SepPageAccessInfo{kPlainStringType, kPlainStringType, kSeparatorPageTicket,
                                   nullptr};
// Cancelling with no page list puts the panel's separator choice back to its default.
const ControlID* const separatorCancelDefaultArray[] = {&IntSheetListCtrlID};

constexpr const char* kSepStaticTextKey = "Separator Page Statics Text";
constexpr const char* kSepSideTextKey = "Separator Location Side Title";
constexpr const char* kSepSummaryTitleKey = "Separator Location Title";
constexpr const char* kTooManyPagesMessageKey = "Message22d";
constexpr const char* kAlertOKKey = "Alert OK Btn";
constexpr const char* kSeparatorHelpPage = "SpecifyPosition.htm";

}  // namespace

// Turns "/50/44/53" into "2,5", reading each decimal number as one character code. Text without a
// leading slash is returned unchanged, and one bad part makes the whole value come back as it was,
// never half decoded.
std::string DecodeTicketText(std::string_view value) {
  if (value.empty() || value.front() != '/') return std::string(value);
  std::string out;
  std::size_t pos = 1;
  // The test includes pos equal to the size so that a trailing slash is seen as an empty part.
  // "/50/" therefore fails to parse and is returned whole instead of becoming "2".
  while (pos <= value.size()) {
    std::size_t end = value.find('/', pos);
    if (end == std::string_view::npos) end = value.size();
    int code = 0;
    auto [ptr, ec] = std::from_chars(value.data() + pos, value.data() + end, code);
    // Not the escape form after all: keep the value as it came.
    if (ec != std::errc() || ptr != value.data() + end || code < 1 || code > 255)
      return std::string(value);
    // Codes are 1 to 255 here, so no zero byte can enter the text, and a code above 127 becomes
    // one raw byte.
    out += static_cast<char>(code);
    pos = end + 1;
  }
  return out;
}

// ---- PFSepTextEditCtrl ------------------------------------------------------------------------

void PFSepTextEditCtrl::CreateControl(vq::ui::Widget* widget, const TextIniData* iniData,
                                      const ConstrainInfo* constrain, const AccessInfo* access,
                                      Domain domain, const TextEditFilterData* filter,
                                      const char* titleKey, int maxPageList) {
  TextEditCtrl::CreateControl(widget, iniData, constrain, access, domain, filter);
  titleKey_ = titleKey;
  maxPageList_ = maxPageList;
}

PageListCheck PFSepTextEditCtrl::IsPageInputValid(const std::string& text) const {
  return CheckSeparatorPageList(text);
}

// Without filter data, a message key or a toolkit, no alert appears, yet InvalidateData still
// rejects the input. The filter's own message covers everything except too many pages.
void PFSepTextEditCtrl::ShowErrMsg(PageListCheck code) {
  if (!textEditFilterDataPtr || !textEditFilterDataPtr->messageKey) return;
  vq::ui::Toolkit* toolkit = ControlPtr ? &ControlPtr->toolkit() : nullptr;
  if (!toolkit) return;
  vq::ui::Alert alert;
  alert.informativeText =
      Localized(code == PageListCheck::kTooManyPages ? kTooManyPagesMessageKey
                                                     : textEditFilterDataPtr->messageKey);
  alert.buttons = {Localized(kAlertOKKey)};
  alert.style = vq::ui::AlertStyle::Warning;
  toolkit->runAlert(alert);
  // The focus returns to the field once the alert has run, so the user can correct the list at
  // once.
  if (auto* f = field()) f->focus();
}

// Despite the name, true means the input may stand and false means it was refused. A missing or
// hidden field, or one under a constraint, is not checked and counts as accepted.
bool PFSepTextEditCtrl::InvalidateData() {
  auto* f = field();
  if (!f || f->isHidden() || ctrlConstrainCount > 0 || !textEditIniDataPtr) return true;
  if (!GetValueFromUI()) return true;
  const std::string text = UIText();
  const bool fits = ctrlDataSize >= textEditIniDataPtr->minimumWidth &&
                    ctrlDataSize <= textEditIniDataPtr->maximumWidth;
  // Length and characters are tested first, so the page check below sees only non-empty text made
  // of allowed characters. A list of 100 characters is refused here, however few pages it names.
  if (text.empty() || !fits || !validateInput(text, textEditFilterDataPtr)) {
    ShowErrMsg(PageListCheck::kInvalid);
    return false;
  }
  const PageListCheck code = IsPageInputValid(text);
  if (code == PageListCheck::kValid) return true;
  ShowErrMsg(code);
  return false;
}

// Looks at the stored list, not at what is in the field, so text typed but never applied does not
// count as a page list on cancel.
bool PFSepTextEditCtrl::PreInvalidateDataOnCancel() { return !ControlText().empty(); }

void PFSepTextEditCtrl::SetValueFromUIToControl() {
  if (!HasDataBlocks()) return;
  // Stores the printer's form, so "2,5,9" is kept as "2 5 9". A size of zero skips the conversion
  // and clears the stored text.
  SetControlText(ctrlDataSize == 0 ? std::string() : StoredSeparatorPageList(UIText()));
}

bool PFSepTextEditCtrl::SetControlValueToUI() {
  if (ctrlDataBlkPtr.empty() || !ctrlDataAccessInfoPtr) return false;
  const std::string shown = ShownSeparatorPageList(ControlText());
  // The size is that of the shown form, since the width test in InvalidateData measures what
  // stands in the field.
  ctrlDataSize = static_cast<int>(shown.size());
  if (auto* f = field()) f->setText(shown);
  return true;
}

// Returns false and keeps the current list when the preset has no value for the key. On success
// only the stored text changes; SetControlValueToUI has to run before the field shows it.
bool PFSepTextEditCtrl::GetValueToPreset() {
  vq::host::PrintSettings* settings = PanelSettings();
  const char* key = TicketKey();
  if (!settings || !key || ctrlDataBlkPtr.empty()) return false;
  auto value = settings->GetValue(key);
  if (!value) return false;
  SetControlText(DecodeTicketText(*value));  // kept to 255 bytes by the block
  // Measured on the text read back, because the block may have cut the decoded value short.
  ctrlDataSize = static_cast<int>(ControlText().size());
  return true;
}

int PFSepTextEditCtrl::GetSummaryText(vq::host::SummaryInfo& summary) {
  BasePrintPanel* window = ctrlParentPanelPtr;
  auto* state = dynamic_cast<FeaturesPanelState*>(window ? window->GetParentWnd() : nullptr);
  // A list left over from earlier stays out of the summary while the panel's separator choice is
  // off.
  if (!state || state->IsSeparatorOff() || !titleKey_) return 0;
  const std::string title = Localized(titleKey_);
  if (!summary.entries.count(title)) summary.order.push_back(title);
  // The pages as the field shows them ("2,5,9"), not the printer's stored form ("2 5 9").
  summary.entries[title] = ShownSeparatorPageList(ControlText());
  return 0;
}

// ---- PFSeparatorWnd ---------------------------------------------------------------------------

PFSeparatorWnd::PFSeparatorWnd(std::unique_ptr<vq::ui::Container> layout, const char* titleKey)
    : PFSetupWnd(std::move(layout), titleKey, separatorCancelDefaultArray) {
  auto label = std::make_unique<StaticTextEditControl>();
  label->CreateControl(Find(kSepLabelTag), nullptr, nullptr, nullptr, Domain::CurrentUser, nullptr,
                       kSepStaticTextKey);
  Add(std::move(label));
  auto field = std::make_unique<PFSepTextEditCtrl>();
  // Set up before Add takes ownership. The null argument means the page list has no constraint
  // data, so it updates no other control through such a list.
  field->CreateControl(Find(kSepPageListTag), &SepPageIniData, nullptr, &SepPageAccessInfo,
                       Domain::CurrentUser, &SepPageFilterData, kSepSummaryTitleKey,
                       kMaxSeparatorPages);
  // pageList_ only points at the field; the window owns it after Add.
  pageList_ = Add(std::move(field));
  auto side = std::make_unique<StaticTextEditControl>();
  side->CreateControl(Find(kSepSideLabelTag), nullptr, nullptr, nullptr, Domain::CurrentUser,
                      nullptr, kSepSideTextKey);
  Add(std::move(side));
  AddWindowButtons(kSepOKTag, kSepCancelTag, kSepDefaultTag, kSepHelpTag, kSeparatorHelpPage);
}

VQ_PDE_END
