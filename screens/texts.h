// The game's texts, each at its fixed place on the screen.
//
// Every text is written below in plain words, where it can be read and
// changed, but the program keeps it only in scrambled form: the scrambling is
// done by the compiler (everything here that touches the plain words is
// consteval), and `clug` turns a text back into plain words in a local buffer
// at the moment it draws it.
//
// A text of n characters P[0] .. P[n-1] is stored as the n bytes
//   S[k] = (P[n-1-k] + base + k) mod 256,   k = 0 .. n-1,
// and a zero byte. `clug` undoes this: it subtracts base + k from byte k and
// reverses the text.
//
// Changing a text: edit its words, keep it exactly as long as its place says
// (the column "n"; pad with spaces if need be) and keep to the printable
// characters 32 to 126. The compiler refuses a text that breaks these rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace texts {

// The scrambling offset. With 51 the largest stored byte of a printable
// character (126) at the last place of the longest text that fits clug's
// buffer (k = 78) is 126 + 51 + 78 = 255, and the smallest is a space
// (32 + 51 = 83): no stored byte of a printable text can come out as 0, which
// would cut the text short when clug copies it.
inline constexpr unsigned char base = 51;

// clug's working buffer: a text with its terminator must fit in it.
inline constexpr std::size_t buffer = 80;

// A text as it is written here: the top-left corner of its first character,
// the colour it is drawn in, the number of characters its place has room
// for, and its words.
struct line {
  std::int16_t x, y, color, length;
  const char* plain;
};

// A text as the program keeps it: its place, its colour and its stored bytes.
struct text {
  std::int16_t x, y, color;
  std::array<char, buffer> stored;
};

consteval std::size_t length_of(const char* plain) {
  std::size_t n = 0;
  while (plain[n] != '\0') ++n;
  return n;
}

// Byte k of the stored form of a plain text of n characters.
consteval char stored_byte(const char* plain, std::size_t n, std::size_t k) {
  auto c = static_cast<unsigned char>(plain[n - 1 - k]);
  return static_cast<char>(static_cast<unsigned char>(c + base + k));
}

// The stored bytes of a plain text, by the rule above. A text too long for
// the buffer is cut at its end (the check below refuses it anyway).
consteval std::array<char, buffer> scramble(const char* plain) {
  std::array<char, buffer> s{};
  std::size_t n = length_of(plain);
  if (n > buffer - 1) n = buffer - 1;
  for (std::size_t k = 0; k < n; ++k) s[k] = stored_byte(plain, n, k);
  return s;
}

// The checks: each gives the number (counted from 1) of the first line of a
// table that fails it, 0 when all pass.
template <std::size_t lines>
consteval int wrong_length(const std::array<line, lines>& table) {
  for (std::size_t i = 0; i < lines; ++i)
    if (table[i].length < 1 || length_of(table[i].plain) != std::size_t(table[i].length))
      return int(i) + 1;
  return 0;
}

template <std::size_t lines>
consteval int too_long(const std::array<line, lines>& table) {
  for (std::size_t i = 0; i < lines; ++i)
    if (length_of(table[i].plain) + 1 > buffer) return int(i) + 1;
  return 0;
}

template <std::size_t lines>
consteval int unprintable(const std::array<line, lines>& table) {
  for (std::size_t i = 0; i < lines; ++i)
    for (const char* c = table[i].plain; *c != '\0'; ++c)
      if (*c < 32 || *c > 126) return int(i) + 1;
  return 0;
}

template <std::size_t lines>
consteval int zero_byte(const std::array<line, lines>& table) {
  for (std::size_t i = 0; i < lines; ++i)
    for (std::size_t k = 0; k < length_of(table[i].plain); ++k)
      if (stored_byte(table[i].plain, length_of(table[i].plain), k) == 0) return int(i) + 1;
  return 0;
}

// A screen's lines as the program keeps them. A failed check names the
// offending line in the compiler's note ("the comparison reduces to (n == 0)").
template <class screen>
consteval auto store() {
  constexpr auto table = screen::lines();
  static_assert(wrong_length(table) == 0, "a text is not as long as its place");
  static_assert(too_long(table) == 0, "a text does not fit clug's buffer");
  static_assert(unprintable(table) == 0, "a text has a character outside 32 to 126");
  static_assert(zero_byte(table) == 0, "a text scrambles to a zero byte");
  std::array<text, table.size()> out{};
  for (std::size_t i = 0; i < table.size(); ++i)
    out[i] = {table[i].x, table[i].y, table[i].color, scramble(table[i].plain)};
  return out;
}

template <class screen>
inline constexpr auto stored = store<screen>();

// clang-format off

// The defeat message, over the last picture of the game; the game loop sets
// its colour.
struct defeat {
  static consteval auto lines() {
    return std::to_array<line>({
    //   x    y  colour  n   text
      {135,  75,  2,    13, "Your ship was"},
      {135,  85,  2,    11, "lost in the"},
      {135,  95,  2,     9, "Gridfall!"},
    });
  }
};

// The title screen. The ship stands at (290, 100) right of lines 9 and 10.
// Lines 11 and 13 are one character each, above and below the start of line
// 12: with line 12's "--" they make a small star.
struct title {
  static consteval auto lines() {
    return std::to_array<line>({
    //   x    y  colour  n   text
      { 55,   0,  2,    22, "* * *  GRIDFALL  * * *"},
      { 47,  20,  2,    29, "A game of stars and one cube."},
      { 25,  35,  1,    31, "Far out beyond the last beacon,"},
      { 10,  45,  1,    37, "your lone scout ship drifts among the"},
      { 10,  55,  1,    34, "stars. Then out of the night comes"},
      { 10,  65,  1,    32, "the Cube: a great grid of light,"},
      { 10,  75,  1,    34, "as wide as a moon, which falls and"},
      { 10,  85,  1,    29, "hunts you down, inch by inch."},
      {100, 100,  3,     9, "YOUR TASK"},
      { 10, 110,  3,    36, "Nothing you carry can harm the Cube."},
      { 37, 119,  3,     1, "|"},
      { 25, 124,  3,    35, " --  Keep out from under it, pilot!"},
      { 37, 129,  3,     1, "|"},
      { 10, 138,  3,    27, "F1 during play shows hints."},
      { 10, 148,  3,    35, "Arrows Left and Right fly the ship,"},
      { 10, 158,  3,    36, "j k m i aim, Up and Space shoot, and"},
      { 10, 168,  3,    20, "s raises the shield."},
      { 10, 178,  3,    19, "Esc quits the game."},
      { 55, 192,  1,    22, "Press any key to start"},
    });
  }
};

// The speed screen, drawn round the cube's picture at (250, 30) and the ship
// at (270, 180); every line ends left of column 250.
struct speed {
  static consteval auto lines() {
    return std::to_array<line>({
    //   x    y  colour  n   text
      { 30,   0,  2,    25, "Choose your speed: 0 to 9"},
      { 30,  10,  2,    27, "Pick 2 to play as intended."},
      { 10,  30,  2,    25, "0 and 1 are hardest, with"},
      { 10,  40,  2,    21, "few stars, early cube"},
      { 10,  60,  2,    15, "Pause per frame"},
      { 10,  70,  2,    21, "0, 1 and 2 = no pause"},
      { 10,  80,  2,    20, "3 = 10 ms  4 = 30 ms"},
      { 10,  90,  2,    20, "5 = 35 ms  6 = 40 ms"},
      { 10, 100,  2,    20, "7 = 50 ms  8 = 70 ms"},
      { 10, 110,  2,    20, "9 = 90 ms  (slowest)"},
      { 10, 120,  2,    11, "2 = default"},
      { 10, 130,  2,    20, "Or any function key."},
    });
  }
};

// The four hint pages, inside the hint window (70, 45)-(280, 115), and the
// line under every page.
struct hint0 {
  static consteval auto lines() {
    return std::to_array<line>({
    //   x    y  colour  n   text
      { 75,  50,  2,    24, "Left or Right arrow sets"},
      { 75,  60,  2,    22, "your ship gliding. The"},
      { 75,  70,  2,    24, "opposite arrow stops it."},
    });
  }
};

struct hint1 {
  static consteval auto lines() {
    return std::to_array<line>({
      { 75,  50,  2,    12, "j k m i move"},
      { 75,  60,  2,    15, "your crosshair."},
      { 75,  70,  2,    20, "Each tap adds speed."},
    });
  }
};

struct hint2 {
  static consteval auto lines() {
    return std::to_array<line>({
      { 75,  50,  2,    21, "Up arrow fires a beam"},
      { 75,  60,  2,    23, "through your crosshair."},
      { 75,  70,  2,    19, "Space fires up to 3"},
      { 75,  80,  2,    24, "torpedoes, s the shield."},
    });
  }
};

struct hint3 {
  static consteval auto lines() {
    return std::to_array<line>({
      { 75,  50,  2,    21, "F1 for the next hint,"},
      { 75,  60,  2,    12, "Esc to quit."},
    });
  }
};

struct hintend {
  static consteval auto lines() {
    return std::to_array<line>({
      { 75, 100,  1,    25, "Press any key to go back."},
    });
  }
};

// The closing screen, with the ship at (290, 100) as on the title screen.
// Line 9 ends in spaces, so that the star at (300, 90) does not sit
// right under a letter.
struct closing {
  static consteval auto lines() {
    return std::to_array<line>({
    //   x    y  colour  n   text
      { 30,   0,  3,    33, "Thanks a lot for playing Gridfall"},
      { 10,  10,  3,    37, "Your scout ship made it home tonight,"},
      { 10,  20,  3,    30, "but the Cube is still falling,"},
      { 10,  30,  3,    22, "somewhere in the dark."},
      { 30,  40,  1,    30, "A tip for the flights to come:"},
      { 10,  50,  1,    37, "the Cube only ever creeps, while your"},
      { 10,  60,  1,    32, "ship can fly rings around it. So"},
      { 10,  70,  1,    36, "keep on moving, never rest under it,"},
      { 10,  80,  1,    38, "and it will never come down on you!   "},
      { 85,  95,  2,    15, "So long, pilot!"},
      { 10, 110,  3,    33, "Keep your engines warm, your beam"},
      { 10, 120,  3,    35, "charged and both eyes on the stars."},
      { 10, 140,  2,    34, "May your skies be clear and bright"},
      { 30, 150,  2,    32, "on every single flight you make."},
      { 10, 160,  2,     7, "Cheers,"},
      {100, 164,  3,    24, "from all of us who built"},
      {108, 174,  3,    20, "this game. Farewell!"},
      { 55, 190,  1,    21, "Press any key to exit"},
    });
  }
};

// clang-format on

} // namespace texts
