/*
 * Keeps two module-wide counters, live objects and server locks, which together decide whether the
 * module may unload.
 */
#include "platform/com/com_object.h"

namespace platform::com {

namespace {
std::atomic<long> objects{0};
std::atomic<long> locks{0};
} // namespace

void ModuleAddObject() noexcept {
  objects.fetch_add(1, std::memory_order_relaxed);
}

void ModuleReleaseObject() noexcept {
  objects.fetch_sub(1, std::memory_order_relaxed);
}

// Locks and unlocks must balance: a surplus unlock leaves -1, which also blocks unloading.
void ModuleLockServer(bool lock) noexcept {
  locks.fetch_add(lock ? 1 : -1, std::memory_order_relaxed);
}

long ModuleObjectCount() noexcept {
  return objects.load(std::memory_order_relaxed);
}

HRESULT ModuleCanUnloadNow() noexcept {
  return objects.load() == 0 && locks.load() == 0 ? S_OK : S_FALSE;
}

} // namespace platform::com
