// What the tests that print through velmora-print's window share: a private cupsd with JobFilter
// and the test printer's key, an AppSocket printer, the queues, this process's libcups pointed at
// them as a given job owner with a HOME of its own, and the dialog opened on a queue with every
// message and alert it gives kept for the test.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "private_cupsd.h"
#include "socket_listener.h"
#include "vq/dialog/print_dialog.h"

namespace vqsupport::dialog {

struct HarnessOptions {
  std::string policyLines;  // see CupsdOptions
  // The user the jobs are sent as: root may read every private value, another user not.
  std::string owner = "alice";
  std::vector<std::pair<std::string, std::string>> queues;  // name and PPD
};

// The dialog's log lines and alerts, gathered while it runs.
struct DialogMessages {
  std::vector<std::string> log, alerts, panelAlerts;
  std::string Last() const;  // the last alert, else the last log line, for failure messages
};

class PrintHarness {
 public:
  PrintHarness() = default;
  PrintHarness(const PrintHarness&) = delete;
  PrintHarness& operator=(const PrintHarness&) = delete;

  // Needs a QApplication. Sets HOME (libcups reads it once, at its first use), CUPS_SERVER and
  // the libcups user of this process.
  bool Start(const HarnessOptions& options, std::string& error);

  PrivateCupsd& cupsd() { return cupsd_; }
  SocketListener& listener() { return listener_; }
  const std::string& home() const { return home_; }
  const std::string& owner() const { return owner_; }

  // A PDF of `pages` numbered pages in the scheduler's folder, readable by its filters.
  std::string MakePdf(const std::string& name, int pages) const;
  // velmora-print's window on `queue` with the plug-ins of its plug-in folders, shown; alerts
  // are answered at once and kept in `messages`.
  std::unique_ptr<vq::dialog::PrintDialog> OpenDialog(const std::string& queue,
                                                      const std::string& document,
                                                      DialogMessages& messages) const;

 private:
  SocketListener listener_;
  PrivateCupsd cupsd_;
  std::string home_, owner_;
};

}  // namespace vqsupport::dialog
