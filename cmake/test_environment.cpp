// Linked into every test program: sets the environment variables the program
// was declared with before anything reads them, so it behaves the same under
// ctest and when run by hand (a variable already set from outside is kept),
// and tells the sanitizer build's leak checker what is not ours to free.
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    std::string_view rest = HS_TEST_ENVIRONMENT; // "NAME=value|NAME=value"
    while (!rest.empty()) {
      const auto bar = rest.find('|');
      const std::string_view entry = rest.substr(0, bar);
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      const auto equals = entry.find('=');
      if (equals == std::string_view::npos) continue;
      const std::string name(entry.substr(0, equals));
      const std::string value(entry.substr(equals + 1));
      setenv(name.c_str(), value.c_str(), 0);
    }
  }
};

const TestEnvironment environment;

} // namespace

// fontconfig, under Qt's font database, keeps its caches for the life of the
// process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}
