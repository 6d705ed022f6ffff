// What the operator has been told of the settings that cannot be used, so
// that each is told once per text: at start, and again whenever its text
// changes to another that cannot be used or comes back after a usable one,
// but not for every sounding or tick that uses it meanwhile.
#pragma once

#include "sovrana/core/field_error.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sovrana {

class SettingNotices {
public:
  // Whether `note` (on the setting held by `control`) is to be told now:
  // there is a note, and it quotes another text than the last one told of
  // that control. No note (the setting is usable) forgets what was told of
  // it.
  bool news(std::string_view control, const std::optional<FieldError> &note);

private:
  std::map<std::string, std::string, std::less<>> told_; // control -> the text told
};

} // namespace sovrana
