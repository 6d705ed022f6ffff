/*
 * Allocates until no block is kept; this relies on each allocation of that size taking a kept one.
 */
#include "testing/nothing_kept.h"

#include "platform/io/populated_memory.h"

namespace testsupport {

NothingKept::NothingKept() {
  while (platform::io::KeptPopulatedBlocks() > 0)
    held_.push_back(platform::io::AllocatePopulated(platform::io::kPopulateFrom));
}

NothingKept::~NothingKept() {
  for (void *b : held_)
    platform::io::FreePopulated(b, platform::io::kPopulateFrom);
}

} // namespace testsupport
