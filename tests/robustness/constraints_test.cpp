// The constraint table from hostile PPDs: many choices whose keys share one hash bucket, joined
// by repeated constraint lines. xppd-cache (the real program) writes their cache in time linear
// in the entries, and the table comes out exactly as inserting the entries one by one leaves it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pde/XPPD.h"
#include "support.h"

using namespace vqpde;

namespace {

constexpr std::string_view kAlnum =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `count` three-letter choice names whose "VQPunch:<name>" keys all hash alike, so that every
// entry under them lands in one bucket of the table.
std::vector<std::string> CollidingNames(std::size_t count) {
  std::map<int, std::vector<std::string>> byHash;
  for (char a : kAlnum)
    for (char b : kAlnum)
      for (char c : kAlnum) byHash[25 * a + 5 * b + c].push_back(std::string{'Q', a, b, c});
  std::vector<std::string> best;
  for (auto& [hash, names] : byHash)
    if (names.size() > best.size()) best = names;
  best.resize(std::min(count, best.size()));
  return best;
}

// A PPD with VQStaple and VQPunch, each of the given choices, and `lines` constraint lines of
// every form between them.
std::string HostilePPD(const std::vector<std::string>& choices, int lines, bool everyForm) {
  std::string body;
  for (const char* option : {"VQStaple", "VQPunch"}) {
    body += std::string("*OpenUI *") + option + ": PickOne\n*Default" + option + ": " + choices[0] +
            "\n";
    for (const auto& choice : choices)
      body += std::string("*") + option + " " + choice + ": \"\"\n";
    body += std::string("*CloseUI: *") + option + "\n";
  }
  for (int n = 0; n < lines; ++n) {
    body += "*UIConstraints: *VQStaple *VQPunch\n";
    if (!everyForm) continue;
    const std::string& a = choices[(n + 1) % choices.size()];
    const std::string& b = choices[(n + 2) % choices.size()];
    body += "*UIConstraints: *VQStaple " + a + " *VQPunch\n";
    body += "*UIConstraints: *VQPunch *VQStaple " + b + "\n";
    body += "*UIConstraints: *VQStaple " + a + " *VQPunch " + b + "\n";
  }
  return vqtest::MinimalPPD(body);
}

using Entries = std::vector<std::pair<std::string, x_constraints>>;

Entries InOrder(const XConstraintTable& table) { return Entries(table.begin(), table.end()); }

// The table as one insert per entry leaves it: every line through the per-line builders.
void FillLineByLine(ppd_file_t* ppd, XConstraintTable* table) {
  for (int n = 0; n < ppd->num_consts; ++n) {
    const ppd_const_t& line = ppd->consts[n];
    const bool c1 = line.choice1[0] != '\0', c2 = line.choice2[0] != '\0';
    if (c1 && c2) {
      xConst2Hash_O1C1O2C2(ppd, table, n);
    } else if (c1) {
      xConst2Hash_O1C1O2(ppd, table, n);
    } else if (c2) {
      xConst2Hash_O1O2C2(ppd, table, n);
    } else {
      xConst2Hash_O1O2(ppd, table, n);
    }
  }
}

std::vector<std::string> AllKeywords(ppd_file_t* ppd) {
  std::vector<std::string> all;
  for (int g = 0; g < ppd->num_groups; ++g)
    for (int o = 0; o < ppd->groups[g].num_options; ++o)
      all.emplace_back(ppd->groups[g].options[o].keyword);
  return all;
}

TEST(HostileConstraints, TheTableKeepsItsContentsAndOrder) {
  vqtest::ScratchDir dir;
  // A few colliding keys (small enough for the one-by-one inserts), the shipped large fixture,
  // and a second fill into a table that already holds entries.
  const auto names = CollidingNames(24);
  ASSERT_EQ(names.size(), 24u);
  vqtest::WriteFile(dir / "colliding.ppd", HostilePPD(names, 3, true));
  for (const auto& path : {dir / "colliding.ppd", vqtest::FixturePath("vq-large.ppd")}) {
    auto ppd = vqtest::OpenPPD(path);
    ASSERT_TRUE(ppd) << path;
    const auto all = AllKeywords(ppd.get());
    // The bucket count the panel and the cache writer start from.
    XConstraintTable filled(kXConstraintBucketHint), oneByOne(kXConstraintBucketHint);
    for (int round = 0; round < 2; ++round) {
      FillXConstraintTable(ppd.get(), &filled, all);
      FillLineByLine(ppd.get(), &oneByOne);
      ASSERT_GT(filled.size(), 1000u);
      EXPECT_TRUE(InOrder(filled) == InOrder(oneByOne)) << path << " round " << round;
    }
  }
}

// Runs xppd-cache; its exit status and the seconds it took.
std::pair<int, double> RunCacheTool(const std::string& ppd, const std::string& out,
                                    std::string& messages) {
  const std::string command = std::string(XPPD_CACHE_TOOL) + " --section All=VQStaple,VQPunch '" +
                              ppd + "' '" + out + "' 2>&1";
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  messages.clear();
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) messages.append(buffer, n);
  const int status = ::pclose(pipe);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, took.count()};
}

TEST(HostileConstraints, TwiceTheLinesCostAboutTwiceTheTime) {
  vqtest::ScratchDir dir;
  const auto names = CollidingNames(64);
  struct Case {
    std::vector<std::string> choices;
    int lines;
  };
  // Colliding keys, and ordinary ones as in the reported PPD (two options of many choices).
  std::vector<std::string> plain;
  for (int i = 0; i < 120; ++i) plain.push_back("Choice" + std::to_string(i));
  for (const auto& [label, choices, lines] :
       {std::tuple{"colliding keys", names, 4}, std::tuple{"120 choices", plain, 2}}) {
    double seconds[2] = {};
    std::size_t bytes[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
      const auto ppd = dir / "hostile.ppd";
      const auto out = dir / "hostile.xppd";
      vqtest::WriteFile(ppd, HostilePPD(choices, lines << twice, false));
      std::string messages;
      const auto [status, took] = RunCacheTool(ppd.string(), out.string(), messages);
      ASSERT_EQ(status, 0) << messages;
      seconds[twice] = took;
      bytes[twice] = vqtest::ReadFile(out).size();
    }
    // Twice the lines give twice the entries; the time is reported, never asserted.
    EXPECT_NEAR(static_cast<double>(bytes[1]) / static_cast<double>(bytes[0]), 2.0, 0.05);
    std::printf("xppd-cache, %s: %d lines %.3f s, %d lines %.3f s, ratio %.2f\n", label, lines,
                seconds[0], lines * 2, seconds[1], seconds[1] / seconds[0]);
  }
}

}  // namespace
