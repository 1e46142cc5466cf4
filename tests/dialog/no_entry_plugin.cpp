// A shared library in the plug-in folder that is no plug-in: it lacks the entry point.
extern "C" __attribute__((visibility("default"))) int VqSomethingElse() { return 1; }
