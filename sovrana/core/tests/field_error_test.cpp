/*
 * Provokes errors from the field checks and the run line generators and compares the complete
 * message in English and Turkish. Each table row holds a function that produces one error; the
 * loop calls it, then asks the same error object for both languages. This shows that the error
 * keeps its facts and not a finished text.
 */
#include "sovrana/core/field_error.h"
#include "sovrana/core/navigation_settings.h"
#include "sovrana/core/run_lines.h"
#include "sovrana/core/sound_velocity_profile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sovrana;

// Takes the error out of a result that should hold one. EXPECT is used because gtest's ASSERT
// macros need a function returning void. If the result holds a value instead, an empty error is
// returned, since std::get would throw and end the whole table.
template <typename T> FieldError ErrorOf(const FieldResult<T> &result) {
  EXPECT_TRUE(std::holds_alternative<FieldError>(result));
  return std::holds_alternative<FieldError>(result) ? std::get<FieldError>(result) : FieldError{};
}

// Every field error the windows' checks give, composed when it is shown, in
// the language of that moment: the whole message, what a value must be and
// what is used instead, not only the field's name and the problem's kind.
TEST(FieldErrors, EveryErrorOfTheChecksReadsInTheLanguageOfTheMoment) {
  struct Case {
    // Stored as a function so that the check runs inside the loop, where a failure is traced to
    // its row.
    std::function<FieldError()> error;
    const char *english, *turkish;
  };
  // The hint about the point repeats the typed number with its comma replaced, "2,5" as 2.5. Pen
  // width 20 appears as a note and not as an error, because drawing goes on with the limit of 15.
  const Case cases[] = {
      {[] { return ErrorOf(NumberField("0,5", "eSpace", "Spacing")); },
       "Spacing: '0,5' is not a valid number. Numbers take a point as the decimal separator (0.5).",
       "Spacing: '0,5' geçerli bir sayı değil. Sayılarda ondalık ayırıcı nokta olmalıdır (0.5)."},
      // A comma that makes no number with a point is no decimal comma.
      {[] { return ErrorOf(NumberField("1,5,0", "eSpace", "Spacing")); },
       "Spacing: '1,5,0' is not a valid number.", "Spacing: '1,5,0' geçerli bir sayı değil."},
      {[] { return ErrorOf(NumberField("abc", "eSpace", "Spacing")); },
       "Spacing: 'abc' is not a valid number.", "Spacing: 'abc' geçerli bir sayı değil."},
      {[] { return ErrorOf(IntegerField("2.5", "eCount", "Count")); },
       "Count: '2.5' is not a valid whole number.", "Count: '2.5' geçerli bir tam sayı değil."},
      {[] { return ErrorOf(IntegerField("2,5", "eCount", "Count")); },
       "Count: '2,5' is not a valid whole number. Numbers take a point as the decimal separator "
       "(2.5).",
       "Count: '2,5' geçerli bir tam sayı değil. Sayılarda ondalık ayırıcı nokta olmalıdır (2.5)."},
      {[] { return ErrorOf(PenWidthField("16", "TrackWidth", "Trackline Width")); },
       "Trackline Width: '16' is not within 0 to 15.",
       "Trackline Width: '16' 0 ile 15 arasında değil."},
      {[] { return ErrorOf(CountField("-2", "VesselWidth", "Vessel C/W")); },
       "Vessel C/W: '-2' must not be negative.", "Vessel C/W: '-2' sıfırdan küçük olamaz."},
      {[] { return *PenWidthForDrawing("20", "TrackWidth", "Trackline Width").note; },
       "Trackline Width: '20' cannot be used; 15 is used instead.",
       "Trackline Width: '20' kullanılamıyor; yerine 15 kullanılıyor."},
      {[] { return ErrorOf(MaxDepthField("20000")); },
       "Max Depth: '20000' must lie between 0 and 12000 m.",
       "Max Depth: '20000' 0 ile 12000 m arasında olmalıdır."},
      {[] {
         // The base line runs from (0, 0) to (1000000, 0). At a spacing of 0.001 that would make
         // about a thousand million lines, far beyond the limit of 20000.
         return ErrorOf(GeneratePerpendicular({"0", "0", "1000000", "0", "0.001", "10"}));
       },
       "Spacing: '0.001' gives more than 20000 lines.",
       "Spacing: '0.001' 20000 hattan fazlasını verir."},
      {[] {
         // Start and end are both (5, 5), so the line has no direction. The message concerns two
         // points together and therefore names no single field.
         return ErrorOf(GenerateParallel({"5", "5", "5", "5", "50", "10"}));
       },
       "The start and end points of the base line coincide.",
       "Taban hattının başlangıç ve bitiş noktaları aynı."},
  };
  for (const Case &c : cases) {
    // Adds the expected English text to any failure below, including one raised inside ErrorOf.
    SCOPED_TRACE(c.english);
    const FieldError error = c.error();
    EXPECT_EQ(error.message(false), c.english);
    EXPECT_EQ(error.message(true), c.turkish);
  }
}

} // namespace
