// The Qt application a test program needs, made once for the whole program
// before the first test runs and destroyed after the last: a
// QGuiApplication for fonts and painting, a QApplication for widgets. The
// object libraries hs_testing_gui_application and
// hs_testing_widget_application register one each.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

template <typename Application> class ApplicationEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "hydrosuite-test";
    static char *argv[] = {name, nullptr};
    if (Application::instance() == nullptr) app_ = std::make_unique<Application>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

private:
  std::unique_ptr<Application> app_;
};

} // namespace testsupport
