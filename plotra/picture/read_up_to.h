// Reading a length that a file states, without trusting it: the buffer
// grows only as bytes arrive, so a length that lies cannot make a reader
// reserve memory for bytes that are not there.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

namespace plotra {

// Appends up to `limit` bytes of `in` to `data`; fewer when the stream ends
// first.
void ReadUpTo(std::istream &in, std::uint64_t limit, std::vector<std::uint8_t> &data);

} // namespace plotra
