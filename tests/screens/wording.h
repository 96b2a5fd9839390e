// The plain wording of every text of the game, for the tests: the game itself
// holds only the scrambled bytes.
#pragma once

#include <vector>

#include "screens/texts.h"

namespace wording {

template <class screen>
std::vector<texts::line> of() {
  static constexpr auto table = screen::lines();
  return {table.begin(), table.end()};
}

// A table of lines with the stored form the program keeps for each.
struct stored_line {
  texts::line plain;
  const texts::text* kept;
};

template <class screen>
void add(std::vector<stored_line>& all) {
  static constexpr auto table = screen::lines();
  for (std::size_t i = 0; i < table.size(); ++i)
    all.push_back({table[i], &texts::stored<screen>[i]});
}

// All 65 texts.
inline std::vector<stored_line> all() {
  std::vector<stored_line> v;
  add<texts::defeat>(v);
  add<texts::title>(v);
  add<texts::speed>(v);
  add<texts::hint0>(v);
  add<texts::hint1>(v);
  add<texts::hint2>(v);
  add<texts::hint3>(v);
  add<texts::hintend>(v);
  add<texts::closing>(v);
  return v;
}

} // namespace wording
