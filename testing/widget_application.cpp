// Widgets need a QApplication (which also serves fonts and painting); one is
// made for the whole test program before the first test runs.
#include "application_environment.h"

#include <QApplication>

namespace {

const auto *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment<QApplication>);

} // namespace
