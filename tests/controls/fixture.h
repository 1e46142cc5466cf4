// Shared set-up of the control tests: a memory toolkit, a test host on the fixture PPD, the
// fixture bundle, and a configuration file of the test's own (storage seeds, admin group).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "pde/SystemAndUser.h"
#include "test_panel.h"
#include "vq/host/host_services.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace testpanel {

inline const std::string kFixtures = std::string(VQ_SOURCE_DIR) + "/tests/fixtures/controls";

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vq-controls-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    tmp_ = dir;
    WriteConfig("nogroup-for-vq-tests");
    auto opened = vq::bundle::Bundle::Open(kFixtures + "/TestPanel.bundle");
    ASSERT_TRUE(opened);
    bundle_ = std::make_unique<vq::bundle::Bundle>(*opened);
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, kFixtures + "/controls-test.ppd");
    ASSERT_TRUE(host_->hasPPD());
  }
  void TearDown() override {
    unsetenv("VELMORA_PDFDRIVER_CONF");
    std::filesystem::remove_all(tmp_);
  }
  // The administrators' group of the configuration; the test user is in it only when named so.
  void WriteConfig(const std::string& adminGroup) {
    std::ofstream(tmp_ + "/driver.conf") << "admin_group = " << adminGroup << "\n";
    setenv("VELMORA_PDFDRIVER_CONF", (tmp_ + "/driver.conf").c_str(), 1);
  }
  std::unique_ptr<TestPanel> MakePanel() {
    auto panel = std::make_unique<TestPanel>(*host_, *bundle_);
    panel->SetLegacyPreferences(std::make_shared<vq::prefs::LegacyPreferences>(
        vq::prefs::Locations{tmp_ + "/user/prefs", tmp_ + "/system/prefs"},
        [] { return vqpde::IsUserAdmin(); }));
    EXPECT_TRUE(panel->Build());
    return panel;
  }

  std::string tmp_;
  vq::ui::memory::MemoryToolkit toolkit_;
  std::unique_ptr<vq::bundle::Bundle> bundle_;
  std::unique_ptr<vq::host::TestHost> host_;
};

}  // namespace testpanel
