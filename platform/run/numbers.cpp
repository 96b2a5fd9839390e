#include "platform/run/numbers.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform {

namespace {

// A number of decimal digits with at most one point that fills the whole of
// `text`; one too large for a double reads as infinity, one too small as 0.
bool read_fixed(std::string_view text, double& value) {
  bool digit = false, point = false, significant = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
      significant = significant || (c != '0' && !point);
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
#ifdef __EMSCRIPTEN__
  // Emscripten's C++ library has no from_chars for floating point yet.
  value = std::strtod(std::string(text).c_str(), nullptr);
  return true;
#else
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range)
    value = significant ? std::numeric_limits<double>::infinity() : 0;
  return end == text.data() + text.size();
#endif
}

} // namespace

std::optional<long> whole_number(std::string_view text, long low, long high, std::string& fault) {
  bool digits = !text.empty();
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits) {
    fault = "is not a whole number";
    return std::nullopt;
  }
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range || (error == std::errc() && value > high)) {
    fault = "is too large";
    return std::nullopt;
  }
  if (error != std::errc() || end != text.data() + text.size()) {
    fault = "is not a whole number";
    return std::nullopt;
  }
  if (value < low) {
    fault = "is too small";
    return std::nullopt;
  }
  return value;
}

std::optional<double> decimal_number(std::string_view text, double low, double high,
                                     std::string& fault) {
  double value = 0;
  // A number with a minus sign is a number still, and below every low bound.
  bool negative = text.starts_with('-');
  if (!read_fixed(negative ? text.substr(1) : text, value)) {
    fault = "is not a number";
    return std::nullopt;
  }
  if (negative) value = -value;
  if (!(value >= low)) {
    fault = "is too small";
    return std::nullopt;
  }
  if (!(value <= high)) {
    fault = "is too large";
    return std::nullopt;
  }
  return value;
}

} // namespace platform
