// A game's link: the address of a site that plays the game, with a key
// script in its fragment, so that opening the link replays the game and no
// server ever sees the keys:
//
//   SITE#keys=DATA
//
// DATA is the script's text (link_text below: its seed, each key at the
// frames since the key before, "at +N key K", its end, no comments, then a
// line "# crc32 XXXXXXXX" with the CRC-32 of the text before it, in
// lower-case hex), raw-deflated (RFC 1951, no zlib or gzip wrapping) and
// written in base64url (RFC 4648's URL alphabet, A-Z a-z 0-9 - _, without
// padding). The check line is a comment, so the text is a key script as it
// stands; it tells a link that was altered from one that was made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/run/script.h"

namespace platform {

// Where a link says its data begins.
inline constexpr std::string_view link_mark = "#keys=";

// The address `./play --web` serves the game at: the site of a link unless
// one is named.
inline constexpr std::string_view default_site = "http://127.0.0.1:8000/";

// The script as a link carries it, check line and all.
std::string link_text(const key_script& script);

// The link of a script on `site`.
std::string game_link(const key_script& script, std::string_view site);

// Whether a word names a link rather than a file: it has the mark.
inline bool is_link(std::string_view word) {
  return word.find(link_mark) != std::string_view::npos;
}

// The script that a link carries; nothing, with `error` saying in a few words
// what is wrong with it (cut short, altered, not a game's), otherwise.
std::optional<key_script> link_script(std::string_view link, std::string& error);

// A site that a link may name: an http or https address, or a file: one,
// without a fragment; nothing when it is one, else what is wrong with it.
std::optional<std::string> site_fault(std::string_view site);

} // namespace platform
