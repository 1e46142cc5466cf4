// A plug-in compiles the shared utilities into its own inline namespace; this build does the same
// with another name and checks that the copy works and is the one called.
#include <gtest/gtest.h>

#include <type_traits>

#include "pde/CQuickXPPD.h"
#include "pde/StringHelpers.h"
#include "support.h"

namespace {

TEST(NamespaceCopy, SharedCodeLivesInThePluginNamespace) {
  static_assert(
      std::is_same_v<vqpde::XConstraintTable, vqpde::CopyTestVQMacPDFpfPDFww::XConstraintTable>);
  EXPECT_EQ(vqpde::CopyTestVQMacPDFpfPDFww::GetStringLength(u"ab\u6F22"), 4);

  auto ppd = vqtest::OpenFixture("vq-utility.ppd");
  ASSERT_TRUE(ppd);
  vqpde::CopyTestVQMacPDFpfPDFww::XConstraintTable table;
  const std::vector<std::string> keys = {"VQStaple"};
  const vqpde::x_PDEConstr sections[] = {{"S", &keys}, {}};
  vqpde::CQuickXPPD writer(ppd.get(), &table, sections, "");
  std::ostringstream out;
  out << writer;
  EXPECT_NE(out.str().find("VQPunch:3Hole@1@0@1@"), std::string::npos) << out.str();
}

}  // namespace
