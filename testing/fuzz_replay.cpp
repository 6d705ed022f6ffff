// The main of a fuzz target in the test build, which has no libFuzzer: it
// replays inputs, as the libFuzzer build's `-runs=0` does, and takes the
// same arguments (`[-runs=0] [-dict=file] corpus...`), so that the corpus
// runs of cmake/RunFuzzCorpus.cmake work with either. The target is told
// first (LLVMFuzzerInitialize, where it has one), then given an empty input
// and then every file of the corpus folders (their sub-folders too; a file
// named is one input), smallest first, each once, in a buffer of exactly its
// size, naming each file before it runs. A dictionary is only checked: one
// libFuzzer could not read fails the run. Fuzzing itself needs the libFuzzer
// build (HS_FUZZ).
#include "testing/fuzz_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

#if defined(__SANITIZE_ADDRESS__)
// libFuzzer's limits of memory: an input that asks for more than 2 GB at
// once, or makes the process hold more than 2 GB, fails the run.
extern "C" const char *__asan_default_options() {
  return "max_allocation_size_mb=2048:hard_rss_limit_mb=2048";
}
#endif

namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path &path, std::string &contents) {
  std::ifstream in(path, std::ios::binary);
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

void Run(std::string_view input) {
  // A copy of exactly the input's size, so that reading past its end is
  // caught.
  const auto copy = std::make_unique<std::uint8_t[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), input.size());
}

int Fail(const std::string &message) {
  std::fprintf(stderr, "fuzz replay: %s\n", message.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-runs=0") continue;
    if (argument.starts_with("-dict=")) {
      const fs::path dictionary(argument.substr(6));
      std::string text;
      if (!ReadFile(dictionary, text))
        return Fail("cannot read the dictionary " + dictionary.string());
      const std::string error = testsupport::FuzzDictionaryError(text);
      if (!error.empty()) return Fail(dictionary.string() + ": " + error);
      continue;
    }
    if (argument.starts_with("-"))
      return Fail("only -runs=0 and -dict= are taken here (inputs are replayed, never mutated): " +
                  std::string(argument));
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end;
           it.increment(error))
        if (it->is_regular_file(error)) inputs.push_back(it->path());
      if (error) return Fail("cannot list " + std::string(argument) + ": " + error.message());
    } else if (fs::is_regular_file(argument, error)) {
      inputs.emplace_back(argument);
    } else {
      return Fail("no such corpus folder or input: " + std::string(argument));
    }
  }

  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);

  std::vector<std::pair<std::uintmax_t, fs::path>> sized;
  for (fs::path &path : inputs) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return Fail("cannot read " + path.string() + ": " + error.message());
    sized.emplace_back(size, std::move(path));
  }
  std::sort(sized.begin(), sized.end());

  Run({});
  std::string contents;
  for (const auto &[size, path] : sized) {
    std::fprintf(stderr, "fuzz replay: %s\n", path.c_str());
    if (!ReadFile(path, contents)) return Fail("cannot read " + path.string());
    Run(contents);
  }
  std::fprintf(stderr, "fuzz replay: %zu inputs and the empty one, each once\n", sized.size());
  return 0;
}
