// The one symbol AccountPlugin exports: its factory, alive as long as the plug-in is loaded.
#include "PrintAccountPDENTPlugIn.h"

extern "C" __attribute__((visibility("default"))) vq::host::PDEFactory* VqPdeFactory() {
  static vqpde::PrintAccountPDENTPlugIn factory;
  return &factory;
}
