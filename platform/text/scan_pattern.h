// A scanf-style pattern applied to a text without the C library.
//
// The patterns of the data files and of the user-edited formats are parsed
// once into directives and then applied to many texts. The directives are
// those of scanf restricted to what data texts need:
//   - white space in the pattern skips any white space (also none);
//   - "%%" and every other character must match the text literally;
//   - %f %lf %Lf (also e, g, E, G): a decimal number after optional white
//     space; "%lf" rounds to double and "%f" to float, as scanf would store
//     them; %d and %i read a decimal integer;
//   - %s reads a word (up to the next white space); %c reads one character;
//   - '*' after '%' reads the field without assigning it; a width limits the
//     characters a field takes.
// Anything else ("%[", "%n", "%p", a length modifier other than l, L, h)
// makes the pattern invalid. Infinity, NaN and hexadecimal floats are not
// read as numbers.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

struct ScanValue {
  enum class Kind { Number, Text };
  Kind kind = Kind::Number;
  long double number = 0; // Number fields
  std::string_view text;  // Text fields (%s, %c): a view into the input
};

class ScanPattern {
public:
  // std::nullopt for a pattern with a directive outside the set above; the
  // reason goes to `error` when given.
  static std::optional<ScanPattern> compile(std::string_view pattern, std::string *error = nullptr);

  // Applies the pattern to `input`, storing assigned fields in order into
  // `out` (fields beyond out.size() are read but not stored). Returns the
  // number of assigned fields as sscanf does, or -1 when the input ends
  // before the first conversion.
  int scan(std::string_view input, std::span<ScanValue> out) const;

  // Convenience for patterns of number fields only: stores them into
  // `numbers` and returns the count as scan() does.
  int scanNumbers(std::string_view input, std::span<long double> numbers) const;

  // How many fields the pattern assigns, and how many of them are numbers.
  std::size_t assignedFields() const { return assigned_; }
  std::size_t numberFields() const { return numbers_; }

private:
  // Receives each assigned field with its index, as it is read.
  using FieldSink = std::function<void(int, const ScanValue &)>;
  int scanInto(std::string_view input, FieldSink store) const;

  enum class Op { Blank, Literal, Real, Integer, Word, Char };
  enum class Precision { Float, Double, Extended };
  struct Directive {
    Op op;
    char literal = 0;
    bool assign = true;
    std::size_t width = 0; // 0: no limit
    Precision precision = Precision::Float;
  };
  std::vector<Directive> directives_;
  std::size_t assigned_ = 0;
  std::size_t numbers_ = 0;
};

// Reads up to numbers.size() numbers separated by white space, as the
// pattern "%Lf %Lf ..." would; returns how many were read.
std::size_t scanBlankSeparated(std::string_view input, std::span<long double> numbers);

} // namespace platform::text
