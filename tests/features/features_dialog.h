// The Features panel as the dialog gets it, on the in-memory toolkit: a host with one printer,
// the factory and the panel it offered (if any). The tests' own dialogs add their steps to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PrintFeaturesPDENT.h"
#include "PrintFeaturesPDENTPlugin.h"
#include "listed_keys.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace featurestest {

struct PanelDialog {
  explicit PanelDialog(const std::string& ppd) : host(toolkit, ppd) {
    auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
    if (!panels.empty()) {
      panel = std::move(panels.front());
      features = dynamic_cast<vqpde::PrintFeaturesPDENT*>(panel.get());
    }
  }
  // Whatever the test made the panel do, it wrote only keys the job-option table lists.
  ~PanelDialog() { vqsupport::ExpectListedJobOptionKeys(*host.printSettings()); }
  PanelDialog(const PanelDialog&) = delete;
  PanelDialog& operator=(const PanelDialog&) = delete;

  // The host's first requests: view, then restore (which builds the panel).
  void Open() {
    ASSERT_TRUE(features);
    ASSERT_TRUE(panel->panelView());
    std::string error;
    EXPECT_TRUE(panel->restoreValuesAndReturnError(error));
  }
  std::string Setting(const char* key) {
    return host.printSettings()->GetValue(key).value_or("<missing>");
  }

  vq::ui::memory::MemoryToolkit toolkit;
  vq::host::TestHost host;
  vqpde::PrintFeaturesPDENTPlugin factory;
  std::unique_ptr<vq::host::PrintPanel> panel;
  vqpde::PrintFeaturesPDENT* features = nullptr;
};

}  // namespace featurestest
