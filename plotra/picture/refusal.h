// How the picture readers say why they refused their input: the reason goes
// to the caller that asked for it (a null `error` asks for none).
#pragma once

#include <optional>
#include <string>

namespace plotra {

inline std::nullopt_t Refuse(std::string *error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return std::nullopt;
}

} // namespace plotra
