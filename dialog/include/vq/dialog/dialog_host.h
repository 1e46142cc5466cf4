// The host side of the panel protocol for one dialog and one destination: the callback object
// the panels talk to (PPD, print settings, session, marking choices) and the panels themselves,
// driven in the order the panels expect. Every call into a panel is guarded: a panel that throws
// is reported and, at creation, left out.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/ppd_model.h"
#include "vq/host/panel.h"
#include "vq/joboptions.h"

namespace vq::dialog {

// Print-settings keys of the paper the dialog prints on, as arrays of PPD choice keywords
// separated by commas; the Features panel checks its paper rules against them.
inline constexpr const char* kPageSizeArrayKey = VQ_JOB_OPTION_KEY("pageSizeArrayTicket");
inline constexpr const char* kMediaTypeArrayKey = VQ_JOB_OPTION_KEY("mediaTypeArrayTicket");
inline constexpr const char* kMediaColorArrayKey = VQ_JOB_OPTION_KEY("mediaColorArrayTicket");

struct HostedPanel {
  std::unique_ptr<host::PrintPanel> panel;
  std::string name;    // panelName(), the tab title
  std::string plugin;  // file name of the plug-in that made it
  std::vector<std::string> supportedKeys;
};

// One summary line: the panel, the entry's title and its value text.
struct SummaryLine {
  std::string panel;
  std::string title;
  std::string value;
};

enum class PrintCheck { kPrint, kRefused, kFailed };

struct PrintCheckResult {
  PrintCheck check = PrintCheck::kPrint;
  std::string panel;    // the panel that refused or failed
  std::string message;  // why it failed
};

class DialogHost : public host::PDECallback {
 public:
  using Log = std::function<void(const std::string&)>;
  using MarkObserver = std::function<void(const std::string& option, const std::string& choice)>;

  // `ppd` may be null (a queue without a PPD); neither it nor the toolkit is owned.
  DialogHost(ui::Toolkit& toolkit, PpdModel* ppd, std::string printerId, Log log);
  ~DialogHost() override;
  DialogHost(const DialogHost&) = delete;
  DialogHost& operator=(const DialogHost&) = delete;

  ppd_file_t* ppdFile() override { return ppd_ ? ppd_->ppd() : nullptr; }
  host::PrintSettings* printSettings() override { return &settings_; }
  host::PrintSession* printSession() override { return &session_; }
  ui::Toolkit& toolkit() override { return toolkit_; }
  // The sheet of the marked page size, custom sizes included; nullopt without one.
  std::optional<host::PaperRect> unadjustedPaperRect() override;
  // A panel asks to mark a choice: marked with libcups when the PPD has it, then the other
  // panels and the dialog's own views are told.
  bool willChangePPDOptionKeyValue(const std::string& option, const std::string& choice) override;

  // The dialog's own views mark a choice (standard and other-options tabs): every panel is told.
  bool MarkFromHost(const std::string& option, const std::string& choice);
  void SetMarkObserver(MarkObserver observer) { observer_ = std::move(observer); }

  // Asks every plug-in for its panels and restores their values. Panels that fail are logged.
  void AddPanels(const std::vector<std::unique_ptr<Plugin>>& plugins);
  const std::vector<HostedPanel>& panels() const { return panels_; }
  // Union of every panel's supportedPPDOptionKeys.
  std::vector<std::string> PanelOptionKeys() const;

  // The panel whose tab the user is on (-1: none); the user's own changes come from it.
  void SetVisiblePanel(int index) { visible_ = index; }
  void WillShow(int index);
  std::vector<SummaryLine> Summary();

  // Every panel's shouldPrint, then every panel's saveValuesAndReturnError.
  PrintCheckResult CheckAndSave();
  // Every panel's saveValuesAndReturnError alone (a preset: nothing is printed).
  PrintCheckResult SaveValues();

  // Rewrites the paper arrays from the marked page size, media type and colour, and names a
  // custom paper ("Custom.<w>x<h>" in points) under host::kPageToPaperMappingMediaNameKey.
  void UpdatePaperArrays();

 private:
  template <class F>
  bool Guarded(const HostedPanel& panel, const char* step, F&& call);
  void Notify(const std::string& option, const std::string& choice, int source);

  ui::Toolkit& toolkit_;
  PpdModel* ppd_;
  host::PrintSettings settings_;
  host::PrintSession session_;
  Log log_;
  MarkObserver observer_;
  std::vector<HostedPanel> panels_;
  int visible_ = -1;
  int driving_ = -1;  // the panel the host is calling right now
  int notifyDepth_ = 0;
};

}  // namespace vq::dialog
