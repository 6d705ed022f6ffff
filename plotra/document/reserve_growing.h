#pragma once
// ReserveGrowing: room for `more` elements beyond a vector's size, taken
// at once before a known number of appends. Growing exactly to each request
// would copy the whole vector at every call when many small batches come
// one after another (a layer file loaded into a layer again and again):
// the room at least doubles whenever it grows, as appending would.

#include <algorithm>
#include <cstddef>

namespace plotra {

template <typename Vector> void ReserveGrowing(Vector &v, std::size_t more) {
  if (more > v.max_size() - v.size()) return; // appending will fail on its own
  const std::size_t needed = v.size() + more;
  if (needed > v.capacity()) v.reserve(std::max(needed, std::min(v.max_size(), 2 * v.capacity())));
}

} // namespace plotra
