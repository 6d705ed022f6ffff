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

// The most pixels a picture read from an image file may have. Such a
// picture is held decoded while the drawing shows it (256 MiB at 32 bits),
// so a larger one is refused from its header, before its pixels are read.
inline constexpr std::uint64_t kMaxPictureFilePixels = std::uint64_t(1) << 26;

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
  // kMaxPictureFileBytes or claims more than kMaxPictureFilePixels.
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
