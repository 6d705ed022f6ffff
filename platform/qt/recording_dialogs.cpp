/*
 * Records each run by address; the caller still owns the dialog.
 */
#include "platform/qt/recording_dialogs.h"

#include <QDialog>

namespace platform::qt {

int RecordingModalRunner::exec(QDialog &dialog) {
  ran.push_back(&dialog);
  dialog.show();
  return result;
}

} // namespace platform::qt
