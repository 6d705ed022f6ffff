// The Help menu's "Remote Support...": starts the maker's support program
// found beside Sovrana's own program file, without waiting for it, and only
// after checking that nobody but its owner can have changed it. A program
// that is missing, refused or cannot be started is named in a warning box.
#pragma once

#include "sovrana/core/support_program.h"
#include "sovrana/windows/window_basics.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace sovrana {

// Starts a program by its path with no arguments and no shell; true when it
// started. The default is QProcess::startDetached.
using ProgramStarter = std::function<bool(const QString &program)>;
bool StartDetached(const QString &program);

// `RemoteSupport1Click`: the state the check gave (Ready when started,
// NotStarted when the start failed).
SupportProgramState StartRemoteSupport(const WindowEnvironment &services, QWidget *owner,
                                       const std::filesystem::path &programPath,
                                       const ProgramStarter &start = StartDetached);

} // namespace sovrana
