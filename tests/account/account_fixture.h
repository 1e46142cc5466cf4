// Shared set-up of the AccountPlugin tests: PPDs written from a small base plus the lines a case
// needs, the assembled plug-in bundle, a driver configuration with storage seeds of the test's
// own, and the print settings a panel wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PrintAccountPDENTPlugIn.h"
#include "PrintTypePDENT.h"
#include "PrintTypeTables.h"
#include "listed_keys.h"
#include "secblobenc/secblobenc.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace accounttest {

// A printer with nothing of the Print Type panel yet; cases add their lines.
inline const char* const kBasePPD = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VQACCT.PPD"
*Manufacturer: "Velmora"
*Product: "(Velmora Account Test)"
*ModelName: "Velmora Account Test"
*ShortNickName: "Velmora Account Test"
*NickName: "Velmora Account Test"
*PSVersion: "(3010.000) 0"
*OpenUI *PageSize/Paper Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
)PPD";

inline const char* const kHardDiskPickOne = R"PPD(*OpenUI *VQHardDisk/Storage: PickOne
*DefaultVQHardDisk: %s
*VQHardDisk None/None: ""
*VQHardDisk HardDisk/Hard Disk: ""
*VQHardDisk RAMDisk/RAM Disk: ""
*VQHardDisk Flash/Flash: ""
*CloseUI: *VQHardDisk
)PPD";
inline const char* const kHardDiskBoolean = R"PPD(*OpenUI *VQHardDisk/Hard Disk: Boolean
*DefaultVQHardDisk: %s
*VQHardDisk True/Installed: ""
*VQHardDisk False/Not Installed: ""
*CloseUI: *VQHardDisk
)PPD";
inline const char* const kRAMDiskBoolean = R"PPD(*OpenUI *VQRAMDisk/RAM Disk: Boolean
*DefaultVQRAMDisk: %s
*VQRAMDisk True/Installed: ""
*VQRAMDisk False/Not Installed: ""
*CloseUI: *VQRAMDisk
)PPD";
inline const char* const kMinDigitPasscode =
    R"PPD(*OpenUI *VQMinDigitPasscode/Minimum Passcode: PickOne
*DefaultVQMinDigitPasscode: 4Digits
*VQMinDigitPasscode 4Digits/4 digits: ""
*CloseUI: *VQMinDigitPasscode
)PPD";

// `format` with its one %s replaced.
inline std::string With(const char* format, const std::string& value) {
  std::string text = format;
  text.replace(text.find("%s"), 2, value);
  return text;
}

// Seeds of the tests' own, so that a test proves the panel took them from the configuration.
inline constexpr const char* kSeed1 =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline constexpr const char* kSeed2 =
    "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
inline constexpr const char* kSeed3 = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

inline secblobenc::StorageSeeds TestSeeds() {
  auto hex = [](const char* text, auto& out) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::uint8_t>(std::stoi(std::string(text + 2 * i, 2), nullptr, 16));
  };
  secblobenc::StorageSeeds seeds;
  hex(kSeed1, seeds.seed1);
  hex(kSeed2, seeds.seed2);
  hex(kSeed3, seeds.seed3);
  return seeds;
}

class AccountEnvironment {
 public:
  AccountEnvironment() {
    char dir[] = "/tmp/vq-account-XXXXXX";
    if (mkdtemp(dir)) tmp_ = dir;
    WriteConfig("");
    setenv("VELMORA_PDFDRIVER_BUNDLES", VQ_ACCOUNT_BUNDLES, 1);
    setenv("XDG_CONFIG_HOME", (tmp_ + "/config").c_str(), 1);
    setenv("VELMORA_PDFDRIVER_PREFS_DIR", (tmp_ + "/prefs").c_str(), 1);
    setenv("LANG", "en_US.UTF-8", 1);
  }
  ~AccountEnvironment() {
    unsetenv("VELMORA_PDFDRIVER_CONF");
    std::filesystem::remove_all(tmp_);
  }
  // The driver configuration: the test's seeds and, when given, the administrators' group (the
  // identity layer's seam: the test user is an administrator only when that group is his).
  void WriteConfig(const std::string& adminGroup) const {
    std::ofstream conf(tmp_ + "/driver.conf");
    conf << "storage_seed1 = " << kSeed1 << "\nstorage_seed2 = " << kSeed2
         << "\nstorage_seed3 = " << kSeed3 << "\n";
    if (!adminGroup.empty()) conf << "admin_group = " << adminGroup << "\n";
    conf.close();
    setenv("VELMORA_PDFDRIVER_CONF", (tmp_ + "/driver.conf").c_str(), 1);
  }
  // The any-user preference file and the user's own one.
  std::string AnyUserFile() const { return tmp_ + "/prefs/pdfdriver-preferences"; }
  std::string UserFile() const { return tmp_ + "/config/velmora/pdfdriver-preferences"; }
  // Writes a PPD of the base lines plus `extra`; answers its path.
  std::string WritePPD(const std::string& extra, const std::string& name = "printer.ppd") const {
    const std::string path = tmp_ + "/" + name;
    std::ofstream(path) << kBasePPD << extra;
    return path;
  }
  const std::string& dir() const { return tmp_; }

 private:
  std::string tmp_;
};

// The value the panel wrote under a ticket key suffix; empty when absent.
inline std::string Ticket(vq::host::PrintSettings& settings, const std::string& name) {
  return settings.GetValue(vqpde::kTicketKeyPrefix + name).value_or("<absent>");
}

// The Print Type panel the factory makes for `host`, or null.
inline std::unique_ptr<vqpde::PrintTypePDENT> MakePanel(vqpde::PrintAccountPDENTPlugIn& factory,
                                                        vq::host::PDECallback& host) {
  auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
  for (auto& panel : panels)
    if (auto* pt = dynamic_cast<vqpde::PrintTypePDENT*>(panel.get())) {
      panel.release();
      return std::unique_ptr<vqpde::PrintTypePDENT>(pt);
    }
  return nullptr;
}

// A test that opens the account panels on a host of its own. When it replaces the host or ends,
// the panels must have written only keys the job-option table lists.
class AccountHostTest : public ::testing::Test {
 protected:
  vq::host::TestHost& NewHost(const std::string& extra) {
    CheckWrittenKeys();
    host_ = std::make_unique<vq::host::TestHost>(toolkit_, env_.WritePPD(extra));
    return *host_;
  }
  void TearDown() override { CheckWrittenKeys(); }

  AccountEnvironment env_;
  vq::ui::memory::MemoryToolkit toolkit_;
  vqpde::PrintAccountPDENTPlugIn factory_;
  std::unique_ptr<vq::host::TestHost> host_;

 private:
  void CheckWrittenKeys() {
    if (host_) vqsupport::ExpectListedJobOptionKeys(*host_->printSettings());
  }
};

}  // namespace accounttest
