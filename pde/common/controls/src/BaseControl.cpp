/*
 * Gives a print panel control its default behaviour: a widget joined to a UI block of pending
 * bytes and a control block of accepted ones. SetValueFromUIToControl moves bytes from the first
 * to the second, and the Convert hooks exchange text with the print settings, encrypted for
 * password keys. A user action runs the update, self-update, hide and disable rules, then reads
 * the widget. Rules reach other controls through the parent panel and are counted, so several
 * sources can hold one widget disabled or hidden. CreateControl must run before the parent panel
 * and the data blocks are set, because it clears them.
 */
#include "pde/controls/BaseControl.h"

#include <syslog.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "pde/SettingsAndSession.h"
#include "pde/SystemAndUser.h"
#include "pde/XPPD.h"
#include "pde/controls/BasePrintPanel.h"
#include "secblobenc/secblobenc.h"
#include "vq/text.h"

VQ_PDE_BEGIN

namespace {

// Room for the storage ciphertext of the longest value (255 bytes give 256 bytes of ciphertext)
// and for its Base64 text, so that no value ever loses the tail of its encrypted form.
constexpr std::size_t kCipherCapacity = 16 * (kTextBlockSize / 16 + 1);
// Base64 turns 3 bytes into 4 characters, rounded up, plus one spare byte. With a 256-byte value
// block the ciphertext room is 16 * 17 = 272 bytes, and the text room is 4 * 91 + 1 = 365.
// ApplyPreferenceText uses the same limit for what it accepts.
constexpr std::size_t kCipherTextCapacity = 4 * ((kCipherCapacity + 2) / 3) + 1;

// Takes the text up to the first NUL, or the whole buffer when a conversion filled it without one,
// so the read stays inside the array.
std::string BufferText(const std::array<char, kTextBlockSize>& buffer) {
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// Base64 of the storage ciphertext of `plain`; false and a log line on an encoder error.
bool EncryptForStorage(const secblobenc::StorageSeeds* seeds, const std::string& plain,
                       std::string& out, const char* logFormat) {
  // Missing seeds are a failure, not a reason to fall back to plain text: callers return false and
  // write nothing. `logFormat` must hold exactly one %d, which receives the error code.
  if (!seeds) {
    syslog(LOG_ERR, logFormat, secblobenc::kInvalidArgument);
    return false;
  }
  std::array<std::uint8_t, kCipherCapacity> cipher{};
  // Goes in as the room available and comes back as the length used, which the Base64 step below
  // relies on.
  std::size_t cipherLen = cipher.size();
  int rc = secblobenc::Encode_Storage(
      std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), seeds->seed1,
      seeds->seed2, seeds->seed3, cipher, cipherLen);
  if (rc != secblobenc::kOk) {
    syslog(LOG_ERR, logFormat, rc);
    return false;
  }
  std::array<char, kCipherTextCapacity> text{};
  std::size_t textLen =
      secblobenc::SecBlobEnc_Base64_Encode(std::span(cipher.data(), cipherLen), text);
  if (textLen == 0) {
    syslog(LOG_ERR, logFormat, secblobenc::kCryptoFailure);
    return false;
  }
  // Assigned only after both steps succeeded, so `out` keeps its former content on every failure.
  out.assign(text.data(), textLen);
  return true;
}

// The plaintext of a stored Base64 ciphertext; false on a decode or decrypt failure.
bool DecryptFromStorage(const secblobenc::StorageSeeds* seeds, const std::string& stored,
                        std::string& out) {
  // Decoded bytes are fewer than their Base64 characters, so a buffer of the text capacity is
  // large enough for what ApplyPreferenceText lets through.
  std::array<std::uint8_t, kCipherTextCapacity> cipher{};
  std::size_t cipherLen = secblobenc::SecBlobEnc_Base64_Decode(stored.c_str(), cipher);
  // Text that yields no bytes fails without a log line, before the seeds are looked at.
  if (cipherLen == 0) return false;
  if (!seeds) {
    syslog(LOG_ERR, "##JBA debug## GetValueFromPreference encode fail: %d ",
           secblobenc::kInvalidArgument);
    return false;
  }
  std::array<std::uint8_t, kCipherCapacity> plain{};
  std::size_t plainLen = plain.size();
  int rc = secblobenc::Decode_Storage(std::span(cipher.data(), cipherLen), seeds->seed1,
                                      seeds->seed2, seeds->seed3, plain, plainLen);
  if (rc != secblobenc::kOk) {
    syslog(LOG_ERR, "##JBA debug## GetValueFromPreference encode fail: %d ", rc);
    return false;
  }
  // The value must leave room for its terminator in a value block: with 256 bytes, a plaintext of
  // 255 is accepted and one of 256 is refused.
  if (plainLen >= kTextBlockSize) return false;
  out.assign(reinterpret_cast<const char*>(plain.data()), plainLen);
  return true;
}

}  // namespace

// Decides whether a value is kept encrypted. PreferenceText and ApplyPreferenceText both ask it,
// so writing and reading agree on the form; a change here makes values already stored unreadable
// in the other form. Null and unknown keys count as plain.
bool IsPasswordReferenceKey(const char* key) {
  if (!key) return false;
  const vq::joboptions::KeyInfo* info = vq::joboptions::Find(key);
  // Only full keys count: a bare name is no key of the print settings.
  return info && info->secret && info->remembered() &&
         std::string_view(key).starts_with(kTicketKeyPrefix);
}

// Copies what fits and returns the byte count without the terminator. One byte is held back for
// the NUL: ten ASCII characters into eight bytes leave seven characters and a zero. An empty span
// gets nothing, not even a terminator.
std::size_t CopyUtf8(std::string_view text, std::span<char> out) {
  if (out.empty()) return 0;
  const std::size_t n = vq::text::Utf8CutLength(text, out.size() - 1);
  if (n > 0) std::memcpy(out.data(), text.data(), n);
  // Clearing the whole rest, not just one byte, keeps the tail of a longer earlier value out of
  // fixed-size blocks that are copied as a whole.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '\0');
  return n;
}

std::size_t CopyUtf8(std::string_view text, std::span<std::uint8_t> out) {
  return CopyUtf8(text, std::span(reinterpret_cast<char*>(out.data()), out.size()));
}

BaseControl::~BaseControl() {
  // The widget may outlive its model in the layout: it must not call back into a dead control.
  if (actionInstalled_ && ControlPtr) ControlPtr->setAction(nullptr);
}

// Puts the control back to an unbound state around `widget`. Calling it on a control in use drops
// its parent panel, its key table and both value blocks, so these have to be set again afterwards.
void BaseControl::CreateControl(vq::ui::Widget* widget) {
  ctrlConstrainCount = 0;
  ctrlHideCount = 0;
  ctrlDataSize = 0;
  ctrlParentPanelPtr = nullptr;
  ctrlConstrainControlArray = nullptr;
  ctrlDataAccessInfoPtr = nullptr;
  m_ptPPDOptions = nullptr;
  ctrlDataBlkPtr.clear();
  ctrlUIDataBlkPtr.clear();
  ControlPtr = widget;
  ctrlInWhichGroup = -1;
}

void BaseControl::SetControlPtr(vq::ui::Widget* widget) { ControlPtr = widget; }
vq::ui::Widget* BaseControl::GetControlPtr() { return ControlPtr; }
int BaseControl::Open() { return 0; }
int BaseControl::Close() { return 0; }
void BaseControl::SetParentPanel(BasePrintPanel* panel) { ctrlParentPanelPtr = panel; }

// The action captures `this` without owning it, which is why the destructor takes it off again,
// and why the control must not move in memory while it is installed. Does nothing until a widget
// is set.
void BaseControl::setTargetAndAction() {
  if (!ControlPtr) return;
  ControlPtr->setAction([this](vq::ui::Widget& sender) { RequestControlAction(&sender); });
  actionInstalled_ = true;
}

bool BaseControl::InitializeCtrl(const vq::bundle::Bundle*, ppd_file_t*) { return true; }
bool BaseControl::ReInitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  return InitializeCtrl(bundle, ppd);
}
int BaseControl::ConstrainPanelControlFromPPD(ppd_file_t*) { return 0; }
int BaseControl::UpdateConflictsPanelControlFromPPD(ppd_file_t*) { return 0; }
// Null means there is nothing to read; BasePrintPanel::SetValueFromUIToControl then skips the copy
// for this control.
std::uint8_t* BaseControl::GetValueFromUI() { return nullptr; }
// False makes BasePrintPanel::GetValueFromPreset load the control's default instead.
bool BaseControl::GetValueToPreset() { return false; }
std::uint8_t* BaseControl::GetValueFromControl() { return nullptr; }
// Read the result as "the value is acceptable": PopupWinInPanel::OnOK keeps its window open when
// this answers false.
bool BaseControl::InvalidateData() { return true; }
bool BaseControl::InvalidateDataAndReturnError() { return true; }
bool BaseControl::InvalidateDataOnCancel() { return true; }
bool BaseControl::PreInvalidateData() { return true; }
bool BaseControl::PreInvalidateDataOnCancel() { return true; }
// The preliminary check must pass first; when it fails, the main check is not run at all.
bool BaseControl::InvalidateDataOnPrintCommand() {
  return PreInvalidateData() ? InvalidateData() : false;
}

// Accepts the pending value. The copy is bounded by ctrlDataSize and by both blocks: a size of 4
// copies four bytes and leaves the rest of a larger control block as it was. With a size of zero
// nothing is accepted, so setDataBlkSize or one of the loading methods has to run first.
void BaseControl::SetValueFromUIToControl() {
  if (!HasDataBlocks() || ctrlDataSize <= 0) return;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(ctrlDataSize),
                                        std::min(ctrlDataBlkPtr.size(), ctrlUIDataBlkPtr.size()));
  std::memcpy(ctrlDataBlkPtr.data(), ctrlUIDataBlkPtr.data(), n);
}

bool BaseControl::SetControlValueToUI() { return true; }

// Data flows from the initial block into the UI block here, whatever the name suggests; the
// accepted value is not touched. Without initial data both the block and its size stay as they
// are.
bool BaseControl::SetUIValueToIniData() {
  const void* ini = GetIniDataBlk();
  int size = GetIniDataSize();
  if (ini && !ctrlUIDataBlkPtr.empty() && size > 0) {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), ctrlUIDataBlkPtr.size());
    std::memcpy(ctrlUIDataBlkPtr.data(), ini, n);
    ctrlDataSize = size;
  }
  return true;
}

// Writes the default into the control block only, so the widget shows it after the next
// SetControlValueToUI. The panel calls this when loading a value fails. A control without default
// data keeps its current value, and the result is still true.
bool BaseControl::SetControlValueToDefault() {
  const void* def = GetDefaultDataBlk();
  int size = GetDefaultDataSize();
  if (def && !ctrlDataBlkPtr.empty() && size > 0) {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), ctrlDataBlkPtr.size());
    std::memcpy(ctrlDataBlkPtr.data(), def, n);
    ctrlDataSize = size;
  }
  return true;
}

// The base conversions leave the caller's buffer alone and report success. As the callers zero the
// buffer beforehand, a control without its own conversion produces the empty text.
bool BaseControl::ConvertToPreferenceString(ValueBuffer) { return true; }
bool BaseControl::ConvertFromPreferenceString(const char*) { return true; }
bool BaseControl::ConvertToTicketData(ValueBuffer) { return true; }

// A control without access info has no keys. Ticket writes answer false for that, while the
// preference methods answer true, since nothing was meant to be remembered.
const char* BaseControl::TicketKey() const {
  return ctrlDataAccessInfoPtr ? ctrlDataAccessInfoPtr->ticketKey : nullptr;
}
const char* BaseControl::PreferenceKey() const {
  return ctrlDataAccessInfoPtr ? ctrlDataAccessInfoPtr->preferenceKey : nullptr;
}

vq::host::PrintSettings* BaseControl::PanelSettings() const {
  return ctrlParentPanelPtr ? ctrlParentPanelPtr->GetCurrentPMPrintSettings() : nullptr;
}

// Builds the text to be stored for the preference key. The key alone decides about encryption, and
// a password whose encryption fails is not handed out in plain form.
bool BaseControl::PreferenceText(std::string& out, const char* logFormat) {
  std::array<char, kTextBlockSize> buffer{};
  if (!ConvertToPreferenceString(buffer)) return false;
  std::string text = BufferText(buffer);
  if (!IsPasswordReferenceKey(PreferenceKey())) {
    out = std::move(text);
    return true;
  }
  const secblobenc::StorageSeeds* seeds =
      ctrlParentPanelPtr ? ctrlParentPanelPtr->GetStorageSeeds() : nullptr;
  return EncryptForStorage(seeds, text, out, logFormat);
}

// Reverse of PreferenceText: checks the length, decrypts if the key asks for it, and hands the
// text to the control. False at any step makes the panel fall back to the default.
bool BaseControl::ApplyPreferenceText(const std::string& stored, const char*) {
  // Values longer than a value block can hold count as missing rather than being cut.
  const bool password = IsPasswordReferenceKey(PreferenceKey());
  // The limit depends on the stored form. With 256-byte blocks, plain text may have up to 255
  // characters, but the Base64 of a password up to 364.
  if (stored.size() >= (password ? kCipherTextCapacity : kTextBlockSize)) return false;
  std::string value = stored;
  if (password) {
    const secblobenc::StorageSeeds* seeds =
        ctrlParentPanelPtr ? ctrlParentPanelPtr->GetStorageSeeds() : nullptr;
    if (!DecryptFromStorage(seeds, stored, value)) return false;
  }
  return ConvertFromPreferenceString(value.c_str());
}

// A plain control's remembered value lives in the print settings
// (SetValueToPreferenceWithPrinterSettings); the preference files hold only what the shared-store
// controls write, so here there is nothing to store and nothing to read.
bool BaseControl::SetValueToPreference() {
  return PreferenceKey() == nullptr || !ctrlDataBlkPtr.empty();
}

// A control with a key answers false here, and BasePrintPanel::GetValueFromPreference answers that
// by loading the default.
bool BaseControl::GetValueFromPreference() { return PreferenceKey() == nullptr; }

bool BaseControl::SetValueToPreferenceWithPrinterSettings() {
  const char* prefKey = PreferenceKey();
  if (!prefKey) return true;
  if (ctrlDataBlkPtr.empty()) return false;
  // Values shared by all users are written by administrators only. For others the write is skipped
  // as a success, before any conversion or encryption, so it does not show up as an error.
  if (userNameinPreference == vq::prefs::Domain::AnyUser && !IsUserAdmin()) return true;
  std::string value;
  if (!PreferenceText(value, "##JBA debug##  SetValueToPreference encode fail: %d ")) return false;
  vq::host::PrintSettings* settings = PanelSettings();
  // Missing settings are no error when writing, but the read below reports them as a failure so
  // that the default is loaded.
  if (!settings) return true;
  return SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, prefKey, false) == 0;
}

bool BaseControl::GetValueFromPreferenceWithPrinterSettings() {
  const char* prefKey = PreferenceKey();
  if (!prefKey) return true;
  if (ctrlDataBlkPtr.empty()) return false;
  vq::host::PrintSettings* settings = PanelSettings();
  if (!settings) return false;
  auto stored = settings->GetValue(prefKey);
  if (!stored) return false;
  return ApplyPreferenceText(*stored, nullptr);
}

// Chooses between encrypted and plain output. Widgets are matched by tag, not by address, so a
// listed widget with the same tag is enough. Null entries are skipped, and a control without a
// widget is written plain.
bool BaseControl::SetValueToTicket(vq::host::PrintSettings* settings, bool lock,
                                   std::span<vq::ui::Widget* const> encryptList) {
  bool encrypt =
      ControlPtr && std::any_of(encryptList.begin(), encryptList.end(), [this](vq::ui::Widget* w) {
        return w && w->tag() == ControlPtr->tag();
      });
  return encrypt ? SetValueToTicketWithEnc(settings, lock) : SetValueToTicket(settings, lock);
}

// Conversion and encryption both finish before the settings are touched, so a failure leaves any
// earlier value under the key in place.
bool BaseControl::SetValueToTicketWithEnc(vq::host::PrintSettings* settings, bool lock) {
  const char* key = TicketKey();
  if (!key) return false;
  std::array<char, kTextBlockSize> buffer{};
  if (!ConvertToTicketData(buffer)) return false;
  std::string text = BufferText(buffer);
  std::string value;
  // An empty value stays empty: an encryption of nothing would read as a password.
  if (!text.empty()) {
    const secblobenc::StorageSeeds* seeds =
        ctrlParentPanelPtr ? ctrlParentPanelPtr->GetStorageSeeds() : nullptr;
    if (!EncryptForStorage(seeds, text, value,
                           "##Plugin debug## SetValueToTicketWithEnc encode fail: %d "))
      return false;
  }
  // Clearing comes after encoding, so the key is still written, with an empty value, rather than
  // left out.
  if (IsOutputNullToTicket()) value.clear();
  return SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key, lock) == 0;
}

// Plain text passes through EncodeTicketText, whereas the encrypted path writes its Base64 text
// directly.
bool BaseControl::SetValueToTicket(vq::host::PrintSettings* settings, bool lock) {
  const char* key = TicketKey();
  if (!key) return false;
  std::array<char, kTextBlockSize> buffer{};
  if (!ConvertToTicketData(buffer)) return false;
  std::string value = EncodeTicketText(BufferText(buffer));
  if (IsOutputNullToTicket()) value.clear();
  return SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key, lock) == 0;
}

int BaseControl::GetSummaryText(vq::host::SummaryInfo&) { return 0; }

bool BaseControl::UIEventHandler() {
  // Fixed order: the hide step must see the old value before the disable step stores the new.
  DoControlUpdateConstrain();
  DoSelfUpdate();
  DoControlHideConstrain();
  DoControlConstrain();
  return true;
}

// The qualified call runs this step sequence even where a derived class has its own
// UIEventHandler. Panels use it to apply the rules after loading values, with no user action
// behind it.
bool BaseControl::SimulationUIEventHandler() { return BaseControl::UIEventHandler(); }

int BaseControl::DoControlConstrain() { return 0; }
int BaseControl::DoControlHideConstrain() { return 0; }
int BaseControl::DoSelfUpdate() { return 0; }

// Searches the parent panel by widget tag. Null stands for no panel, no id or an unknown tag, and
// the rule methods below skip such entries.
BaseControl* BaseControl::FindControl(const ControlID* id) const {
  return ctrlParentPanelPtr && id ? ctrlParentPanelPtr->GetPanelControl(id) : nullptr;
}

void BaseControl::HideControlConstraints(ControlList list) {
  for (const ControlID* id : list)
    if (BaseControl* c = FindControl(id)) c->Hide();
}
void BaseControl::EnableControlConstraints(ControlList list) {
  for (const ControlID* id : list)
    if (BaseControl* c = FindControl(id)) {
      // Enable has to come before the reason is dropped, because the text is rebuilt from the
      // widget's state: once usable, it shows no reason; if another source still holds it
      // disabled, the remaining reasons stay.
      c->Enable();
      c->DropDisabledReason(this);
    }
}
void BaseControl::ShowControlConstraints(ControlList list) {
  for (const ControlID* id : list)
    if (BaseControl* c = FindControl(id)) c->Show();
}
void BaseControl::DisableControlConstraints(ControlList list) {
  if (list.empty()) return;
  // The wording is asked for once and shared by all targets; each of them files it under this
  // control's address.
  const std::string reason = DisablingReason();
  for (const ControlID* id : list)
    if (BaseControl* c = FindControl(id)) {
      // Disable must precede the reason: ShowDisabledReasons throws away the whole list while the
      // widget is still enabled, and the new entry would go with it.
      c->Disable();
      c->AddDisabledReason(this, reason);
    }
}

// Hides the targets listed for the current choice; a negative index means there is no choice and
// nothing happens. Showing reads the same list, so a pair balances only when both run at the same
// index: what was hidden at index 1 must be shown again before the value moves to 2.
void BaseControl::HideControlConstraints() {
  int n = GetCurrentControlArrayNumber();
  if (n >= 0 && ctrlConstrainControlArray)
    HideControlConstraints(ListAt(ctrlConstrainControlArray->hide, n));
}
void BaseControl::ShowControlConstraints() {
  int n = GetCurrentControlArrayNumber();
  if (n >= 0 && ctrlConstrainControlArray)
    ShowControlConstraints(ListAt(ctrlConstrainControlArray->hide, n));
}
// Works from the `disable` list with the same pairing rule as hiding: re-enable under the old
// index, then disable under the new one, or the targets' counts drift.
void BaseControl::DisableControlConstraints() {
  int n = GetCurrentControlArrayNumber();
  if (n >= 0 && ctrlConstrainControlArray)
    DisableControlConstraints(ListAt(ctrlConstrainControlArray->disable, n));
}
void BaseControl::EnableControlConstraints() {
  int n = GetCurrentControlArrayNumber();
  if (n >= 0 && ctrlConstrainControlArray)
    EnableControlConstraints(ListAt(ctrlConstrainControlArray->disable, n));
}

int BaseControl::DoControlUpdateConstrain() {
  if (!ctrlConstrainControlArray) return 0;
  // A negative index is treated as 0 here, while the hide and disable rules skip it.
  int n = std::max(0, GetCurrentControlArrayNumber());
  for (const ControlID* id : ListAt(ctrlConstrainControlArray->update, n))
    if (BaseControl* c = FindControl(id)) c->Update();
  return 0;
}

// Forgets what all sources have asked for, so the rules must be run again afterwards. Running a
// matching Enable or Show for an earlier request after the reset would push the count below zero.
void BaseControl::ResetStatus() {
  ctrlConstrainCount = 0;
  ctrlHideCount = 0;
  ForgetDisabledReasons();
  if (ControlPtr) {
    ControlPtr->setEnabled(true);
    ControlPtr->setHidden(false);
  }
}

bool BaseControl::SetControlData(const void*) { return true; }
bool BaseControl::SetExternalValueToUI(const void*, int) { return true; }

// Takes a value from outside into the control block. Type 2 copies a 32-bit integer without
// consulting `size`, so `bytes` must hold at least four bytes. Type 0 copies raw bytes and keeps
// the last one zero. Other types change nothing, and the result is true in all cases.
bool BaseControl::setExternalValueToData(const void* bytes, int size, int valueType) {
  if (!bytes || ctrlDataBlkPtr.empty()) return true;
  if (valueType == 2 && ctrlDataBlkPtr.size() >= sizeof(std::int32_t)) {
    std::memcpy(ctrlDataBlkPtr.data(), bytes, sizeof(std::int32_t));
  } else if (valueType == 0 && size >= 0) {
    // Clear and copy within the block this control owns, whatever the caller's size.
    std::fill(ctrlDataBlkPtr.begin(), ctrlDataBlkPtr.end(), 0);
    // The subtraction cannot wrap, as an empty block returned above. For a 256-byte block and a
    // size of 300, 255 bytes are copied.
    std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(size), ctrlDataBlkPtr.size() - 1);
    std::memcpy(ctrlDataBlkPtr.data(), bytes, n);
  }
  return true;
}

bool BaseControl::SetDefaultValueToUI() {
  const void* def = GetDefaultDataBlk();
  if (def && !ctrlDataBlkPtr.empty()) SetExternalValueToUI(def, GetDefaultDataSize());
  return true;
}

const void* BaseControl::GetDefaultDataBlk() { return nullptr; }
int BaseControl::GetDefaultDataSize() { return 0; }
const void* BaseControl::GetIniDataBlk() { return nullptr; }
int BaseControl::GetIniDataSize() { return 0; }
// The pointer goes stale when AllocateDataBlocks or CreateControl runs again, so callers should
// fetch it afresh rather than keep it.
std::uint8_t* BaseControl::GetControlBlkPtr() {
  return ctrlDataBlkPtr.empty() ? nullptr : ctrlDataBlkPtr.data();
}
void BaseControl::setDataBlkSize(int size) { ctrlDataSize = size; }
int BaseControl::GetDataBlkSize() { return ctrlDataSize; }
std::uint8_t* BaseControl::GetValueFromUIDataBlk() {
  return ctrlUIDataBlkPtr.empty() ? nullptr : ctrlUIDataBlkPtr.data();
}

// ctrlConstrainCount holds the open disable requests. After two Disable calls it is 2: the first
// Enable sees 2 and leaves the widget disabled, the second sees 1 and enables it.
void BaseControl::Enable() {
  int before = ctrlConstrainCount--;
  if (before <= 1 && ControlPtr && !ControlPtr->isEnabled()) ControlPtr->setEnabled(true);
}

// The count may be negative after an early Enable. At -1 this call only brings it back to 0 and
// the widget stays usable, so one Enable in advance cancels one Disable.
void BaseControl::Disable() {
  int before = ctrlConstrainCount++;
  if (before >= 0 && ControlPtr && ControlPtr->isEnabled()) ControlPtr->setEnabled(false);
}

// `source` serves as an identity and is compared, not dereferenced. An empty reason only removes
// the source's entry, which is how DropDisabledReason works.
void BaseControl::AddDisabledReason(const void* source, std::string reason) {
  // A source states its reason again on every re-check: the newest wording replaces the old.
  std::erase_if(disabledReasons_, [source](const auto& entry) { return entry.first == source; });
  if (!reason.empty()) disabledReasons_.emplace_back(source, std::move(reason));
  ShowDisabledReasons();
}

void BaseControl::DropDisabledReason(const void* source) { AddDisabledReason(source, {}); }

void BaseControl::ShowDisabledReasons() {
  if (!ControlPtr) return;
  // A usable widget explains nothing, and reasons left by unbalanced rules must not come back
  // with the next cause.
  if (ControlPtr->isEnabled()) {
    disabledReasons_.clear();
    ControlPtr->setDisabledReason({});
    return;
  }
  // Two sources with the same wording show it once; a reason that merely begins like another
  // ("... Booklet" and "... Booklet Type: Left") is a reason of its own.
  std::string text;
  // These views point into disabledReasons_, which must not change while the loop runs. Reasons A,
  // B and A from three sources give two lines, A and B, in the order they were added.
  std::vector<std::string_view> shown;
  for (const auto& [source, reason] : disabledReasons_) {
    if (std::find(shown.begin(), shown.end(), reason) != shown.end()) continue;
    shown.push_back(reason);
    if (!text.empty()) text += '\n';
    text += reason;
  }
  ControlPtr->setDisabledReason(text);
}

std::string BaseControl::DisablingReason() { return {}; }

// Fetches a translated sentence and puts `subject` in place of its first %@. A missing translation
// gives the empty string, so the marker text does not reach the user.
std::string BaseControl::ReasonText(const char* key, const std::string& subject) const {
  const vq::bundle::Bundle* bundle =
      ctrlParentPanelPtr ? ctrlParentPanelPtr->GetPDEBundleRef() : nullptr;
  std::string text = LocalizedString(bundle, "Localizable", key);
  if (text == vq::bundle::kNoTranslation) return {};
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, subject);
  return text;
}

// Without a cause the reason is empty, which AddDisabledReason takes as having none.
std::string BaseControl::ChoiceConflictReason(ppd_file_t* ppd, const ppd_choice_t* cause) const {
  return cause ? ReasonText("Disabled Reason Choice", ChoiceDisplayName(ppd, *cause))
               : std::string();
}

// Joins title and choice: "Paper Type:" with "Thick" gives "Paper Type: Thick", the title's own
// colon being removed so that it is not doubled. If either part is empty, the other stands alone.
std::string BaseControl::ReasonSubject(std::string title, const std::string& choice) {
  if (!title.empty() && title.back() == ':') title.pop_back();
  if (title.empty()) return choice;
  return choice.empty() ? title : title + ": " + choice;
}

// Counts like Enable and Disable, but in ctrlHideCount, so hiding and disabling do not influence
// each other.
void BaseControl::Show() {
  int before = ctrlHideCount--;
  if (before <= 1 && ControlPtr && ControlPtr->isHidden()) ControlPtr->setHidden(false);
}

void BaseControl::Hide() {
  int before = ctrlHideCount++;
  if (before >= 0 && ControlPtr && !ControlPtr->isHidden()) ControlPtr->setHidden(true);
}

// Acts on the widget directly and leaves ctrlHideCount alone. A later balanced Hide and Show
// therefore ends with the widget visible, even if PPDCtrlHide had hidden it before.
void BaseControl::PPDCtrlShow() {
  if (ControlPtr) ControlPtr->setHidden(false);
}
void BaseControl::PPDCtrlHide() {
  if (ControlPtr) ControlPtr->setHidden(true);
}
int BaseControl::Update() { return 0; }
int BaseControl::GetCurrentControlArrayNumber() { return 0; }
bool BaseControl::IsOutputNullToTicket() { return false; }

// The widget is read after the rules, so what they changed in it is part of the value taken over.
void BaseControl::RequestControlAction(vq::ui::Widget*) {
  UIEventHandler();
  GetValueFromUI();
}

std::vector<std::unique_ptr<PDEChoice>>& BaseControl::getPPDChoices() { return m_paPPDChoices; }
// Takes ownership and destroys the former choices; pointers to them must not be kept across this
// call.
void BaseControl::setPPDChoices(std::vector<std::unique_ptr<PDEChoice>> choices) {
  m_paPPDChoices = std::move(choices);
}
// The option belongs to the open PPD file, so this pointer must be replaced before that file is
// closed.
ppd_option_t* BaseControl::getPPDOptions() { return m_ptPPDOptions; }
void BaseControl::setPPDOptions(ppd_option_t* option) { m_ptPPDOptions = option; }

// Gives both blocks the same size and zeroes them, losing earlier values. ctrlDataSize is not set
// here.
void BaseControl::AllocateDataBlocks(std::size_t size) {
  ctrlDataBlkPtr.assign(size, 0);
  ctrlUIDataBlkPtr.assign(size, 0);
}

// memcpy avoids the alignment and aliasing trouble of a cast on a byte block. A block too small
// for an integer reads as 0, which looks the same as a stored 0; the setters ignore such a block.
std::int32_t BaseControl::ControlInt() const {
  std::int32_t v = 0;
  if (ctrlDataBlkPtr.size() >= sizeof v) std::memcpy(&v, ctrlDataBlkPtr.data(), sizeof v);
  return v;
}
void BaseControl::SetControlInt(std::int32_t value) {
  if (ctrlDataBlkPtr.size() >= sizeof value)
    std::memcpy(ctrlDataBlkPtr.data(), &value, sizeof value);
}
std::int32_t BaseControl::UIInt() const {
  std::int32_t v = 0;
  if (ctrlUIDataBlkPtr.size() >= sizeof v) std::memcpy(&v, ctrlUIDataBlkPtr.data(), sizeof v);
  return v;
}
void BaseControl::SetUIInt(std::int32_t value) {
  if (ctrlUIDataBlkPtr.size() >= sizeof value)
    std::memcpy(ctrlUIDataBlkPtr.data(), &value, sizeof value);
}

// Without a panel or bundle the result is the no-translation marker, not an empty string, so
// callers have to compare against it.
std::string BaseControl::Localized(const char* key) const {
  const vq::bundle::Bundle* bundle =
      ctrlParentPanelPtr ? ctrlParentPanelPtr->GetPDEBundleRef() : nullptr;
  return LocalizedString(bundle, LocalizeTableName, key);
}

VQ_PDE_END
