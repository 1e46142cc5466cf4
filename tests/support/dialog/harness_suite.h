// The GoogleTest suites that print through velmora-print's window share one harness per suite:
// the QApplication and the private cupsd start once, before the suite's first test; a test skips
// with `why_` when they could not (`started_`). Header only, so the harness library stays free of
// GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "print_harness.h"

namespace vqsupport::dialog {

class HarnessSuite : public testing::Test {
 protected:
  // From the suite's SetUpTestSuite: the QApplication (named `program`, once per process) and the
  // harness with `options`; false, with `why_`, when the harness did not start.
  static bool StartHarness(const char* program, const HarnessOptions& options) {
    if (!qApp) {
      static std::string name = program;
      static char* argv[] = {name.data(), nullptr};
      static int argc = 1;
      new QApplication(argc, argv);
    }
    harness_ = new PrintHarness();
    started_ = harness_->Start(options, why_);
    return started_;
  }

  static void TearDownTestSuite() {
    delete harness_;
    harness_ = nullptr;
  }

  static inline PrintHarness* harness_ = nullptr;
  static inline bool started_ = false;
  static inline std::string why_;
};

}  // namespace vqsupport::dialog
