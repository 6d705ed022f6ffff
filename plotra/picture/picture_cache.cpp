#include "plotra/picture/picture_cache.h"

#include <iterator>
#include <vector>

namespace plotra {
namespace {

// What keeping an entry costs beside its value: the list node and the map
// entries that find it. Counted so that many small entries (views of a few
// pixels) stay within the budget too.
constexpr std::size_t kEntryBookkeeping = 256;

} // namespace

PictureCache &PictureCache::Shared() {
  // Never destroyed: pictures that outlive the program's statics forget
  // their entries when they go.
  static PictureCache *const shared = new PictureCache(kPictureCacheBytes);
  return *shared;
}

std::size_t PictureCache::KeyHash::operator()(const PictureCacheKey &key) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const std::int32_t v : key)
    h = (h ^ std::uint32_t(v)) * 0x100000001B3ull;
  return std::size_t(h ^ (h >> 29));
}

std::shared_ptr<const void> PictureCache::Get(const void *owner, const PictureCacheKey &key,
                                              const std::function<Made()> &make) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (const auto o = owners_.find(owner); o != owners_.end())
      if (const auto e = o->second.find(key); e != o->second.end()) {
        order_.splice(order_.begin(), order_, e->second);
        return e->second->value;
      }
  }
  Made made = make();
  if (!made.value) return nullptr;
  const std::size_t bytes = made.bytes + kEntryBookkeeping;
  if (bytes > budget_) return made.value;
  std::vector<std::shared_ptr<const void>> dropped;
  const std::lock_guard<std::mutex> hold(lock_);
  OwnerEntries &entries = owners_[owner];
  if (const auto e = entries.find(key); e != entries.end()) { // made at once by another thread
    order_.splice(order_.begin(), order_, e->second);
    return e->second->value;
  }
  MakeRoom(bytes, dropped);
  // MakeRoom may have emptied and dropped this owner's map.
  OwnerEntries &kept = owners_[owner];
  order_.push_front(Entry{owner, key, made.value, bytes});
  kept.emplace(key, order_.begin());
  bytes_ += bytes;
  return made.value;
}

void PictureCache::Erase(Order::iterator entry, std::vector<std::shared_ptr<const void>> &dropped) {
  const auto o = owners_.find(entry->owner);
  o->second.erase(entry->key);
  if (o->second.empty()) owners_.erase(o);
  bytes_ -= entry->bytes;
  dropped.push_back(std::move(entry->value));
  order_.erase(entry);
}

void PictureCache::MakeRoom(std::size_t bytes, std::vector<std::shared_ptr<const void>> &dropped) {
  while (!order_.empty() && bytes_ + bytes > budget_)
    Erase(std::prev(order_.end()), dropped);
}

void PictureCache::Forget(const void *owner) {
  std::vector<std::shared_ptr<const void>> dropped;
  const std::lock_guard<std::mutex> hold(lock_);
  const auto o = owners_.find(owner);
  if (o == owners_.end()) return;
  std::vector<Order::iterator> entries;
  entries.reserve(o->second.size());
  for (const auto &[key, entry] : o->second)
    entries.push_back(entry);
  for (const Order::iterator entry : entries)
    Erase(entry, dropped);
}

std::size_t PictureCache::Bytes() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

std::size_t PictureCache::Count() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return order_.size();
}

} // namespace plotra
