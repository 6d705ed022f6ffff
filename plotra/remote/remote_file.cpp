/*
 * Turns an address into a temporary file: the name is parsed, the file is created, libcurl
 * delivers blocks that a callback writes into it, and the result is handed over with a read-only
 * descriptor. A Transfer on the stack of FetchToTempFile carries the descriptor, the byte count
 * and the limit between the callbacks and the code that judges the outcome. The file has its owner
 * before the transfer starts, so each early return after that point deletes it.
 */
#include "plotra/remote/remote_file.h"

#include "platform/log/log.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace plotra {
namespace {

constexpr const char *kUserAgent = "Plotra CAD Control";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(t)) == p;
         });
}

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// host, host:port, [v6], [v6]:port. Anything else (a user name, a path
// character) is refused so the server text cannot change what is fetched.
bool SplitServer(std::string_view server, RemoteAddress &address) {
  std::string_view host = server;
  std::string_view port;
  if (server.starts_with('[')) {
    const std::size_t close = server.find(']');
    if (close == std::string_view::npos) return false;
    // The brackets stay part of the host, so it can go before ":port" unchanged. In "[::1]:8080"
    // `close` is 4, the host is "[::1]" and the rest is ":8080".
    host = server.substr(0, close + 1);
    // Only an IPv6 address stands in brackets ("[0]" is none).
    const std::string inner(host.substr(1, host.size() - 2));
    in6_addr parsed{};
    // This test comes first because inet_pton stops at a NUL byte and would judge only the text
    // before it.
    if (!std::all_of(inner.begin(), inner.end(),
                     [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
                     }) ||
        ::inet_pton(AF_INET6, inner.c_str(), &parsed) != 1)
      return false;
    const std::string_view rest = server.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
    }
  } else {
    // An IPv6 address without brackets fails either way: "::1" leaves an empty host, and "a::1"
    // leaves the port ":1", which is not all digits.
    const std::size_t colon = server.find(':');
    if (colon != std::string_view::npos) {
      host = server.substr(0, colon);
      port = server.substr(colon + 1);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
  }
  // Comparing lengths catches a bare colon: "host:" is 5 characters against 4, so a port is
  // expected and the empty one is refused.
  const bool hasPort = server.size() > host.size();
  if (hasPort) {
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return false;
    // At most five digits get here, so the value cannot exceed 99999 and atoi cannot overflow.
    const int value = std::atoi(std::string(port).c_str());
    if (value < 1 || value > 65535) return false;
  }
  address.host = std::string(host);
  address.port = std::string(port);
  return true;
}

// The object name as it goes into the address: characters that would end
// or change the path are escaped; an HTTP object keeps its query.
std::string EscapeObject(const RemoteAddress &address) {
  // '%' is kept so that an object already escaped is not escaped again ("a%20b" into "a%2520b").
  // '#' is not in the list and becomes %23, so it cannot begin a fragment.
  static constexpr std::string_view kKeep = "-._~!$&'()*+,=:@/%";
  std::string out;
  for (const char ch : address.object) {
    const auto c = static_cast<unsigned char>(ch);
    // In an FTP address '?' and ';' are escaped: there is no query, and libcurl would read a
    // trailing ";type=" as a transfer mode.
    const bool keep = std::isalnum(c) || kKeep.find(ch) != std::string_view::npos ||
                      (!address.ftp && (ch == '?' || ch == ';'));
    if (keep) {
      out += ch;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

// libcurl's global setup has to precede the first handle; call_once makes threads that fetch at
// the same time wait for it.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Reaches the callbacks through their context pointers. `handle` is borrowed; the FetchedFile
// closes it.
struct Transfer {
  int handle = -1;
  std::uint64_t received = 0;
  std::uint64_t maxBytes = 0;
  bool failed = false;
  const std::function<bool(std::uint64_t)> *progress = nullptr;
};

// Writes a received block to the temporary file; answering fewer bytes
// than given makes the library abort the transfer.
std::size_t WriteBlock(char *data, std::size_t size, std::size_t count, void *context) {
  auto &t = *static_cast<Transfer *>(context);
  const std::size_t length = size * count;
  // Tested before writing, so the file stays within the limit even when the server announces no
  // size. With a limit of 1024 and 1000 received, a block of 100 is refused whole.
  if (t.received + length > t.maxBytes) {
    t.failed = true;
    return 0;
  }
  std::size_t done = 0;
  // write may take only part of a block, so the loop goes on from `done`.
  while (done < length) {
    const ssize_t n = ::write(t.handle, data + done, length - done);
    if (n <= 0) {
      t.failed = true;
      return 0;
    }
    done += std::size_t(n);
  }
  t.received += length;
  return length;
}

int ReportProgress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto &t = *static_cast<Transfer *>(context);
  // An exception must not travel through libcurl's C frames, so it ends here.
  try {
    return (*t.progress)(t.received) ? 0 : 1;
  } catch (...) {
    platform::log::CaughtException("plotra/remote", "progress handler");
    return 1; // a host that throws cancels the fetch
  }
}

// A new private file in the temporary directory.
std::optional<FetchedFile> CreateTempFile() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  std::string path = (dir / "plotra-fetch-XXXXXX").string();
  // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy,
  // from which the path is then read back.
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  const int handle = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (handle < 0) return std::nullopt;
  return FetchedFile(handle, std::string(buffer.data()));
}

bool Perform(CURL *curl, const RemoteAddress &address, const FetchLimits &limits,
             Transfer &transfer) {
  const std::string url = RemoteAddressUrl(address);
  // Rounds up to whole seconds: 1500 ms gives 2. The minimum of 1 matters because libcurl takes 0
  // as no stall limit.
  const long stallSeconds = std::max<long>(1, long((limits.stallTimeout.count() + 999) / 1000));
  // Without the protocol limits in force nothing is fetched.
  if (curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,ftp") != CURLE_OK ||
      curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http") != CURLE_OK)
    return false;
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A negative count would mean unlimited redirections to libcurl; here it means none.
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, std::max(0L, limits.maxRedirects));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Makes libcurl fail on statuses from 400 up; the range test after the transfer covers the
  // others.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (limits.progress) {
    transfer.progress = &limits.progress;
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // libcurl leaves progress calls off by default, so the callback needs this as well.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  if (curl_easy_perform(curl) != CURLE_OK || transfer.failed) return false;
  // FTP reply codes are not HTTP statuses, so only HTTP is held to 200 to 299. A 304, for
  // instance, passes libcurl but is no drawing.
  if (!address.ftp) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) return false;
  }
  return true;
}

} // namespace

std::optional<RemoteAddress> ParseRemoteAddress(std::string_view name) {
  RemoteAddress address;
  std::string_view rest;
  if (StartsWithNoCase(name, "http://")) {
    rest = name.substr(7);
  } else if (StartsWithNoCase(name, "ftp://")) {
    address.ftp = true;
    rest = name.substr(6);
  } else {
    return std::nullopt;
  }
  // The first slash ends the server: "host:8080/a/b" splits into "host:8080" and "a/b". No slash,
  // or one at the very start, is refused.
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  address.object = std::string(rest.substr(slash + 1));
  if (address.object.empty() ||
      std::any_of(address.object.begin(), address.object.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::nullopt;
  if (!SplitServer(rest.substr(0, slash), address)) return std::nullopt;
  return address;
}

// Host and port go in unescaped, which relies on the checks made by ParseRemoteAddress.
std::string RemoteAddressUrl(const RemoteAddress &address) {
  std::string url = address.ftp ? "ftp://" : "http://";
  url += address.host;
  if (!address.port.empty()) {
    url += ':';
    url += address.port;
  }
  url += '/';
  url += EscapeObject(address);
  return url;
}

// The source is left with -1 and an empty path, so its destructor neither closes the descriptor
// nor deletes the file now owned here.
FetchedFile::FetchedFile(FetchedFile &&other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::exchange(other.path_, {})) {}

FetchedFile &FetchedFile::operator=(FetchedFile &&other) noexcept {
  // Without this test, assigning an object to itself would delete its own file.
  if (this != &other) {
    Discard();
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

FetchedFile::~FetchedFile() {
  Discard();
}

bool FetchedFile::ReopenReadOnly() {
  // Opening anew also puts the read position at the start, while the writing descriptor stands at
  // the end. The old one is closed only after this succeeds, so a failure leaves the object intact
  // for its destructor.
  const int reader = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return false;
  ::close(handle_);
  handle_ = reader;
  return true;
}

void FetchedFile::Discard() {
  if (handle_ >= 0) ::close(handle_);
  if (!path_.empty()) ::unlink(path_.c_str());
  handle_ = -1;
  path_.clear();
}

std::optional<FetchedFile> FetchToTempFile(std::string_view name, const FetchLimits &limits) {
  const std::optional<RemoteAddress> address = ParseRemoteAddress(name);
  if (!address) return std::nullopt;
  std::optional<FetchedFile> temp = CreateTempFile();
  if (!temp) return std::nullopt;
  InitCurlOnce();
  // Declared after `temp`, so the handle is cleaned up before the file is closed and deleted.
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                 curl_easy_cleanup);
  if (!curl) return std::nullopt;
  Transfer transfer;
  transfer.handle = temp->Handle();
  transfer.maxBytes = limits.maxBytes;
  if (!Perform(curl.get(), *address, limits, transfer))
    return std::nullopt; // the temporary file goes with `temp`
  if (!temp->ReopenReadOnly()) return std::nullopt;
  return temp;
}

} // namespace plotra
