/*
 * Walks the folder's entries, keeps those with a device behind them, and sorts them in two groups,
 * standard ports and others. A folder that cannot be read gives an empty list, and an error midway
 * keeps what was found so far.
 */
#include "platform/serial/present_ports.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace platform::serial {

namespace {

// The number n of "ttySn", or -1.
int standardPortIndex(const std::string &name) {
  if (name.size() < 5 || name.compare(0, 4, "ttyS") != 0) return -1;
  int n = 0;
  for (char c : name.substr(4)) {
    // The bound keeps n from overflowing: 1000 may take one more digit, so no result exceeds
    // 10009.
    if (c < '0' || c > '9' || n > 1000) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A missing or unreadable type does not count as absent, so devices without that file stay listed.
bool hardwareAbsent(const std::filesystem::path &entry) {
  std::ifstream type(entry / "type");
  int value = -1;
  return type && (type >> value) && value == 0;
}

} // namespace

std::vector<std::string> presentPortNames(const std::filesystem::path &ttyClassFolder) {
  std::vector<std::pair<int, std::string>> standard;
  std::vector<std::string> others;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ttyClassFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const auto entry = it->path();
    const std::string name = entry.filename().string();
    // Virtual consoles and pseudo-terminal masters have no device behind them.
    std::error_code probe;
    if (!std::filesystem::exists(entry / "device", probe) || hardwareAbsent(entry)) continue;
    const int index = standardPortIndex(name);
    if (index >= 0 && index < 254)
      standard.emplace_back(index, "COM" + std::to_string(index + 1));
    else
      others.push_back("/dev/" + name);
  }
  // Ordered by index, because as text COM10 would come before COM2.
  std::sort(standard.begin(), standard.end());
  std::sort(others.begin(), others.end());
  std::vector<std::string> names;
  for (auto &[index, name] : standard)
    names.push_back(name);
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

} // namespace platform::serial
