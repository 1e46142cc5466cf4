// A plug-in built without hidden visibility, for the export check's own test: besides the entry
// point it exports a C++ function, which the check must find and name.
extern "C" __attribute__((visibility("default"))) void* VqPdeFactory() { return nullptr; }

__attribute__((visibility("default"))) int LeakedHelper() { return 1; }
