#include "platform/run/link.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view check_word = "# crc32 ";

std::string check_line(std::string_view text) {
  auto crc =
      ::crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  char line[32];
  std::snprintf(line, sizeof line, "%.*s%08lx\n", static_cast<int>(check_word.size()),
                check_word.data(), static_cast<unsigned long>(crc));
  return line;
}

std::string base64url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char c : bytes) {
    bits = bits << 8 | c;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += alphabet[bits >> held & 63];
    }
  }
  if (held > 0) out += alphabet[bits << (6 - held) & 63];
  return out;
}

// The bytes of base64url text, or nothing for a character outside the
// alphabet. `clean`: the text ends where whole bytes do, as a text that was
// not cut ends (no character of only part of a byte, no bits left over that
// are not zero).
std::optional<std::string> bytes_of(std::string_view text, bool& clean) {
  std::string out;
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-'             ? 62
                : c == '_'             ? 63
                                       : -1;
    if (value < 0) return std::nullopt;
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>(bits >> held & 0xFF);
    }
  }
  clean = held < 6 && (bits & ((1u << held) - 1)) == 0;
  return out;
}

std::string deflated(std::string_view text) {
  z_stream z{};
  // Raw deflate (negative window bits), as small as zlib makes it.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

enum class inflated { whole, cut, broken, too_long };

// Inflates raw deflate data that must end exactly where the bytes do, into
// at most a script's size.
inflated inflate_all(std::string_view bytes, std::string& text) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return inflated::broken;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char chunk[16384];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    result = inflate(&z, Z_NO_FLUSH);
    text.append(chunk, sizeof chunk - z.avail_out);
    if (text.size() > script_size_limit) {
      inflateEnd(&z);
      return inflated::too_long;
    }
  }
  bool left = z.avail_in > 0;
  inflateEnd(&z);
  if (result == Z_STREAM_END) return left ? inflated::broken : inflated::whole;
  // Z_BUF_ERROR: the data stopped before the stream's end.
  return result == Z_BUF_ERROR ? inflated::cut : inflated::broken;
}

} // namespace

std::string link_text(const key_script& script) {
  std::string text = "seed " + std::to_string(script.seed) + "\n";
  // Each key's frame as the frames since the key before: fewer digits, and
  // the same few again and again, for deflate to find.
  long before = 0;
  for (const auto& key : script.keys) {
    text += "at +" + std::to_string(key.frame - before) + " key " + key_name(key.code) + "\n";
    before = key.frame;
  }
  if (script.end) text += "end " + std::to_string(*script.end) + "\n";
  return text + check_line(text);
}

std::string game_link(const key_script& script, std::string_view site) {
  return std::string(site) + std::string(link_mark) + base64url(deflated(link_text(script)));
}

std::optional<key_script> link_script(std::string_view link, std::string& error) {
  auto mark = link.find(link_mark);
  if (mark == std::string_view::npos) {
    error = "has no " + std::string(link_mark) + ": it is not a game's link";
    return std::nullopt;
  }
  auto data = link.substr(mark + link_mark.size());
  if (data.empty()) {
    error = "is cut short: it has no keys";
    return std::nullopt;
  }
  bool clean = false;
  auto bytes = bytes_of(data, clean);
  std::string text;
  auto got = bytes ? inflate_all(*bytes, text) : inflated::broken;
  // A whole stream with bits after it was altered at its end.
  if (got == inflated::whole && !clean) got = inflated::broken;
  switch (got) {
  case inflated::whole:
    break;
  case inflated::cut:
    error = "is cut short: its keys stop before their end";
    return std::nullopt;
  case inflated::too_long:
    error =
        "holds more than a key script may (" + std::to_string(script_size_limit >> 20) + " MiB)";
    return std::nullopt;
  case inflated::broken:
    error = "was altered or is not a game's link: its keys cannot be read";
    return std::nullopt;
  }
  // The check line ends the text and matches what comes before it.
  auto last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  std::size_t start = last == std::string::npos ? 0 : last + 1;
  std::string_view line = std::string_view(text).substr(start);
  if (!line.starts_with(check_word) || !text.ends_with('\n')) {
    error = "was altered or is not a game's link: its keys have no check";
    return std::nullopt;
  }
  if (line != check_line(std::string_view(text).substr(0, start))) {
    error = "was altered: its keys do not match their check";
    return std::nullopt;
  }
  auto script = parse_script(text, "the link's script", error);
  if (!script) error = "is not a game's link: " + error;
  return script;
}

std::optional<std::string> site_fault(std::string_view site) {
  if (!site.starts_with("http://") && !site.starts_with("https://") && !site.starts_with("file://"))
    return "is not an http, https or file address";
  if (site.find('#') != std::string_view::npos) return "has a fragment (#)";
  for (char c : site) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127)
      return "has a space or a character that an address may not have";
  }
  return std::nullopt;
}

} // namespace platform
