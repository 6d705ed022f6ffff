// A benchmark's input: a text written to a file in a folder of its own,
// removed with it.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <fstream>
#include <string>

namespace bench_support {

struct TextFileInTempDir {
  TextFileInTempDir(const std::string &text, const char *name)
      : path(dir.filePath(name)), bytes(text.size()) {
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(text.data(), std::streamsize(text.size()));
  }

  QTemporaryDir dir;
  QString path;
  std::size_t bytes;
};

} // namespace bench_support
