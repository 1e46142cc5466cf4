// The start time of a delayed job: a time-of-day picker whose value (hour and minute) is
// remembered as "HH:MM" and written into the ticket as a local date and time, dated when the
// ticket is written.
#pragma once

#include <cups/ppd.h>

#include <ctime>
#include <functional>

#include "DelayPrintDate.h"
#include "pde/controls/BaseControl.h"
#include "pde/namespace.h"

VQ_PDE_BEGIN

class ClockControl : public BaseControl {
 public:
  // The value block: hour and minute, each a 16-bit integer.
  static constexpr int kBlockSize = 4;

  using BaseControl::CreateControl;
  void CreateControl(vq::ui::Widget* widget, const ConstrainInfo* constrain,
                     const AccessInfo* access, vq::prefs::Domain domain, const char* summaryKey);
  bool InitializeCtrl(const vq::bundle::Bundle* bundle, ppd_file_t* ppd) override;
  bool ReInitializeCtrl(const vq::bundle::Bundle*, ppd_file_t*) override { return true; }
  bool SetControlValueToUI() override;
  bool SetExternalValueToUI(const void* bytes, int size) override;
  std::uint8_t* GetValueFromUI() override;
  void SetValueFromUIToControl() override;
  const void* GetDefaultDataBlk() override;
  int GetDefaultDataSize() override { return kBlockSize; }
  bool ConvertToPreferenceString(ValueBuffer buffer) override;
  bool ConvertFromPreferenceString(const char* text) override;
  bool ConvertToTicketData(ValueBuffer buffer) override;
  virtual bool ToGetSummaryText() { return true; }
  int GetSummaryText(vq::host::SummaryInfo& summary) override;

  TimeOfDay storedTime() const;
  // The time of the picker when the screen was last read.
  std::time_t lastReadTime() const { return lastRead_; }
  // Tests: the clock the ticket is dated by (the system clock by default).
  void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

 private:
  vq::ui::TimePicker* picker() const { return dynamic_cast<vq::ui::TimePicker*>(ControlPtr); }
  static TimeOfDay Read(const std::vector<std::uint8_t>& block);
  static void Write(std::vector<std::uint8_t>& block, const TimeOfDay& time);

  const char* summaryKey_ = nullptr;
  std::time_t lastRead_ = 0;
  std::function<std::time_t()> clock_ = [] { return std::time(nullptr); };
};

VQ_PDE_END
