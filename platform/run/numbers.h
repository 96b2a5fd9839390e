// The one reader of numbers for the command line and the key scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A whole number: one or more decimal digits, nothing else (no sign, no
// spaces), from `low` to `high`. On a fault, `fault` says what is wrong in a
// few words that fit after the value: "is not a whole number", "is too
// large" or "is too small".
std::optional<long> whole_number(std::string_view text, long low, long high, std::string& fault);

// A decimal number such as 0.5, 3 or 2.25, from `low` to `high`.
std::optional<double> decimal_number(std::string_view text, double low, double high,
                                     std::string& fault);

} // namespace platform
