// Feeds arbitrary bytes to the texts the drawing takes from outside: a
// host's font spec ("face,size,styles"), delimited fields, numeric edit
// texts, file paths, and text files read line by line.
#include "plotra/document/font_table.h"
#include "plotra/document/geometry.h"
#include "plotra/document/view_transform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);

  plotra::ViewTransform view;
  view.SetDeviceRect(640, 480);
  view.RecalcViewScale(0);
  plotra::FontTable fonts;
  fonts.AddDefaultFont(view);
  const std::int32_t handle = fonts.OpenFont(view, text);
  if (handle != plotra::FontTable::kOpenFailed) {
    (void)fonts.OpenFont(view, text); // finds the same font
    (void)fonts.OpenResized(view, handle, 2.5, 1);
    (void)fonts.CloseFont(handle);
  }

  plotra::Tokenizer tokens(text, ",;\r");
  for (int i = 0; i <= int(size) && !tokens.AtEnd(); ++i)
    (void)tokens.Next();

  std::string numeric = text;
  (void)plotra::IsNumericText(numeric);
  (void)plotra::FileNameFromPath(text, true);

  if (size > 0) {
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    if (file != nullptr) {
      std::string line;
      while (plotra::ReadTextLine(file, line, 32)) {
      }
      std::fclose(file);
    }
  }
  return 0;
}
