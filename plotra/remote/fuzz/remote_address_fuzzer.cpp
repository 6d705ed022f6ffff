// Feeds arbitrary names to the reader of remote addresses and to the address
// the transfer is then asked for. Checked beyond the sanitizers: an accepted
// name has a server without user, path or control characters, a port of 1
// to 65535 and an object without control characters; its address has no
// white space, control or fragment character; and the transfer library's
// own reader takes it, and finds in it the scheme this reader found and the
// server and port it finds in the server alone, so nothing written in the
// object can send the fetch elsewhere.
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

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The address as the transfer library reads it; null when it refuses it.
ParsedUrl Parsed(const std::string &url) {
  ParsedUrl parsed(curl_url(), curl_url_cleanup);
  if (parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    parsed.reset();
  return parsed;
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
  // The transfer library writes some servers its own way ("1" is 0.0.0.1):
  // the server of the whole address is compared with that of the server
  // alone.
  std::string server = (address->ftp ? "ftp://" : "http://") + address->host;
  if (!address->port.empty()) server += ":" + address->port;
  const auto whole = Parsed(url), alone = Parsed(server + "/");
  Check(whole != nullptr && alone != nullptr);
  Check(Part(whole.get(), CURLUPART_SCHEME) == (address->ftp ? "ftp" : "http"));
  Check(Part(whole.get(), CURLUPART_HOST) == Part(alone.get(), CURLUPART_HOST));
  Check(Part(whole.get(), CURLUPART_PORT) == Part(alone.get(), CURLUPART_PORT));
  Check(Part(whole.get(), CURLUPART_USER).empty());
  Check(Part(whole.get(), CURLUPART_FRAGMENT).empty());
  if (address->ftp) Check(Part(whole.get(), CURLUPART_QUERY).empty());
  return 0;
}
