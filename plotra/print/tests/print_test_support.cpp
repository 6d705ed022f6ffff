/*
 * Runs poppler's command-line tools on a printed PDF and turns their output into an image or the
 * title string, answering nullopt when a tool fails or its image cannot be read.
 */
#include "print_test_support.h"

#include "testing/child_process.h"

#include <sstream>

namespace plotra::printtest {

std::optional<QImage> RasterisePdf(const std::string &pdf, int dpi) {
  // With -singlefile pdftoppm adds no page number, so the image is found at exactly the prefix
  // plus .ppm: page.pdf gives page.pdf.page.ppm.
  const std::string prefix = pdf + ".page";
  if (!testsupport::runTool(kPdftoppm, {"-r", std::to_string(dpi), "-aa", "no", "-aaVector", "no",
                                        "-singlefile", pdf, prefix}))
    return std::nullopt;
  const QImage image(QString::fromStdString(prefix + ".ppm"));
  if (image.isNull()) return std::nullopt;
  return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<std::string> PdfTitle(const std::string &pdf) {
  const std::optional<std::string> out = testsupport::runTool(kPdfinfo, {"-enc", "UTF-8", pdf});
  if (!out) return std::nullopt;
  std::istringstream in(*out);
  std::string line;
  const std::string key = "Title:";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::size_t start = line.find_first_not_of(' ', key.size());
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return std::string();
}

} // namespace plotra::printtest
