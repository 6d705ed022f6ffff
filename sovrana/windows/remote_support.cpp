/*
 * Derives the support program's path from Sovrana's own, checks the file there and starts it only
 * if the check answers `Ready`; every other outcome leads to one warning box and is returned.
 */
#include "sovrana/windows/remote_support.h"

#include <QProcess>

namespace sovrana {

bool StartDetached(const QString &program) {
  return QProcess::startDetached(program, {});
}

SupportProgramState StartRemoteSupport(const WindowEnvironment &services, QWidget *owner,
                                       const std::filesystem::path &programPath,
                                       const ProgramStarter &start) {
  const std::filesystem::path path = SupportProgramPath(programPath);
  SupportProgramState state = CheckSupportProgram(path);
  // `start` is not called unless the check passed. A failed start becomes `NotStarted`, and so
  // shares the warning below with the failed checks.
  if (state == SupportProgramState::Ready && !start(QString::fromStdString(path.string())))
    state = SupportProgramState::NotStarted;
  if (state != SupportProgramState::Ready) {
    services.messages.show(owner, kApplicationTitle,
                           Q(SupportProgramMessage(state, path, services.turkish())),
                           platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
  }
  return state;
}

} // namespace sovrana
