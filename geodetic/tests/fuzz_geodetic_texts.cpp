// Every text input of the library, fed with arbitrary bytes: no crash, no
// undefined behaviour, and only the documented exceptions.
#include "geodetic/geodetic.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Splits the input at NUL bytes into the texts of one call.
struct Texts {
  std::string_view part[4];
};

Texts split(std::string_view data) {
  Texts t;
  for (auto &p : t.part) {
    const auto end = data.find('\0');
    p = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
  }
  return t;
}

void exercise(const Texts &t) {
  using namespace geodetic;
  const OutputDecimals decimals = kTerravixDefaultDecimals;
  (void)ParseDMS(t.part[0]);
  (void)FormatAngle(ParseDMS(t.part[0]), t.part[1], 4, 6);
  (void)ConvertAngle(ParseDMS(t.part[0]), t.part[1]);
  (void)HelmertTransform(t.part[1], t.part[0]);
  (void)TransformDatum(t.part[3], t.part[0], t.part[1], decimals);
  (void)TransformDatumECEF(t.part[3], t.part[0], t.part[1], decimals);
  for (GridEllipsoid which : {GridEllipsoid::FirstPair, GridEllipsoid::SecondPair}) {
    (void)GeographicToTM(t.part[0], t.part[2], t.part[3], which);
    (void)TMToGeographic(t.part[0], t.part[2], t.part[3], which);
    (void)GeographicToGrid(t.part[0], t.part[1], t.part[2], t.part[3], which);
    (void)GridToGeographic(t.part[0], t.part[1], t.part[2], t.part[3], which, decimals);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  try {
    exercise(split(input));
  } catch (const geodetic::SingularMatrixError &) {
    // A scale difference of -1e6 ppm has no inverse: reported, not a fault.
  }
  return 0;
}
