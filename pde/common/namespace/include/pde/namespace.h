// The shared plug-in code is compiled once into each plug-in. Each build puts it in its own inline
// namespace (the plug-in's class-name suffix), so two plug-ins loaded into one host never share a
// class or a global. A plug-in target defines VQ_PDE_NS; other builds get the neutral default.
#pragma once

#ifndef VQ_PDE_NS
#define VQ_PDE_NS SharedVQMacPDFpfPDFww
#endif

#define VQ_PDE_BEGIN      \
  namespace vqpde {       \
  inline namespace VQ_PDE_NS {
#define VQ_PDE_END \
  }                \
  }
