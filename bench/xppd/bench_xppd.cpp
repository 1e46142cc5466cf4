// The extended constraint table on a large PPD (320 options, 3000 UIConstraints of all four
// forms): building it from the PPD, reading it from a cache file, and the per-choice conflict
// test against libcups' own answer for the same option and choice on the same marks.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pde/CQuickXPPD.h"
#include "pde/XPPD.h"

namespace {

// State that the benchmarks share: the open PPD with its marks, the flattened option and choice
// lists, and a cache file on disk. The constructor fills them in dependency order, since the marks
// and the cache file both need `keywords`.
struct Fixture {
  ppd_file_t* ppd = nullptr;
  std::vector<std::string> keywords;                         // every option: one panel for all
  std::vector<std::pair<std::string, std::string>> choices;  // every option and choice
  std::string cachePath;

  Fixture() {
    ppd = ppdOpenFile(VQ_LARGE_PPD);
    if (ppd == nullptr) {
      std::fprintf(stderr, "cannot open %s\n", VQ_LARGE_PPD);
      std::exit(1);
    }
    // Defaults go first, so that the choices marked further down replace them rather than being
    // reset by them.
    ppdMarkDefaults(ppd);
    for (int g = 0; g < ppd->num_groups; ++g) {
      for (int o = 0; o < ppd->groups[g].num_options; ++o) {
        const ppd_option_t& option = ppd->groups[g].options[o];
        keywords.emplace_back(option.keyword);
        for (int c = 0; c < option.num_choices; ++c) {
          choices.emplace_back(option.keyword, option.choices[c].choice);
        }
      }
    }
    // The same marks for both answers: every tenth option set to its second choice.
    for (std::size_t i = 0; i < keywords.size(); i += 10) {
      const ppd_option_t* option = ppdFindOption(ppd, keywords[i].c_str());
      // With 320 options this marks indexes 0, 10, ... 310, so 32 options leave their defaults.
      // Index 1 needs each of those options to have at least two choices.
      ppdMarkOption(ppd, option->keyword, option->choices[1].choice);
    }
    // The empty second entry ends the list, as the writer below receives only a pointer and no
    // count. The first entry points at `keywords`, which must stay alive while the writer uses it.
    const std::vector<vqpde::x_PDEConstr> sections = {{vqpde::strPrintFeaturePDETiger, &keywords},
                                                      {}};
    vqpde::XConstraintTable table;
    vqpde::CQuickXPPD writer(ppd, &table, sections.data(), VQ_LARGE_PPD);
    // The process id keeps two runs at the same time from sharing one cache file.
    cachePath = (std::filesystem::temp_directory_path() /
                 ("vq-bench-" + std::to_string(getpid()) + ".xppd"))
                    .string();
    // The stream closes when the constructor returns, so the file is complete before a benchmark
    // opens it.
    std::ofstream out(cachePath, std::ios::binary);
    out << writer;
  }
  ~Fixture() {
    std::remove(cachePath.c_str());
    ppdClose(ppd);
  }
};

// Built on the first call and destroyed at normal exit. The benchmarks call it before their timing
// loops, so parsing the PPD and writing the cache file are not measured.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BuildTableFromPPD(benchmark::State& state) {
  auto& f = Shared();
  std::size_t entries = 0;
  for (auto _ : state) {
    // A new table per iteration makes each fill start from empty; its construction and destruction
    // are part of the measured time.
    vqpde::XConstraintTable table(vqpde::kXConstraintBucketHint);
    vqpde::FillXConstraintTable(f.ppd, &table, f.keywords);
    entries = table.size();
    benchmark::DoNotOptimize(table);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BuildTableFromPPD)->Unit(benchmark::kMillisecond);

void BM_ReadTableFromCacheFile(benchmark::State& state) {
  auto& f = Shared();
  std::size_t entries = 0;
  for (auto _ : state) {
    vqpde::XConstraintTable table(vqpde::kXConstraintBucketHint);
    std::ifstream in(f.cachePath, std::ios::binary);
    // Must be the section name the fixture wrote the cache file under. Opening the file is timed
    // too.
    vqpde::CQuickXPPD reader(&table, vqpde::strPrintFeaturePDETiger);
    in >> reader;
    entries = table.size();
    benchmark::DoNotOptimize(table);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ReadTableFromCacheFile)->Unit(benchmark::kMillisecond);

// One iteration asks about every choice of every option; time per choice is reported.
void BM_ConflictTestPerChoice(benchmark::State& state) {
  auto& f = Shared();
  vqpde::XConstraintTable table;
  vqpde::FillXConstraintTable(f.ppd, &table, f.keywords);
  std::size_t conflicts = 0;
  for (auto _ : state) {
    // Reset per pass, so the counter reports one pass over the choices and not a sum that grows
    // with the iteration count.
    conflicts = 0;
    for (const auto& [option, choice] : f.choices) {
      conflicts += vqpde::IsPPDChoiceConflicted(f.ppd, &table, option.c_str(), choice.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.choices.size()));
  state.counters["conflicted"] = static_cast<double>(conflicts);
  // The rate is inverted into seconds per choice: 2,000,000 choices in 0.5 s give 4,000,000 per
  // second, hence 250 ns each.
  state.counters["ns_per_choice"] =
      benchmark::Counter(static_cast<double>(state.iterations() * f.choices.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConflictTestPerChoice)->Unit(benchmark::kMicrosecond);

void BM_CupsGetConflictsPerChoice(benchmark::State& state) {
  auto& f = Shared();
  std::size_t conflicts = 0;
  for (auto _ : state) {
    conflicts = 0;
    for (const auto& [option, choice] : f.choices) {
      cups_option_t* options = nullptr;
      const int n = cupsGetConflicts(f.ppd, option.c_str(), choice.c_str(), &options);
      // Counts the choice once however many options it conflicts with: n = 3 adds 1.
      conflicts += n > 0;
      // libcups allocates the array anew for each query, so it is freed inside the loop and its
      // release is timed as well.
      cupsFreeOptions(n, options);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.choices.size()));
  state.counters["conflicted"] = static_cast<double>(conflicts);
  state.counters["ns_per_choice"] =
      benchmark::Counter(static_cast<double>(state.iterations() * f.choices.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CupsGetConflictsPerChoice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
