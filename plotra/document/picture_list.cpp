#include "plotra/document/picture_list.h"

#include "platform/io/whole_file.h"
#include "plotra/document/geometry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace plotra {

namespace {

std::optional<QImage> ReadPicture(const std::string &path, std::string &why) {
  // The kind and size first: a device such as /dev/zero never ends, and
  // the image readers need the whole file in memory.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec) {
    why = "the file cannot be opened: " + ec.message();
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    why = std::filesystem::is_directory(status) ? "the name is a folder" : "not a regular file";
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxPictureFileBytes) {
    why = "the file is larger than " + std::to_string(kMaxPictureFileBytes) + " bytes";
    return std::nullopt;
  }
  // One byte beyond the bound shows a file that grew since.
  int error = 0;
  const auto bytes = platform::io::ReadFileStart(path, kMaxPictureFileBytes + 1, &error);
  if (!bytes) {
    why = "the file cannot be read: " + std::string(std::strerror(error));
    return std::nullopt;
  }
  if (bytes->size() > kMaxPictureFileBytes) {
    why = "the file is larger than " + std::to_string(kMaxPictureFileBytes) + " bytes";
    return std::nullopt;
  }
  QImage image;
  if (!image.loadFromData(bytes->data(), int(bytes->size())) || image.isNull()) {
    why = "not a picture the image readers know";
    return std::nullopt;
  }
  return image;
}

} // namespace

bool PictureList::LoadFile(const std::string &path, bool makeUnique, Entry *out,
                           std::string *error) {
  std::string why;
  const auto image = ReadPicture(path, why);
  if (!image) {
    if (error != nullptr) *error = why;
    return false;
  }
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

bool PictureList::Reload(const std::string &path, std::string *error) {
  Remove(std::string(FileNameFromPath(path)));
  return LoadFile(path, false, nullptr, error);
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
