#include "platform/run/quote.h"

namespace platform {

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown += c;
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
    }
  }
  return shown;
}

std::string quoted(std::string_view word, std::size_t most) {
  bool cut = word.size() > most;
  return "'" + printable(cut ? word.substr(0, most) : word) + (cut ? "'..." : "'");
}

} // namespace platform
