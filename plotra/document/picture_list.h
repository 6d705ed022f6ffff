#pragma once
// The drawing's named pictures. Picture shapes refer to an entry by name and
// share its data.

#include "plotra/picture/dib.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plotra {

// The largest picture file read: far above any real picture, and above
// what the image readers are allowed to decode.
inline constexpr std::size_t kMaxPictureFileBytes = std::size_t(512) << 20;

// The most pixels a picture read from an image file may have (8192 x 8192);
// a larger one is refused from its header, before its pixels are read.
inline constexpr std::uint64_t kMaxPictureFilePixels = std::uint64_t(1) << 26;

// The most memory the image readers may take for the picture they read (4
// bytes a pixel at the limit: 256 MiB); a picture that would need more (16
// bits a channel at more than half the limit) is refused, naming its size.
inline constexpr std::uint64_t kMaxPictureFileReadBytes = kMaxPictureFilePixels * 4;

// Reading a picture file at the limit costs at most the image the readers
// make (kMaxPictureFileReadBytes) and, beside it, the 24-bit DIB the list
// keeps (3 bytes a pixel: 192 MiB) with a few rows converted at a time:
// about 450 MiB at once, and the DIB's 192 MiB once read. Drawn, the DIB is
// never decoded again whole (it has more than kMaxDecodedDibPixels): only
// the part a view shows is made from it.

class PictureList {
public:
  struct Entry {
    std::string name;
    // The picture: the packed DIB as a drawing file held it, written back
    // byte for byte; or, for a picture read from an image file, the 24-bit
    // DIB made from it once, when the file was read. Every shape that shows
    // the entry shares it.
    DibPtr dib;
    // The picture as an image, decoded on first use, not when the file is
    // read (a file's pictures may be far larger decoded than stored, and
    // many are never shown), and kept in the picture cache; null for a
    // picture too large to decode whole.
    QImage Image() const;
  };

  // Reads a picture file (any format the image readers know) and appends it,
  // as a DIB, under the file's last path component; with makeUnique the name gets the
  // first decimal suffix 0, 1, ... that no entry has. False, with nothing
  // registered and the reason in `error`, when the file cannot be opened or
  // decoded, is no regular file (a folder, a device), is larger than
  // kMaxPictureFileBytes or claims more than kMaxPictureFilePixels; once
  // the file's header has been read, the reason names the size it claims.
  bool LoadFile(const std::string &path, bool makeUnique, Entry *out = nullptr,
                std::string *error = nullptr);
  // The first entry whose name equals the last path component of `name`.
  const Entry *Find(const std::string &name) const;
  // Replaces the entry named by the path's last component with a fresh
  // reading of the file; false, with the reason in `error`, as LoadFile.
  bool Reload(const std::string &path, std::string *error = nullptr);
  bool Remove(const std::string &name);
  // Removes the entry only when `inUse` says no shape uses the name.
  bool RemoveIfNotInUse(const std::string &name,
                        const std::function<bool(const std::string &)> &inUse);
  // Appends a picture read from a drawing file (not decoded here).
  void Append(std::string name, DibPtr dib) {
    entries_.push_back(Entry{std::move(name), std::move(dib)});
  }
  void Clear() { entries_.clear(); }
  const std::vector<Entry> &Entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};

} // namespace plotra
