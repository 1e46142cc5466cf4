// The user of the whole-chain test, preloaded into the installed velmora-print: when the print
// dialog is up it runs the scenario named by VQ_CHAIN_SCENARIO, writes what failed to the file
// VQ_CHAIN_REPORT and presses Print (Cancel after a failure). Nothing in the program changes.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>

#include "chain_scenarios.h"
#include "dialog_driver.h"

namespace {

void Report(const std::string& text) {
  if (const char* path = std::getenv("VQ_CHAIN_REPORT"))
    std::ofstream(path, std::ios::app) << text << '\n';
}

void RunScenario(QWidget* dialog, const chain::Scenario& scenario) {
  namespace driver = vqsupport::dialog;
  Report("driving " + scenario.name);
  const std::string failed = scenario.drive(dialog);
  for (const auto& alert : driver::TakeAlerts()) Report("alert: " + alert);
  QPushButton* button = failed.empty() ? driver::PrintButton(dialog) : driver::CancelButton(dialog);
  if (!failed.empty()) Report("failed:\n" + failed);
  if (!button) {
    Report("failed: no Print or Cancel button");
    QApplication::exit(3);
    return;
  }
  Report(failed.empty() ? "printing" : "cancelling");
  button->click();
  // A refused print leaves the dialog up, with an alert the watcher closed: say so and quit.
  for (const auto& alert : driver::TakeAlerts()) Report("alert: " + alert);
  if (dialog->isVisible()) {
    Report("failed: the dialog stayed open");
    if (auto* cancel = driver::CancelButton(dialog)) cancel->click();
  }
}

void Start() {
  const char* name = std::getenv("VQ_CHAIN_SCENARIO");
  if (!name) return;
  const chain::Scenario* scenario = chain::FindScenario(name);
  // The application is still being made: wait for its event loop, then for the dialog.
  QMetaObject::invokeMethod(
      qApp,
      [scenario, wanted = std::string(name)] {
        if (!scenario) {
          Report("failed: no scenario " + wanted);
          QApplication::exit(3);
          return;
        }
        vqsupport::dialog::WatchAlerts();
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, scenario] {
          QWidget* dialog = vqsupport::dialog::FindPrintDialog();
          if (!dialog) return;
          poll->stop();
          poll->deleteLater();
          RunScenario(dialog, *scenario);
        });
        poll->start(50);
      },
      Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
