#include "plotra/document/picture_list.h"

#include "plotra/document/geometry.h"
#include "plotra/picture/claimed_size.h"
#include "plotra/picture/dib_image.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

namespace plotra {

namespace {

std::string SizeText(const ClaimedSize &size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// Whether a picture of this size is one the program will not hold; `why`
// then says so.
bool TooLarge(const ClaimedSize &size, std::string &why) {
  if (std::uint64_t(size.width) * std::uint64_t(size.height) <= kMaxPictureFilePixels) return false;
  why = SizeText(size) + " are more than the " + std::to_string(kMaxPictureFilePixels) +
        " a picture file may have";
  return true;
}

// The size the file's header claims, read by us: the image readers answer
// no size for a header they will not decode, or for a file cut short after
// its header, and the refusal should name it.
std::optional<ClaimedSize> PeekedSize(QFile &file) {
  const QByteArray head = file.peek(qint64(kClaimedSizeHead));
  return ClaimedPictureSize(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t *>(head.data()), std::size_t(head.size())));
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
  std::optional<ClaimedSize> claimed = PeekedSize(file);
  if (claimed && TooLarge(*claimed, why)) return std::nullopt;
  // The readers read from the file as they go: the header says the size
  // before a pixel is read, and a picture the program will not hold is
  // refused there.
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(int(kMaxPictureFileReadBytes >> 20));
  if (const QSize size = reader.size(); size.isValid()) {
    claimed = ClaimedSize{size.width(), size.height()};
    if (TooLarge(*claimed, why)) return std::nullopt;
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    // A header that was read names the picture it promised.
    why = claimed ? "the " + SizeText(*claimed) + " its header claims cannot be read (" +
                        reader.errorString().toStdString() + ")"
                  : "not a picture the image readers know";
    return std::nullopt;
  }
  // A reader that could not tell the size first is held to it after.
  if (TooLarge(ClaimedSize{image.width(), image.height()}, why)) return std::nullopt;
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
  // Converted once, here, straight into the DIB's block: the shapes that
  // show the picture share the DIB, and the image read goes once it is made.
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
