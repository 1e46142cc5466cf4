// The Print Features panel on the large constraint-benchmark PPD (320 options in 8 groups, 3000
// UIConstraints), on real Qt widgets (offscreen platform): building every page and row, switching
// the page, and changing a row's choice with the constraint and paper checks that follow.
//
// The PPD's options are not in the plug-in's support list, so the benchmark runs on a copy of the
// bundle whose list also names them: every option then becomes a row, as on a real printer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FeaturesTables.h"
#include "PrintFeaturesPDENT.h"
#include "PrintFeaturesPDENTPlugin.h"
#include "vq/host/test_host.h"
#include "vq/ui/qt.h"

namespace {

namespace fs = std::filesystem;

// A scratch copy of the plug-in's bundle whose support list also names every VQOptNNN option.
class BenchBundle {
 public:
  BenchBundle() {
    std::string pattern = (fs::temp_directory_path() / "vq-bench-pde-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const fs::path bundle = root_ / "Features.bundle";
    fs::copy(VQ_FEATURES_BUNDLE, bundle, fs::copy_options::recursive);
    std::ifstream in(bundle / "Info.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string info = text.str();
    const std::string anchor = "\"PMPPDKeysSupported\": [";
    const std::size_t at = info.find(anchor);
    if (at == std::string::npos) {
      std::fprintf(stderr, "no support list in %s\n", VQ_FEATURES_BUNDLE);
      std::exit(1);
    }
    std::string names;
    for (int i = 0; i < 320; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\"VQOpt%03d\", ", i);
      names += name;
    }
    info.insert(at + anchor.size(), names);
    std::ofstream(bundle / "Info.json", std::ios::trunc) << info;
    ::setenv("VELMORA_PDFDRIVER_BUNDLES", root_.c_str(), 1);
    ::setenv("VELMORA_PDFDRIVER_CONF", (root_ / "no-such-pdfdriver.conf").c_str(), 1);
  }
  ~BenchBundle() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
};

BenchBundle& Bundle() {
  static BenchBundle bundle;
  return bundle;
}

// One printer in the dialog: the host with the PPD open, and the panel the factory offers.
struct Dialog {
  Dialog() : host(toolkit, VQ_LARGE_PPD) {
    Bundle();
    auto panels = factory.PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
    if (panels.empty()) {
      std::fprintf(stderr, "the factory offered no panel for %s\n", VQ_LARGE_PPD);
      std::exit(1);
    }
    panel = std::move(panels.front());
    features = dynamic_cast<vqpde::PrintFeaturesPDENT*>(panel.get());
    // The paper the dialog prints on, so that every row change also runs the paper checks.
    host.printSettings()->SetValue(vqpde::kPageSizeArrayTicket, "A4, Letter", false);
    host.printSettings()->SetValue(vqpde::kMediaTypeArrayTicket, "Plain", false);
    host.printSettings()->SetValue(vqpde::kMediaColorArrayTicket, "White", false);
  }
  // The host's first requests: the view, then the restore that builds every page and row.
  void Open() {
    panel->panelView();
    std::string error;
    panel->restoreValuesAndReturnError(error);
  }

  vq::ui::qt::QtToolkit toolkit;
  vq::host::TestHost host;
  vqpde::PrintFeaturesPDENTPlugin factory;
  std::unique_ptr<vq::host::PrintPanel> panel;
  vqpde::PrintFeaturesPDENT* features = nullptr;
};

void BM_BuildPanel(benchmark::State& state) {
  std::size_t rows = 0, pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<Dialog>();  // opening the PPD is the host's cost
    state.ResumeTiming();
    dialog->Open();
    state.PauseTiming();
    rows = dialog->features->getCtrlGroupArrayRef().size();
    pages = dialog->features->pageTitles().size();
    dialog.reset();
    state.ResumeTiming();
  }
  state.counters["controls"] = static_cast<double>(rows);
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_BuildPanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SwitchPage(benchmark::State& state) {
  Dialog dialog;
  dialog.Open();
  auto* list = dynamic_cast<vq::ui::PopUp*>(dialog.features->GetGroupListCtrl()->GetControlPtr());
  const int pages = static_cast<int>(dialog.features->pageTitles().size());
  int page = 0;
  for (auto _ : state) {
    page = (page + 1) % pages;
    list->selectIndex(page);
    list->performAction();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_SwitchPage)->Unit(benchmark::kMicrosecond);

// The user picks the other choice of a row: the host marks it, and the rows the change can reach
// re-check the PPD's constraints, the extended table and the paper arrays.
void BM_ChangeChoice(benchmark::State& state) {
  Dialog dialog;
  dialog.Open();
  vqpde::PFList* row = dialog.features->FindRow<vqpde::PFList>("VQOpt007");
  if (!row) {
    state.SkipWithError("no row for VQOpt007");
    return;
  }
  auto* list = dynamic_cast<vq::ui::PopUp*>(row->GetControlPtr());
  int choice = 0;
  for (auto _ : state) {
    choice = choice == 0 ? 1 : 0;
    list->selectIndex(choice);
    list->performAction();
  }
  state.counters["handed over"] = static_cast<double>(dialog.host.requests().size());
  // The rows the last change reached and checked again, of every row of the panel.
  state.counters["rows checked"] = static_cast<double>(dialog.features->lastConflictRecheckRows());
}
BENCHMARK(BM_ChangeChoice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
