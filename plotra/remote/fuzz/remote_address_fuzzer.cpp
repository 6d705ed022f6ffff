// Feeds arbitrary names to the reader of remote addresses and to the address
// the transfer is then asked for. Checked beyond the sanitizers: an accepted
// name has a server without user, path or control characters, a port of 1
// to 65535 and an object without control characters; its address has no
// white space, control or fragment character; and the transfer library's
// own reader of that address finds the scheme, server and port this reader
// found, so nothing written in the object can send the fetch elsewhere.
#include "plotra/remote/remote_file.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsPort(const std::string &port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const int value = std::atoi(port.c_str());
  return value >= 1 && value <= 65535;
}

// One part of the address as the transfer library reads it; empty when it
// has none.
std::string Part(CURLU *url, CURLUPart part) {
  char *text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char *>(data), size);
  const auto address = plotra::ParseRemoteAddress(name);
  if (!address) return 0;
  Check(!address->host.empty() && !address->object.empty());
  Check(address->port.empty() || IsPort(address->port));
  for (const char c : address->host)
    Check(c != '@' && c != '/' && c != '\\' && static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
  for (const char c : address->object)
    Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);

  const std::string url = plotra::RemoteAddressUrl(*address);
  for (const char c : url)
    Check(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '#');
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  Check(parsed != nullptr);
  Check(curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK);
  Check(Part(parsed.get(), CURLUPART_SCHEME) == (address->ftp ? "ftp" : "http"));
  Check(Part(parsed.get(), CURLUPART_HOST) == address->host);
  Check(Part(parsed.get(), CURLUPART_USER).empty());
  if (!address->port.empty())
    Check(std::atoi(Part(parsed.get(), CURLUPART_PORT).c_str()) ==
          std::atoi(address->port.c_str()));
  else
    Check(Part(parsed.get(), CURLUPART_PORT).empty());
  Check(Part(parsed.get(), CURLUPART_FRAGMENT).empty());
  if (address->ftp) Check(Part(parsed.get(), CURLUPART_QUERY).empty());
  return 0;
}
