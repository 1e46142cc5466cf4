/*
 * Sets up printing against a private scheduler and opens the print dialog on it. Start adds queues
 * that point at the listener, then turns this process's HOME and libcups settings to the
 * scheduler. It must succeed before MakePdf, which writes under the scheduler's root, and before
 * OpenDialog if the dialog is to work with those queues. Messages and alerts flow through
 * callbacks into a DialogMessages that the caller owns.
 */
#include "print_harness.h"

#include <sys/stat.h>

#include <cups/cups.h>

#include <cstdlib>
#include <filesystem>

#include "../../pdf/pdf_fixtures.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/plugin_loader.h"

namespace vqsupport::dialog {

// Goes by kind, not by time: an older dialog alert wins over a newer panel alert, and the log
// counts only when both alert lists are empty.
std::string DialogMessages::Last() const {
  if (!alerts.empty()) return alerts.back();
  if (!panelAlerts.empty()) return panelAlerts.back();
  return log.empty() ? "" : log.back();
}

bool PrintHarness::Start(const HarnessOptions& options, std::string& error) {
  if (listener_.port() == 0) {
    error = "no port for the printer";
    return false;
  }
  CupsdOptions cupsd;
  cupsd.policyLines = options.policyLines;
  cupsd.filters = {JOBFILTER_PATH};
  cupsd.driver = DriverConfig{VQ_SOURCE_DIR "/packaging/velmora.convs",
                              VQ_SOURCE_DIR "/tests/fixtures/keys/printer-test-public.pem"};
  // The failing returns all come before HOME, CUPS_SERVER and the libcups user are set, so a
  // failed Start leaves those as they were.
  if (!cupsd_.Start(cupsd, error)) return false;
  for (const auto& [queue, ppd] : options.queues)
    if (!cupsd_.AddQueue(queue, ppd, listener_.uri(), error)) return false;
  // Only this scheduler, and no lpoptions of the user running the tests.
  home_ = cupsd_.root() + "/home";
  std::filesystem::create_directories(home_);
  ::setenv("HOME", home_.c_str(), 1);
  ::setenv("CUPS_SERVER", cupsd_.server().c_str(), 1);
  cupsSetServer(cupsd_.server().c_str());
  // Without authentication cupsd takes the job's owner, and the user a private value is checked
  // against, from requesting-user-name.
  owner_ = options.owner;
  cupsSetUser(owner_.c_str());
  return true;
}

std::string PrintHarness::MakePdf(const std::string& name, int pages) const {
  const std::string path = cupsd_.root() + "/" + name;
  vqtest::WritePdf(path, vqtest::Pages(pages));
  ::chmod(path.c_str(), 0644);
  return path;
}

// The callbacks hold messages by reference, so it must outlive the returned dialog.
std::unique_ptr<vq::dialog::PrintDialog> PrintHarness::OpenDialog(const std::string& queue,
                                                                  const std::string& document,
                                                                  DialogMessages& messages) const {
  vq::dialog::DialogSetup setup;
  setup.destinations = vq::dialog::ListDestinations();
  setup.initialDestination = queue;
  setup.documents = {document};
  // Only the last path component is used: /tmp/x/a.pdf gives the title a.pdf.
  setup.title = std::filesystem::path(document).filename().string();
  auto scan = vq::dialog::LoadPlugins(vq::dialog::PluginFolders());
  for (auto& m : scan.messages) messages.log.push_back(m);
  auto dialog = std::make_unique<vq::dialog::PrintDialog>(
      setup, std::move(scan.plugins),
      [&messages](const std::string& m) { messages.log.push_back(m); });
  // This presenter and the panel observer below are in place before show(), so alerts raised while
  // the window appears are kept too.
  dialog->setAlertPresenter(
      [&messages](QMessageBox::Icon, const QString& text, const QString& more) {
        messages.alerts.push_back((text + " " + more).toStdString());
      });
  dialog->toolkit().setAlertObserver(
      [&messages](const vq::ui::Alert& a) { messages.panelAlerts.push_back(a.message); });
  dialog->toolkit().setAutoDismissAlerts(true);
  dialog->show();
  return dialog;
}

}  // namespace vqsupport::dialog
