#include "plotra/document/picture_list.h"

#include "platform/io/whole_file.h"
#include "plotra/document/geometry.h"

#include <algorithm>
#include <limits>

namespace plotra {

namespace {

std::optional<QImage> ReadPicture(const std::string &path) {
  const auto bytes = platform::io::ReadWholeFile(path);
  if (!bytes || bytes->size() > std::size_t(std::numeric_limits<int>::max())) return std::nullopt;
  QImage image;
  if (!image.loadFromData(bytes->data(), int(bytes->size())) || image.isNull()) return std::nullopt;
  return image;
}

} // namespace

bool PictureList::LoadFile(const std::string &path, bool makeUnique, Entry *out) {
  const auto image = ReadPicture(path);
  if (!image) return false;
  std::string name(FileNameFromPath(path));
  if (makeUnique) {
    for (int suffix = 0;; ++suffix) {
      const std::string candidate = name + std::to_string(suffix);
      if (Find(candidate) == nullptr) {
        name = candidate;
        break;
      }
    }
  }
  entries_.push_back(Entry{name, *image, nullptr});
  if (out != nullptr) *out = entries_.back();
  return true;
}

const PictureList::Entry *PictureList::Find(const std::string &name) const {
  const std::string_view key = FileNameFromPath(name);
  for (const Entry &e : entries_)
    if (e.name == key) return &e;
  return nullptr;
}

bool PictureList::Reload(const std::string &path) {
  Remove(std::string(FileNameFromPath(path)));
  return LoadFile(path, false);
}

bool PictureList::Remove(const std::string &name) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry &e) { return e.name == name; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool PictureList::RemoveIfNotInUse(const std::string &name,
                                   const std::function<bool(const std::string &)> &inUse) {
  if (inUse && inUse(name)) return false;
  return Remove(name);
}

} // namespace plotra
