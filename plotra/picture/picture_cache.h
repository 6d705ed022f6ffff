// Pixels made from pictures to draw them again: pictures decoded whole, the
// parts of a picture that devices showed (views), and the run tables of
// run-length pictures. They share one budget, the least recently used going
// first when a new one would pass it, so that a drawing of many pictures, or
// of one picture shown by many shapes, holds at most the budget of them
// however many it shows; a picture is made again only once it has gone.
//
// An entry is kept under its owner (the picture it was made from) and a key
// of the owner's choosing; the owner forgets its entries when it goes, so
// that a closed drawing gives their memory back. An entry larger than the
// whole budget is made for its caller and not kept. What a caller still
// holds of an entry (a recording of a paint keeps the pixels it will draw)
// outlives the entry's going and is given back when the caller lets go.
// Safe to use from several threads; an entry is made outside the lock, so
// two threads may make the same entry at once and the first kept is used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace plotra {

// What the drawing keeps of its pictures' pixels at most: 256 MiB, as much
// as 64 M pixels, or sixteen pictures decoded whole at the largest size any
// picture is (kMaxDecodedDibPixels), or 32 views of a 1920 x 1080 screen.
inline constexpr std::size_t kPictureCacheBytes = std::size_t(256) << 20;

// An entry's key among its owner's: a kind and the numbers that tell two
// entries of that kind apart.
using PictureCacheKey = std::array<std::int32_t, 16>;

class PictureCache {
public:
  // What `make` gives: the value and the bytes it holds.
  struct Made {
    std::shared_ptr<const void> value;
    std::size_t bytes = 0;
  };

  explicit PictureCache(std::size_t budget) : budget_(budget) {}
  PictureCache(const PictureCache &) = delete;
  PictureCache &operator=(const PictureCache &) = delete;

  // The cache of the process's pictures, of kPictureCacheBytes; it lives as
  // long as the process.
  static PictureCache &Shared();

  // The entry of `owner` under `key`, which becomes the most recently used;
  // when there is none, what `make` makes, kept (unless it is null or
  // larger than the budget) after the least recently used entries that
  // leave no room for it have gone.
  std::shared_ptr<const void> Get(const void *owner, const PictureCacheKey &key,
                                  const std::function<Made()> &make);
  template <typename T>
  std::shared_ptr<const T> Get(const void *owner, const PictureCacheKey &key,
                               const std::function<Made()> &make) {
    return std::static_pointer_cast<const T>(Get(owner, key, make));
  }
  // Every entry of `owner` goes.
  void Forget(const void *owner);

  std::size_t Budget() const { return budget_; }
  // The bytes of the entries kept, each with its bookkeeping.
  std::size_t Bytes() const;
  std::size_t Count() const;

private:
  struct Entry {
    const void *owner;
    PictureCacheKey key;
    std::shared_ptr<const void> value;
    std::size_t bytes;
  };
  struct KeyHash {
    std::size_t operator()(const PictureCacheKey &key) const;
  };
  using Order = std::list<Entry>; // the most recently used first
  using OwnerEntries = std::unordered_map<PictureCacheKey, Order::iterator, KeyHash>;

  // Drops the least recently used entries until `bytes` more fit; what they
  // held is moved to `dropped`, to be let go outside the lock.
  void MakeRoom(std::size_t bytes, std::vector<std::shared_ptr<const void>> &dropped);
  void Erase(Order::iterator entry, std::vector<std::shared_ptr<const void>> &dropped);

  const std::size_t budget_;
  mutable std::mutex lock_;
  Order order_;
  std::unordered_map<const void *, OwnerEntries> owners_;
  std::size_t bytes_ = 0;
};

} // namespace plotra
