// A small shared library that the tests copy into their own folder and load, so that
// "the module's folder" is a folder the test owns.
extern "C" __attribute__((visibility("default"))) int nqtraceTestModuleFunction() {
  return 42;
}
