// Feeds arbitrary replies to the fetch of a drawing over http: a server on
// 127.0.0.1, in this process, answers the fetch with the input's bytes as
// they stand (status line, header fields, body; an input that does not
// begin with "HTTP/" is given "HTTP/1.1 " before it, so that its first bytes
// are read as a status) and closes the connection;
// an input whose last byte is 0 is answered and the connection then held
// open, so that the fetch runs into its time limit. The fetch is given
// small limits (1 KiB, a quarter of a second, no redirection: a reply that
// names another server is never followed).
//
// Checked beyond the sanitizers: a fetch that succeeds gave a private,
// read-only file of at most the size limit in the temporary folder, after
// a reply whose status (when it has one) is a success; whatever the fetch
// made of the reply, no temporary file stays behind once its result is
// gone.
#include "plotra/remote/remote_file.h"

#include "testing/fuzz_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr std::uint64_t kMaxBytes = 1024;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = testsupport::FuzzScratchFolder("hs-remote-reply");
  return folder;
}

// The listening socket, made once: on 127.0.0.1, a port of the system's
// choosing.
int Listener(int &port) {
  static int listener = -1;
  static int listening = 0;
  if (listener < 0) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      std::abort();
    listening = ntohs(address.sin_port);
  }
  port = listening;
  return listener;
}

bool Readable(int socket, int milliseconds) {
  pollfd p{socket, POLLIN, 0};
  return ::poll(&p, 1, milliseconds) > 0;
}

// Answers one connection: reads the request up to its empty line, sends
// the reply, and closes at once or once the client has given up.
void Answer(int listener, std::string_view reply, bool hold) {
  if (!Readable(listener, 2000)) return;
  const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return;
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos && Readable(connection, 1000)) {
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, std::size_t(n));
  }
  std::size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += std::size_t(n);
  }
  if (hold) {
    while (Readable(connection, 2000) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
  }
  ::close(connection);
}

// The status of a reply whose first line is a plain status line ("HTTP/1.0"
// or "HTTP/1.1", a blank, three digits, then a blank or the line's end); 0
// for any other. (The
// transfer library reads a first line it cannot parse as a success of
// HTTP/1.0, with whatever follows as the body: such a reply is no error
// page.)
int StatusOf(std::string_view reply) {
  const std::string_view line = reply.substr(0, reply.find_first_of("\r\n"));
  if (!line.starts_with("HTTP/1.0 ") && !line.starts_with("HTTP/1.1 ")) return 0;
  const std::size_t blank = 8;
  if (line.size() < blank + 4 || (line.size() > blank + 4 && line[blank + 4] != ' ')) return 0;
  int status = 0;
  for (std::size_t i = blank + 1; i < blank + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

bool FolderIsEmpty() {
  std::error_code error;
  return std::filesystem::directory_iterator(Folder(), error) ==
         std::filesystem::directory_iterator();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Nothing but the server here is ever asked: no proxy from the
  // environment, and the temporary files in a folder of this run's own.
  for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy",
                           "FTP_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(name);
  ::setenv("no_proxy", "*", 1);
  ::setenv("TMPDIR", Folder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string reply(reinterpret_cast<const char *>(data), size);
  if (!reply.starts_with("HTTP/")) reply.insert(0, "HTTP/1.1 ");
  const bool hold = size > 0 && data[size - 1] == 0;
  int port = 0;
  const int listener = Listener(port);
  std::thread server(Answer, listener, std::string_view(reply), hold);

  plotra::FetchLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(1000);
  limits.stallTimeout = std::chrono::milliseconds(1000);
  limits.totalTimeout = std::chrono::milliseconds(250);
  limits.maxBytes = kMaxBytes;
  limits.maxRedirects = 0;
  {
    const std::optional<plotra::FetchedFile> fetched =
        plotra::FetchToTempFile("http://127.0.0.1:" + std::to_string(port) + "/drawing", limits);
    if (fetched) {
      const int status = StatusOf(reply);
      if (status != 0 && (status < 200 || status > 299) && status / 100 != 1) __builtin_trap();
      struct stat info {};
      if (::fstat(fetched->Handle(), &info) != 0 || (info.st_mode & 0777) != 0600 ||
          std::uint64_t(info.st_size) > kMaxBytes ||
          (::fcntl(fetched->Handle(), F_GETFL) & O_ACCMODE) != O_RDONLY ||
          std::filesystem::path(fetched->Path()).parent_path() != Folder())
        __builtin_trap();
    }
  }
  server.join();
  if (!FolderIsEmpty()) __builtin_trap();
  return 0;
}
