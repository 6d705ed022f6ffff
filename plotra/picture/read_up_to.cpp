/*
 * Reads a stream in bounded steps, after the bytes already held.
 */
#include "plotra/picture/read_up_to.h"

#include <algorithm>

namespace plotra {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
} // namespace

void ReadUpTo(std::istream &in, std::uint64_t limit, std::vector<std::uint8_t> &data) {
  const std::size_t start = data.size();
  while (data.size() - start < limit && in) {
    // A limit of 100000 asks for 65536, then 34464.
    const std::size_t chunk =
        std::size_t(std::min<std::uint64_t>(kReadChunk, limit - (data.size() - start)));
    const std::size_t old = data.size();
    data.resize(old + chunk);
    in.read(reinterpret_cast<char *>(data.data() + old), std::streamsize(chunk));
    // A short read sets failbit, ending the loop; its unfilled tail is cut here.
    data.resize(old + std::size_t(in.gcount()));
  }
}

} // namespace plotra
