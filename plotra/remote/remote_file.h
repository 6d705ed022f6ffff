// Fetching a drawing from an "http:" or "ftp:" address into a private
// temporary file, for the file readers to read when a name cannot be opened
// as a local file.
//
// A fetch succeeds only when the whole file arrived: an HTTP status other
// than success (an error page), a transfer the server ends early, a file
// larger than the size limit, a server that stops sending and a transfer
// that runs past its time limit all fail, and no temporary file stays
// behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plotra {

struct FetchLimits {
  std::chrono::milliseconds connectTimeout{15'000};
  // The transfer is given up when no byte arrives for this long (counted
  // in whole seconds, at least one).
  std::chrono::milliseconds stallTimeout{30'000};
  // The longest a whole fetch may take.
  std::chrono::milliseconds totalTimeout{300'000};
  std::uint64_t maxBytes = std::uint64_t(256) << 20;
  long maxRedirects = 5;
  // Called while the transfer runs, at least about once a second, with the
  // bytes received so far; answering false cancels the fetch. A host uses
  // it to keep its window alive.
  std::function<bool(std::uint64_t received)> progress;
};

// The parts of an address: "http://server/object" or "ftp://server/object".
// The server may carry a port ("host:8080"); the object is everything after
// the slash that ends the server name.
struct RemoteAddress {
  bool ftp = false;
  std::string host;
  std::string port; // empty: the protocol's own
  std::string object;
};

// Nothing for another scheme, a missing "//", an empty or malformed server
// name (user names and passwords are not taken), no object name, or an
// object name with control characters.
std::optional<RemoteAddress> ParseRemoteAddress(std::string_view name);

// The address the transfer is asked for: the scheme and server as parsed,
// then the object with every character that could end the path or change
// what it names escaped as %XX (an HTTP object keeps its query).
std::string RemoteAddressUrl(const RemoteAddress &address);

// A fetched file: private (mode 0600), open for reading. It is closed and
// deleted when this object goes away, whatever the reader made of it.
class FetchedFile {
public:
  FetchedFile(int handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  FetchedFile(FetchedFile &&other) noexcept;
  FetchedFile &operator=(FetchedFile &&other) noexcept;
  FetchedFile(const FetchedFile &) = delete;
  FetchedFile &operator=(const FetchedFile &) = delete;
  ~FetchedFile();

  // A read-only file descriptor positioned at the start.
  int Handle() const { return handle_; }
  const std::string &Path() const { return path_; }

private:
  friend std::optional<FetchedFile> FetchToTempFile(std::string_view, const FetchLimits &);
  // Swaps the writing descriptor for a read-only one.
  bool ReopenReadOnly();
  void Discard();

  int handle_ = -1;
  std::string path_;
};

// Fetches `name` into a new temporary file in the temporary directory
// (TMPDIR). Nothing on any failure.
std::optional<FetchedFile> FetchToTempFile(std::string_view name, const FetchLimits &limits = {});

} // namespace plotra
