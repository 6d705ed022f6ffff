// The ENTITIES section, read in pieces at once when it is large.
//
// Where a piece may start is a guess from the bytes alone: a code line "0"
// followed by a line that names an entity. Whether the guess is right only
// the read of what comes before it can tell, so a piece's entities are
// taken only when the piece before it, read past its own end, stops at
// exactly the group where that piece began. Otherwise that piece is read
// again from where the one before stopped. Either way the model holds what
// one read from the start gives, in the same order.
#include "plotra/dxf/dxf_converter.h"
#include "plotra/thread_team/side_by_side.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace plotra {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr unsigned kMostPieces = 4;

// The line that starts at `at` (without its line feed), and where the next
// one starts.
std::string_view LineAt(std::string_view data, std::size_t at, std::size_t &next) {
  const void *lf = std::memchr(data.data() + at, '\n', data.size() - at);
  const std::size_t end =
      lf != nullptr ? std::size_t(static_cast<const char *>(lf) - data.data()) : data.size();
  next = lf != nullptr ? end + 1 : end;
  return data.substr(at, end - at);
}

bool IsZeroCode(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t digit = line.find_first_not_of(' ');
  return digit != std::string_view::npos && digit + 1 == line.size() && line[digit] == '0';
}

// A name that starts an entity of its own between entities.
bool NamesEntity(std::string_view line) {
  return !line.empty() && line[0] >= 'A' && line[0] <= 'Z' && !DxfStartsWith(line, "VERTEX") &&
         !DxfStartsWith(line, "SEQEND") && !DxfStartsWith(line, "ATTRIB") &&
         !DxfStartsWith(line, "ENDSEC") && !DxfStartsWith(line, "EOF");
}

// The first place from `from` (up to `to`) where an entity seems to start;
// kNoLimit when there is none.
std::size_t EntityStartFrom(std::string_view data, std::size_t from, std::size_t to) {
  std::size_t at = from;
  if (at > 0 && data[at - 1] != '\n') LineAt(data, at, at); // to the next line's start
  while (at < to) {
    std::size_t value = 0, after = 0;
    const std::string_view code = LineAt(data, at, value);
    if (value < data.size() && IsZeroCode(code) && NamesEntity(LineAt(data, value, after)))
      return at;
    at = value;
  }
  return kNoLimit;
}

// One piece: its entities and how its read ended.
struct Piece {
  // The geometry of its entities; made before them, so gone after them.
  std::unique_ptr<DxfGeometryPool> pool = std::make_unique<DxfGeometryPool>();
  std::size_t start = 0; // where its first group starts
  DxfScanner scanner{std::string_view()};
  std::int16_t code = 0;
  std::string_view value;
  DxfEntityList entities;
  std::size_t skipped = 0;
  DxfConverter::RunEnd end = DxfConverter::RunEnd::kSectionEnd;
  std::exception_ptr failure;
  bool read = false;
};

// Reads a piece from its start (the scanner before its first group) up to
// `limit`.
void ReadPiece(DxfConverter &converter, Piece &piece, std::size_t limit) {
  piece.read = true;
  try {
    piece.scanner.Seek(piece.start);
    if (piece.scanner.ReadGroup(piece.code, piece.value) != 0) return;
    piece.end = converter.ReadEntitiesUpTo(piece.scanner, piece.code, piece.value, limit,
                                           piece.entities, piece.skipped, piece.pool.get());
  } catch (...) {
    piece.failure = std::current_exception();
  }
}

} // namespace

void DxfConverter::ReadEntitiesSection(DxfScanner &scanner, DxfModel &model) {
  std::int16_t code = -1;
  std::string_view value;
  if (!StartEntitiesSection(scanner, code, value)) return;

  // The pieces, each starting where an entity seems to start.
  const std::size_t first = scanner.GroupStart(), end = scanner.End();
  const unsigned most = std::min(readThreads != 0 ? readThreads : WorkThreads(), kMostPieces);
  const std::size_t pieceBytes = std::max<std::size_t>(readPieceBytes, 1);
  const std::size_t count = std::min<std::size_t>(most, (end - first) / pieceBytes);
  std::vector<std::size_t> starts{first};
  const std::size_t length = count > 1 ? (end - first) / count : 0;
  for (std::size_t i = 1; i < count; ++i) {
    // Looked for within the piece's own stretch only: a file of one huge
    // entity costs one look through, and its pieces become one.
    const std::size_t from = first + length * i;
    const std::size_t at = EntityStartFrom(scanner.Data().substr(0, end), from, from + length);
    if (at != kNoLimit && at > starts.back()) starts.push_back(at);
  }
  const auto limitOf = [&](std::size_t i) {
    return i + 1 < starts.size() ? starts[i + 1] : kNoLimit;
  };

  // The first piece goes on from the group already read; the others are
  // read at once beside it.
  std::vector<Piece> pieces(starts.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].scanner = scanner;
    pieces[i].start = starts[i];
  }
  RunSideBySide(unsigned(pieces.size()), [&](unsigned i) noexcept {
    if (i > 0) {
      ReadPiece(*this, pieces[i], limitOf(i));
      return;
    }
    Piece &head = pieces[0];
    try {
      head.code = code;
      head.value = value;
      head.end = ReadEntitiesUpTo(head.scanner, head.code, head.value, limitOf(0), head.entities,
                                  head.skipped, head.pool.get());
    } catch (...) {
      head.failure = std::current_exception();
    }
  });

  // Joined in order while each piece ends where the next began; a piece
  // whose guessed start was wrong is read again from where the one before
  // stopped.
  for (std::size_t i = 0;; ++i) {
    Piece &piece = pieces[i];
    if (i > 0 && !piece.read) ReadPiece(*this, piece, limitOf(i));
    if (piece.failure) std::rethrow_exception(piece.failure);
    // The pool first, kept apart so that the import can give it back once
    // it has made the piece's shapes: should the entities' list fail to
    // grow, those it did not take are still freed before the pool that now
    // holds them. Room is made before the pool moves.
    model.entityPools.emplace_back();
    model.entityPools.back().entitiesTo = model.entities.size() + piece.entities.size();
    model.entityPools.back().pool = std::move(piece.pool);
    model.entities.Append(std::move(piece.entities));
    model.skippedEntities += piece.skipped;
    if (piece.end == RunEnd::kSectionEnd || i + 1 == pieces.size()) {
      scanner = piece.scanner;
      return;
    }
    if (piece.scanner.GroupStart() == starts[i + 1]) continue;
    Piece again;
    again.read = true;
    again.scanner = piece.scanner;
    again.code = piece.code;
    again.value = piece.value;
    again.end = ReadEntitiesUpTo(again.scanner, again.code, again.value, limitOf(i + 1),
                                 again.entities, again.skipped, again.pool.get());
    // The entities of the wrong guess go before the pool they live in.
    pieces[i + 1].entities = DxfEntityList();
    pieces[i + 1] = std::move(again);
  }
}

} // namespace plotra
