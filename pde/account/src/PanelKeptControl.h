// A control whose value the Print Type panel keeps, remembers and writes itself as one of its
// shared blocks: the control's own remembering and ticket writing do nothing.
#pragma once

#include <span>

#include "pde/namespace.h"
#include "vq/host/print_settings.h"
#include "vq/ui/widgets.h"

VQ_PDE_BEGIN

template <class Control>
class PanelKeptControl : public Control {
 public:
  using Control::Control;
  bool SetValueToPreference() override { return true; }
  bool GetValueFromPreference() override { return true; }
  bool SetValueToPreferenceWithPrinterSettings() override { return true; }
  bool GetValueFromPreferenceWithPrinterSettings() override { return true; }
  bool SetValueToTicket(vq::host::PrintSettings*, bool) override { return true; }
  bool SetValueToTicket(vq::host::PrintSettings*, bool, std::span<vq::ui::Widget* const>) override {
    return true;
  }
  bool SetValueToTicketWithEnc(vq::host::PrintSettings*, bool) override { return true; }
};

VQ_PDE_END
