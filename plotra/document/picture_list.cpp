#include "plotra/document/picture_list.h"

#include "plotra/document/geometry.h"
#include "plotra/picture/byte_order.h"
#include "plotra/picture/dib_image.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>

namespace plotra {

namespace {

// Whether a picture of this size is one the program will not hold; `why`
// then says so.
bool TooLarge(const QSize &size, std::string &why) {
  if (std::uint64_t(size.width()) * std::uint64_t(size.height()) <= kMaxPictureFilePixels)
    return false;
  why = std::to_string(size.width()) + " x " + std::to_string(size.height()) +
        " pixels are more than the " + std::to_string(kMaxPictureFilePixels) +
        " a picture file may have";
  return true;
}

// The size a BMP file's header claims, read from its first bytes: the image
// readers refuse a header of a size they will not decode without saying
// the size, which the refusal should name.
std::optional<QSize> ClaimedBmpSize(QFile &file) {
  const QByteArray head = file.peek(26);
  if (head.size() < 26 || !head.startsWith("BM")) return std::nullopt;
  const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t *>(head.data()),
                                        std::size_t(head.size()));
  const std::uint32_t headerSize = bytes::U32(b, 14);
  if (headerSize == 12) return QSize(bytes::U16(b, 18), bytes::U16(b, 20));
  if (headerSize < 40) return std::nullopt;
  const std::int64_t width = bytes::I32(b, 18), height = bytes::I32(b, 22);
  if (width < 0 || height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  return QSize(int(width), int(height < 0 ? -height : height));
}

std::optional<QImage> ReadPicture(const std::string &path, std::string &why) {
  // The kind and size first: a device such as /dev/zero never ends.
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
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    why = "the file cannot be read: " + file.errorString().toStdString();
    return std::nullopt;
  }
  if (const std::optional<QSize> bmp = ClaimedBmpSize(file); bmp && TooLarge(*bmp, why))
    return std::nullopt;
  // The readers read from the file as they go: the header says the size
  // before a pixel is read, and a picture the program will not hold is
  // refused there.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(int((kMaxPictureFilePixels * 4) >> 20));
  const QSize claimed = reader.size();
  if (claimed.isValid() && TooLarge(claimed, why)) return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    why = "not a picture the image readers know";
    return std::nullopt;
  }
  // A reader that could not tell the size first is held to it after.
  if (TooLarge(image.size(), why)) return std::nullopt;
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
  // Converted once, here: the shapes that show the picture share the DIB.
  DibPtr dib = BitmapToDib(*image, 24, BI_RGB);
  if (!dib) {
    if (error != nullptr) *error = "the picture cannot be held as a device-independent bitmap";
    return false;
  }
  entries_.push_back(Entry{name, std::move(dib)});
  if (out != nullptr) *out = entries_.back();
  return true;
}

QImage PictureList::Entry::Image() const {
  return dib ? dib->Image() : QImage();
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
