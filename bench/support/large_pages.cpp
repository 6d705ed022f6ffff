// Every benchmark allocates as the programs do: through the programs'
// allocator, on large pages asked for before main.
#include "platform/allocator/program_allocator.h"

namespace {

const bool kLargePages = (platform::allocator::UseLargePages(), true);

} // namespace
