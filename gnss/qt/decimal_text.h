// Numbers as the plain decimal texts that files and addresses carry.
#pragma once

#include <string>

namespace gnss {

// The shortest general form with up to 15 significant digits and "." as the
// decimal separator; a value that form would write with an exponent (below
// 1E-4, say) is written in fixed notation instead, because XML Schema
// decimals and map addresses take no exponent and "0" would lose it.
std::string DecimalText(long double value);

} // namespace gnss
