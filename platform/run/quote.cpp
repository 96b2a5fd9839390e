#include "platform/run/quote.h"

namespace platform {

namespace {

// How much of a long file name is shown: its start and its end.
constexpr std::size_t file_start = 40, file_end = file_name_most - file_start - 3;

} // namespace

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

// Built by appends: GCC 12 at -O3 takes a C string put before a string for
// an overlapping copy (-Wrestrict), wrongly.
std::string quoted(std::string_view word, std::size_t most) {
  bool cut = word.size() > most;
  std::string text = "'";
  text += printable(cut ? word.substr(0, most) : word);
  text += cut ? "'..." : "'";
  return text;
}

std::string shown_file(std::string_view file) {
  if (file.size() <= file_name_most) return printable(file);
  return printable(file.substr(0, file_start)) + "..." +
         printable(file.substr(file.size() - file_end));
}

std::string quoted_file(std::string_view file) {
  std::string text = "'";
  if (file.size() <= file_name_most) {
    text += printable(file);
  } else {
    text += printable(file.substr(0, file_start));
    text += "'...'";
    text += printable(file.substr(file.size() - file_end));
  }
  text += "'";
  return text;
}

} // namespace platform
