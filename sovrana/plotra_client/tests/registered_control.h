// The real drawing control registered into a registration file of the
// test's own (HYDROSUITE_COM_REGISTRY), in a fresh folder, with one
// application for the whole test program.
#pragma once

#include "platform/com/activation.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace sovrana::testing {

// Never destroyed: Qt's exit-time clean-up must not run after it.
inline QApplication &application() {
  static int argc = 1;
  static char arg0[] = "sovrana_tests";
  static char *argv[] = {arg0, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

class RegisteredControl : public ::testing::Test {
protected:
  RegisteredControl() {
    application();
    std::string pattern = (std::filesystem::temp_directory_path() / "sovmap-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    ::setenv("HYDROSUITE_COM_REGISTRY", (dir / "com-registry.reg").c_str(), 1);
  }
  ~RegisteredControl() override {
    ::unsetenv("HYDROSUITE_COM_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void SetUp() override {
    std::string error;
    ASSERT_EQ(platform::com::CallServerRegistration(PLOTRA_LIBRARY_PATH, false, &error), S_OK)
        << error;
  }

  std::filesystem::path dir;
};

} // namespace sovrana::testing
