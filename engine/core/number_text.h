#pragma once

#include <string>
#include <string_view>

namespace pp {

// Decimal numbers to and from text the same way on every target (the browser's C++ library has
// no floating-point from_chars/to_chars).

// The whole of `text` as a finite number written as from_chars reads it: an optional minus,
// digits with an optional point and exponent; no blanks, plus sign, hex or inf/nan.
bool parse_finite_double(std::string_view text, double& out);

// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter
// (fixed on a tie): 30 is "30", 0.5 is "0.5", 1e6 is "1e+06".
std::string shortest_text(float value);

}  // namespace pp
