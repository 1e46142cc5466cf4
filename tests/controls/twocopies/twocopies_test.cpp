// Two plug-ins built from the same shared sources, loaded into one process: each keeps its own
// classes and globals, and exports nothing but its entry point.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vq/host/panel.h"
#include "vq/host/test_host.h"
#include "vq/ui/memory.h"

namespace {

struct Plugin {
  explicit Plugin(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {}
  ~Plugin() {
    if (handle) dlclose(handle);
  }
  vq::host::PDEFactory* factory() {
    auto entry = reinterpret_cast<VqPdeFactoryEntry>(dlsym(handle, kVqPdeFactoryEntryName));
    return entry ? entry() : nullptr;
  }
  void* handle;
};

TEST(TwoPlugins, KeepTheirOwnClassesAndGlobals) {
  Plugin features(VQ_PLUGIN_A);
  Plugin account(VQ_PLUGIN_B);
  ASSERT_TRUE(features.handle) << dlerror();
  ASSERT_TRUE(account.handle) << dlerror();
  vq::ui::memory::MemoryToolkit toolkit;
  vq::host::TestHost host(toolkit);
  auto a = features.factory()->PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
  auto b = account.factory()->PDEPanelsForType(vq::host::kPrintDialogPDEType, host);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(account.factory()->PDEPanelsForType("another type", host).empty());

  // The framework classes are different classes, one per plug-in namespace.
  EXPECT_NE(a[0]->panelName(), b[0]->panelName());
  EXPECT_NE(a[0]->panelName().find("PDFFeaturesVQMacPDFpfPDFww"), std::string::npos);
  EXPECT_NE(b[0]->panelName().find("PDFAccountVQMacPDFpfPDFww"), std::string::npos);

  // Each copy counts in its own global.
  a[0]->willShow();
  a[0]->willShow();
  b[0]->willShow();
  EXPECT_EQ(a[0]->summaryInfo().entries["willShow"], "2");
  EXPECT_EQ(b[0]->summaryInfo().entries["willShow"], "1");
  EXPECT_EQ(a[0]->summaryInfo().entries["controls"], "1");

  // Only the entry point is exported; the shared code stays hidden.
  EXPECT_EQ(
      dlsym(features.handle, "_ZN5vqpde26PDFFeaturesVQMacPDFpfPDFww22IsPasswordReferenceKeyEPKc"),
      nullptr);
  EXPECT_EQ(dlsym(features.handle, "_ZN5vqpde26PDFFeaturesVQMacPDFpfPDFww15g_willShowCountE"),
            nullptr);
  a.clear();
  b.clear();
}

}  // namespace
