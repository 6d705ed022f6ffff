// Fonts and painting need a QGuiApplication; one is made for the whole test
// program before the first test runs.
#include "application_environment.h"

#include <QGuiApplication>

namespace {

const auto *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment<QGuiApplication>);

} // namespace
