#include "platform/run/numbers.h"

#include <charconv>

namespace platform {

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
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '-' ||
      text[0] == '+') {
    fault = "is not a number";
    return std::nullopt;
  }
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
