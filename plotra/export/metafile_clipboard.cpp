/*
 * Offers one view to other programs in two clipboard formats, metafile and PNG, held by a single
 * mime data object, so that a paste target can pick the one it reads.
 */
#include "plotra/export/metafile_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plotra {
namespace {

// Makes a deep copy, so the caller's buffers may go once the call returns.
QByteArray Bytes(std::span<const std::uint8_t> b) {
  return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

} // namespace

bool PutMetafileOnClipboard(std::span<const std::uint8_t> metafile,
                            std::span<const std::uint8_t> png) {
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return false;
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  auto *data = new QMimeData;
  data->setData(kMetafileMimeType, Bytes(metafile));
  if (!png.empty()) data->setData(kPngMimeType, Bytes(png));
  clipboard->setMimeData(data); // the clipboard takes it
  return true;
}

} // namespace plotra
