/*
 * Decides whether the program file beside a given executable may be started, and puts a refusal
 * into words. The path built from the executable's folder goes through a chain of checks that
 * stops at the first failure, and the resulting state, together with the same path, then becomes a
 * Turkish or English message. No state is kept between calls: each check reads the file system
 * afresh, so a result holds for the moment of the call.
 */
#include "sovrana/core/support_program.h"

#include <sys/stat.h>
#include <unistd.h>

namespace sovrana {

namespace {

bool OwnedByUserOrSystem(const struct stat &s) {
  // User id 0 is root, which stands for the system here.
  return s.st_uid == ::geteuid() || s.st_uid == 0;
}

bool WritableByOthers(const struct stat &s) {
  // Group write counts as well as world write: mode 0775 is refused, 0755 passes.
  return (s.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

std::filesystem::path SupportProgramPath(const std::filesystem::path &programPath) {
  return programPath.parent_path() / kSupportProgramName;
}

SupportProgramState CheckSupportProgram(const std::filesystem::path &path) {
  struct stat file {};
  // Any failure of stat ends here, so a dangling link or a folder that cannot be searched also
  // reads as Missing.
  if (::stat(path.c_str(), &file) != 0) return SupportProgramState::Missing;
  // The owner's execute bit does not say that this process may run the file, so access asks that
  // separately.
  if (!S_ISREG(file.st_mode) || (file.st_mode & S_IXUSR) == 0 || ::access(path.c_str(), X_OK) != 0)
    return SupportProgramState::NotAProgram;
  struct stat folder {};
  // Links are resolved before the parent is taken: for /a/x linked to /b/y the folder examined is
  // /b, where the real file lies.
  const std::filesystem::path parent = std::filesystem::weakly_canonical(path).parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return SupportProgramState::NotAProgram;
  // A folder open to everyone but sticky (/tmp) still lets others put files
  // into it; that is no place for a program that is started.
  if (WritableByOthers(file) || WritableByOthers(folder)) return SupportProgramState::OpenToOthers;
  // Tested after the write bits, so a file that is both foreign and writable by others is reported
  // as OpenToOthers.
  if (!OwnedByUserOrSystem(file) || !OwnedByUserOrSystem(folder))
    return SupportProgramState::ForeignOwner;
  return SupportProgramState::Ready;
}

std::string SupportProgramMessage(SupportProgramState state, const std::filesystem::path &path,
                                  bool turkish) {
  const std::string name = path.string();
  switch (state) {
  case SupportProgramState::NotAProgram:
    return turkish ? "Uzaktan destek programı çalıştırılabilir bir dosya değil: " + name
                   : "The remote support program is not an executable file: " + name;
  case SupportProgramState::OpenToOthers:
    return turkish ? "Uzaktan destek programı başlatılmadı: dosyası ya da klasörü başka "
                     "kullanıcılarca değiştirilebilir: " +
                         name
                   : "The remote support program was not started: its file or folder can be "
                     "changed by other users: " +
                         name;
  case SupportProgramState::ForeignOwner:
    return turkish ? "Uzaktan destek programı başlatılmadı: dosyası ya da klasörü başka bir "
                     "kullanıcıya ait: " +
                         name
                   : "The remote support program was not started: its file or folder belongs "
                     "to another user: " +
                         name;
  case SupportProgramState::Missing:
    return turkish ? "Uzaktan destek programı bulunamadı: " + name
                   : "The remote support program was not found: " + name;
  case SupportProgramState::NotStarted:
    return turkish ? "Uzaktan destek programı başlatılamadı: " + name
                   : "The remote support program could not be started: " + name;
  case SupportProgramState::Ready:
    break;
  }
  // Reached for Ready, which has nothing to report and gives an empty text.
  return {};
}

} // namespace sovrana
