// The populated memory's kept blocks out of a test's way: while a
// NothingKept lives, every block kept by earlier tests of the program is
// held, so that a test sees only the blocks it frees itself (and a heap
// under test finds none to take); they are given back when it goes.
#pragma once

#include <vector>

namespace testsupport {

class NothingKept {
public:
  NothingKept();
  ~NothingKept();
  NothingKept(const NothingKept &) = delete;
  NothingKept &operator=(const NothingKept &) = delete;

private:
  std::vector<void *> held_;
};

} // namespace testsupport
