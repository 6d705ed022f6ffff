// Steps shared by the file writers of this folder (not for other folders).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace platform::io {

// Writes every byte to `fd`; 0, or the errno value that stopped it (EIO for
// a write that took nothing).
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

// The folder that holds `path`, with its trailing slash ("./" for a bare
// name); a trailing slash of `path` itself is not a separator.
std::string FolderOf(const std::string &path);

// Opens the folder and hands its descriptor to `sync` (fsync by default);
// 0, or the errno value of the open or of the sync.
int SyncFolder(const std::string &folder, const std::function<int(int)> &sync = {});

} // namespace platform::io
