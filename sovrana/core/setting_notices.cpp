/*
 * Compares a note's text with the one stored for its control, and answers true only when it
 * differs or none is stored, updating the store.
 */
#include "sovrana/core/setting_notices.h"

namespace sovrana {

bool SettingNotices::news(std::string_view control, const std::optional<FieldError> &note) {
  const auto told = told_.find(control);
  if (!note) {
    if (told != told_.end()) told_.erase(told);
    return false;
  }
  if (told != told_.end()) {
    if (told->second == note->text) return false;
    told->second = note->text;
    return true;
  }
  told_.emplace(std::string(control), note->text);
  return true;
}

} // namespace sovrana
