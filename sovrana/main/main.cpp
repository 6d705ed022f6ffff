// The program `sovrana`.
#include "platform/allocator/program_allocator.h"
#include "sovrana/main/startup.h"

// Large pages are asked for first, before RunSovrana starts allocating.
int main(int argc, char **argv) {
  platform::allocator::UseLargePages();
  return sovrana::RunSovrana(argc, argv);
}
