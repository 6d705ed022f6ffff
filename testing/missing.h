// What a test does when an independent reference tool or the shared test
// data is absent: outside CI it is skipped with its reason; under CI (the
// CI variable set, as the CI run sets it) it fails and names what is
// missing, so that a green CI cannot hide a missing install step.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace testsupport {

inline bool RunningUnderCi() {
  const char *ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "0" && value != "false";
}

} // namespace testsupport

// HS_SKIP_MISSING("PROJ's cct is not installed");  the message may stream:
// HS_SKIP_MISSING("no captures in " << folder);
#define HS_SKIP_MISSING(message)                                                                   \
  do {                                                                                             \
    if (::testsupport::RunningUnderCi())                                                           \
      GTEST_FAIL() << "missing under CI: " << message;                                             \
    else                                                                                           \
      GTEST_SKIP() << message;                                                                     \
  } while (0)

// HS_NOTE_MISSING("giflib-tools is missing: giflib's reading is not checked");
// for a test that goes on without one of its references: outside CI a note
// on the output, under CI a failure that names it.
#define HS_NOTE_MISSING(message)                                                                   \
  do {                                                                                             \
    if (::testsupport::RunningUnderCi())                                                           \
      ADD_FAILURE() << "missing under CI: " << message;                                            \
    else                                                                                           \
      std::cout << message << "\n";                                                                \
  } while (0)
