// A shared library that loads but is no COM server.
extern "C" int hs_com_test_empty_library_marker() {
  return 1;
}
