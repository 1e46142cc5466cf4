// How long velmora-print takes to show its first frame, side by side with Qt's own QPrintDialog on
// the same queue of a private cupsd, and how long switching a tab or acting on a panel's widget
// takes once it is shown.
//
//   bench_dialog [RUNS]            starts the private cupsd, then times both dialogs RUNS times
//   bench_dialog shell CMD...      starts the private cupsd with its queues and runs CMD against
//                                  it (CUPS_SERVER set), for a profiler: bench_dialog shell perf
//                                  record -g bench_dialog velmora vqfeatures
//   bench_dialog velmora QUEUE     (child) shows velmora-print on QUEUE, exits at its first frame
//   bench_dialog qt QUEUE          (child) shows QPrintDialog on QUEUE, exits at its first frame
//
// The queues: the constraint benchmark's PPD (320 options), the features sample, and the same
// generator's PPDs of 1,500 and 3,000 options (made at start in a scratch folder), so that the
// first opening of each tab can be compared at two sizes.
//
// Plug-ins come from $VELMORA_PDE_PATH as for the dialog itself. Needs root (private cupsd).
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "private_cupsd.h"
#include "vq/dialog/destinations.h"
#include "vq/dialog/font_warm_up.h"
#include "vq/dialog/plugin_loader.h"
#include "vq/dialog/print_dialog.h"
#include "vq/ui/widgets.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ends the process once `window` has painted for the first time: at once, so that neither what a
// dialog does after its first frame (velmora-print reads the document for its preview then) nor
// tearing the dialog down counts. The exit is queued before anything the paint itself queues.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(QWidget* window) { window->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, [] {
        std::fflush(nullptr);
        ::_exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

// In velmora-print's order: the destinations, the application, their PPD begun on a thread, the
// fonts, the plug-ins and the window.
int ShowVelmora(int argc, char** argv, const std::string& queue) {
  vq::dialog::DialogSetup setup;
  setup.destinations = vq::dialog::ListDestinations();
  setup.initialDestination = queue;
  QApplication app(argc, argv);
  vq::dialog::StartOpeningInitialPpd(setup);
  vq::dialog::FontWarmUp fonts;
  setup.documents.push_back(std::string(VQ_SOURCE_DIR) + "/samples/sample.pdf");
  setup.title = "sample.pdf";
  auto scan = vq::dialog::LoadPlugins(vq::dialog::PluginFolders());
  vq::dialog::PrintDialog dialog(std::move(setup), std::move(scan.plugins),
                                 [](const std::string&) {});
  FirstFrame first(&dialog);
  dialog.show();
  return app.exec();
}

int ShowQt(int argc, char** argv, const std::string& queue) {
  QApplication app(argc, argv);
  QPrinter printer;
  printer.setPrinterName(QString::fromStdString(queue));
  QPrintDialog dialog(&printer);
  FirstFrame first(&dialog);
  dialog.show();
  return app.exec();
}

// Wall time of one child run, in milliseconds; negative when the child failed.
double TimeChild(const char* self, const char* mode, const std::string& queue) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(self, self, mode, queue.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// In this process: the dialog shown and left to finish what it does while idle (as a person takes
// far longer to reach for a tab), then every tab switched to and every pop-up, check box and
// stepper of each panel acted on once, each timed until the window has repainted.
void TimeInteraction(int argc, char** argv, const std::string& queue) {
  QApplication app(argc, argv);
  vq::dialog::DialogSetup setup;
  setup.destinations = vq::dialog::ListDestinations();
  setup.initialDestination = queue;
  setup.documents.push_back(std::string(VQ_SOURCE_DIR) + "/samples/sample.pdf");
  auto scan = vq::dialog::LoadPlugins(vq::dialog::PluginFolders());
  vq::dialog::PrintDialog dialog(std::move(setup), std::move(scan.plugins),
                                 [](const std::string&) {});
  dialog.show();
  QApplication::processEvents();
  // "Other options" is built a slice at a time while idle: a click waits for one slice at most.
  double idle = 0, slice = 0;
  int slices = 0;
  while (!dialog.otherOptionsBuilt() && slices < 100000) {
    const auto start = Clock::now();
    QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    idle += ms;
    slice = std::max(slice, ms);
    ++slices;
  }
  QTabWidget* tabs = dialog.tabs();
  std::string firstOpenings;
  std::vector<double> switches;
  std::vector<std::vector<double>> perTab(static_cast<std::size_t>(tabs->count()));
  double slowest = 0;
  QString slowestTab;
  for (int round = 0; round < 20; ++round)
    for (int i = 0; i < tabs->count(); ++i) {
      const auto start = Clock::now();
      tabs->setCurrentIndex(i);
      tabs->repaint();
      QApplication::processEvents();
      switches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      perTab[static_cast<std::size_t>(i)].push_back(switches.back());
      if (round == 0) {
        char text[160];
        std::snprintf(text, sizeof text, "%s\"%s\" %.2f ms", firstOpenings.empty() ? "" : ", ",
                      qPrintable(tabs->tabText(i)), switches.back());
        firstOpenings += text;
      }
      if (switches.back() > slowest) {
        slowest = switches.back();
        slowestTab = QStringLiteral("\"%1\" in round %2").arg(tabs->tabText(i)).arg(round + 1);
      }
    }
  std::vector<double> actions;
  for (const auto& hosted : dialog.session()->host().panels()) {
    auto* view = hosted.panel->panelView();
    if (!view) continue;
    std::vector<vq::ui::Widget*> widgets;
    std::vector<vq::ui::Container*> pending{view};
    while (!pending.empty()) {
      vq::ui::Container* container = pending.back();
      pending.pop_back();
      for (vq::ui::Widget* w : container->children()) {
        if (auto* nested = dynamic_cast<vq::ui::Container*>(w)) pending.push_back(nested);
        const auto kind = w->kind();
        if (w->isEnabled() && !w->isHidden() && w->hasAction() &&
            (kind == vq::ui::Kind::PopUp || kind == vq::ui::Kind::CheckBox))
          widgets.push_back(w);
      }
    }
    for (vq::ui::Widget* w : widgets) {
      const auto start = Clock::now();
      w->performAction();
      tabs->repaint();
      QApplication::processEvents();
      actions.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::printf("other options built while idle: %.2f ms in %d slices, longest %.2f ms\n", idle,
              slices, slice);
  std::printf("first opening of each tab: %s\n", firstOpenings.c_str());
  std::string medians;
  for (int i = 0; i < tabs->count(); ++i) {
    char text[160];
    std::snprintf(text, sizeof text, "%s\"%s\" %.2f ms", i ? ", " : "",
                  qPrintable(tabs->tabText(i)), Median(perTab[static_cast<std::size_t>(i)]));
    medians += text;
  }
  std::printf("switch to each tab, median: %s\n", medians.c_str());
  std::printf("tab switch: median %.2f ms, max %.2f ms (%s) over %zu switches (goal < 5 ms)\n",
              Median(switches), slowest, qPrintable(slowestTab), switches.size());
  if (actions.empty())
    std::printf("panel widgets: none with an action (no plug-in panel loaded)\n");
  else
    std::printf("panel widget action: median %.2f ms, max %.2f ms over %zu widgets (goal < 5 ms)\n",
                Median(actions), *std::max_element(actions.begin(), actions.end()), actions.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "velmora") return ShowVelmora(1, argv, argv[2]);
  if (argc == 3 && std::string(argv[1]) == "qt") return ShowQt(1, argv, argv[2]);
  if (argc == 3 && std::string(argv[1]) == "interact") {
    TimeInteraction(1, argv, argv[2]);
    return 0;
  }
  const bool shell = argc > 2 && std::string(argv[1]) == "shell";
  const int runs = argc > 1 && !shell ? std::max(1, std::atoi(argv[1])) : 10;

  // The large generated PPD of the constraint benchmark, the features sample, and two larger
  // PPDs of the same generator, each a queue.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vq-bench-dialog-XXXXXX").string();
  const std::filesystem::path scratch = ::mkdtemp(pattern.data());
  std::vector<std::pair<std::string, std::string>> queues = {
      {"vqlarge", std::string(VQ_SOURCE_DIR) + "/tests/fixtures/ppd/vq-large.ppd"},
      {"vqfeatures", std::string(VQ_SOURCE_DIR) + "/samples/velmora-features.ppd"}};
  for (int options : {1500, 3000}) {
    const std::string ppd = (scratch / ("vq-" + std::to_string(options) + ".ppd")).string();
    const std::string command = "python3 '" + std::string(VQ_SOURCE_DIR) +
                                "/bench/xppd/make_large_ppd.py' '" + ppd + "' " +
                                std::to_string(options);
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "bench_dialog: could not make %s\n", ppd.c_str());
      return 1;
    }
    queues.emplace_back("vq" + std::to_string(options), ppd);
  }
  struct Scratch {
    std::filesystem::path path;
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removed{scratch};

  // A private cupsd holding `queues`, its address in CUPS_SERVER; null when it cannot start.
  auto serve = [](const std::vector<std::pair<std::string, std::string>>& queues) {
    auto server = std::make_unique<vqsupport::PrivateCupsd>();
    vqsupport::CupsdOptions options;
    options.filters = {JOBFILTER_PATH};
    std::string error, out;
    if (!server->Start(options, error)) {
      std::fprintf(stderr, "bench_dialog: %s\n", error.c_str());
      return std::unique_ptr<vqsupport::PrivateCupsd>();
    }
    for (const auto& [queue, ppd] : queues)
      if (server->Client({"lpadmin", "-p", queue, "-E", "-v", "socket://127.0.0.1:9", "-P", ppd},
                         &out) != 0) {
        std::fprintf(stderr, "bench_dialog: lpadmin failed: %s\n", out.c_str());
        return std::unique_ptr<vqsupport::PrivateCupsd>();
      }
    ::setenv("CUPS_SERVER", server->server().c_str(), 1);
    return server;
  };

  if (shell) {
    auto server = serve(queues);
    if (!server) return 1;
    std::string command;
    for (int i = 2; i < argc; ++i) command += std::string(i > 2 ? " '" : "'") + argv[i] + "'";
    return std::system(command.c_str()) == 0 ? 0 : 1;
  }

  // Each queue alone on its scheduler: QPrintDialog reads more of the other queues than the
  // dialog does, which would weigh on its figures and not on ours.
  for (const auto& queue : queues) {
    auto server = serve({queue});
    if (!server) return 1;
    const std::string& name = queue.first;
    std::vector<double> velmora, qt;
    for (int i = 0; i < runs; ++i) {  // alternating, so both see the same machine load
      velmora.push_back(TimeChild(argv[0], "velmora", name));
      qt.push_back(TimeChild(argv[0], "qt", name));
    }
    if (std::count(velmora.begin(), velmora.end(), -1.0) ||
        std::count(qt.begin(), qt.end(), -1.0)) {
      std::fprintf(stderr, "bench_dialog: a dialog run failed\n");
      return 1;
    }
    const double v = Median(velmora), q = Median(qt);
    std::printf(
        "%s: first frame (%d runs, medians): velmora-print %.1f ms, QPrintDialog %.1f ms, "
        "ratio %.2f (goal <= 0.5)\n",
        name.c_str(), runs, v, q, v / q);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(argv[0], argv[0], "interact", name.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  return 0;
}
