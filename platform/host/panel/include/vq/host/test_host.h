// A host for tests: real print settings and session, the PPD opened with libcups, choices
// marked with ppdMarkOption, and the power to refuse chosen PPD choices.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vq/host/panel.h"

namespace vq::host {

class TestHost : public PDECallback {
 public:
  // The toolkit is not owned. The PPD is opened from `ppdPath` when given and closed at the end.
  explicit TestHost(ui::Toolkit& toolkit, const std::string& ppdPath = {},
                    std::string printerId = "TestQueue");
  ~TestHost() override;
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  bool hasPPD() const { return ppd_ != nullptr; }
  ppd_file_t* ppdFile() override { return ppd_; }
  PrintSettings* printSettings() override { return &settings_; }
  PrintSession* printSession() override { return &session_; }
  bool willChangePPDOptionKeyValue(const std::string& option, const std::string& choice) override;
  ui::Toolkit& toolkit() override { return toolkit_; }
  std::optional<PaperRect> unadjustedPaperRect() override { return paperRect_; }
  // The paper rectangle the host reports from now on (nullopt: unknown, the default).
  void setUnadjustedPaperRect(std::optional<PaperRect> rect) { paperRect_ = rect; }

  // Makes the host refuse this choice of this option from now on.
  void refuse(const std::string& option, const std::string& choice) {
    refused_.insert({option, choice});
  }
  // Every (option, choice) the panels asked for, accepted or not.
  const std::vector<std::pair<std::string, std::string>>& requests() const { return requests_; }
  // The marked choice of an option, or the empty string.
  std::string markedChoice(const std::string& option) const;

 private:
  ui::Toolkit& toolkit_;
  ppd_file_t* ppd_ = nullptr;
  PrintSettings settings_;
  PrintSession session_;
  std::set<std::pair<std::string, std::string>> refused_;
  std::vector<std::pair<std::string, std::string>> requests_;
  std::optional<PaperRect> paperRect_;
};

}  // namespace vq::host
