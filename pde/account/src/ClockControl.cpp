/*
 * Moves a time of day between the picker, a four-byte value block, the preferences text, the
 * ticket and the summary. The picker counts minutes since midnight, while the block holds hour and
 * minute, which Read and Write convert. GetValueFromUI fills the screen's block and
 * SetValueFromUIToControl then copies it to the stored block, from which the texts are made.
 */
#include "ClockControl.h"

#include <array>
#include <cstring>

#include "pde/controls/BasePrintPanel.h"

VQ_PDE_BEGIN

namespace {

const std::array<std::uint8_t, ClockControl::kBlockSize> kMidnight{};

}  // namespace

void ClockControl::CreateControl(vq::ui::Widget* widget, const ConstrainInfo* constrain,
                                 const AccessInfo* access, vq::prefs::Domain domain,
                                 const char* summaryKey) {
  BaseControl::CreateControl(vq::ui::Require<vq::ui::TimePicker>(widget));
  BindDescriptors(constrain, access, domain);
  summaryKey_ = summaryKey;
}

bool ClockControl::InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) {
  BaseControl::InitializeCtrl(bundle, ppd);
  // Blocks that already exist are not allocated again, so a repeated call keeps the stored time.
  if (!HasDataBlocks()) AllocateDataBlocks(kBlockSize);
  ctrlDataSize = kBlockSize;
  return true;
}

TimeOfDay ClockControl::Read(const std::vector<std::uint8_t>& block) {
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  // A block that is empty or too short reads as 0:00, which callers cannot tell from a stored
  // midnight.
  if (block.size() >= kBlockSize) {
    std::memcpy(&hour, block.data(), 2);
    std::memcpy(&minute, block.data() + 2, 2);
  }
  return {hour, minute};
}

void ClockControl::Write(std::vector<std::uint8_t>& block, const TimeOfDay& time) {
  if (block.size() < kBlockSize) return;
  const auto hour = static_cast<std::int16_t>(time.hour);
  const auto minute = static_cast<std::int16_t>(time.minute);
  std::memcpy(block.data(), &hour, 2);
  std::memcpy(block.data() + 2, &minute, 2);
}

TimeOfDay ClockControl::storedTime() const { return Read(ctrlDataBlkPtr); }

bool ClockControl::SetControlValueToUI() {
  if (!HasDataBlocks()) return false;
  const TimeOfDay time = Read(ctrlDataBlkPtr);
  // An invalid stored time leaves the picker as it was, and the call still returns true.
  if (auto* p = picker(); p && IsValidTimeOfDay(time))
    p->setMinutesOfDay(time.hour * 60 + time.minute);
  return true;
}

// Shows an outside value in the picker without touching the stored block. Null or short data is
// ignored and still returns true; bytes after the first four are not read.
bool ClockControl::SetExternalValueToUI(const void* bytes, int size) {
  auto* p = picker();
  if (!p || !bytes || size < kBlockSize) return true;
  std::vector<std::uint8_t> block(static_cast<const std::uint8_t*>(bytes),
                                  static_cast<const std::uint8_t*>(bytes) + kBlockSize);
  const TimeOfDay time = Read(block);
  if (IsValidTimeOfDay(time)) p->setMinutesOfDay(time.hour * 60 + time.minute);
  return true;
}

std::uint8_t* ClockControl::GetValueFromUI() {
  auto* p = picker();
  if (!p || ctrlUIDataBlkPtr.empty()) return nullptr;
  const int minutes = p->minutesOfDay();
  // Half past eight in the evening is 1230 minutes: 1230 / 60 gives hour 20 and 1230 % 60 gives
  // minute 30.
  Write(ctrlUIDataBlkPtr, {minutes / 60, minutes % 60});
  lastRead_ = clock_();
  return ctrlUIDataBlkPtr.data();
}

void ClockControl::SetValueFromUIToControl() {
  if (HasDataBlocks() && ctrlDataSize > 0) Write(ctrlDataBlkPtr, Read(ctrlUIDataBlkPtr));
}

const void* ClockControl::GetDefaultDataBlk() { return kMidnight.data(); }

bool ClockControl::ConvertToPreferenceString(ValueBuffer buffer) {
  std::fill(buffer.begin(), buffer.end(), '\0');
  const TimeOfDay time = Read(ctrlDataBlkPtr);
  if (!IsValidTimeOfDay(time)) return false;
  CopyUtf8(FormatTimeOfDay(time), buffer);
  return true;
}

bool ClockControl::ConvertFromPreferenceString(const char* text) {
  auto time = ParseTimeOfDay(text ? text : "");
  if (!time || !HasDataBlocks()) return false;
  Write(ctrlDataBlkPtr, *time);
  return true;
}

bool ClockControl::ConvertToTicketData(ValueBuffer buffer) {
  std::fill(buffer.begin(), buffer.end(), '\0');
  // The clock is read at each call, so the same stored time can get another date in a later
  // ticket; the preferences text holds no date.
  const std::string text = DelayPrintTicketText(Read(ctrlDataBlkPtr), clock_());
  if (text.empty()) return false;
  CopyUtf8(text, buffer);
  return true;
}

int ClockControl::GetSummaryText(vq::host::SummaryInfo& summary) {
  if (!summaryKey_ || !ToGetSummaryText()) return 0;
  const TimeOfDay time = Read(ctrlDataBlkPtr);
  if (!IsValidTimeOfDay(time)) return 0;
  const std::string key = Localized(summaryKey_);
  // The stored value has no seconds, so 08:30 is listed as "08:30:00".
  summary.entries[key] = FormatTimeOfDay(time) + ":00";
  summary.order.push_back(key);
  return 0;
}

VQ_PDE_END
