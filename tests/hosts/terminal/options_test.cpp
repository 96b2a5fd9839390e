// The terminal's options and the sets of symbols that it remembers, by kind
// of terminal, through the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/hosts/terminal/terminal.h"
#include "platform/run/settings.h"
#include "tests/support/harness.h"

namespace {

using platform::term::symbol_set;

TEST(TerminalOptions, TheSetsRememberedByKindOfTerminalAreReadAndWrittenBack) {
  std::string file = harness::temp_file("terminal.conf");
  for (const auto& [line, remembered, saved] :
       std::vector<std::tuple<std::string, std::map<std::string, symbol_set>, std::string>>{
           {"term-symbols = linux:quadrants  kitty:halves",
            {{"linux", symbol_set::quadrants}, {"kitty", symbol_set::halves}},
            "term-symbols = kitty:halves linux:quadrants\n"},
           // A set alone (as an older version remembered it for every
           // terminal) and pairs that name no set are passed over.
           {"term-symbols = sextants", {}, ""},
           {"term-symbols = vte:braille :halves xterm: foot:sextants",
            {{"foot", symbol_set::sextants}},
            "term-symbols = foot:sextants\n"}}) {
    std::ofstream(file) << line << "\n";
    platform::terminal_options chosen;
    std::vector<platform::option_row> rows;
    platform::terminal_rows(chosen, rows);
    std::vector<std::string> faults;
    platform::read_settings(file, rows, faults);
    EXPECT_TRUE(faults.empty()) << line;
    EXPECT_EQ(chosen.remembered, remembered) << line;
    EXPECT_FALSE(chosen.symbols_given) << line;
    std::string text = platform::settings_text(rows);
    auto at = text.find("\nterm-symbols");
    EXPECT_EQ(at == std::string::npos ? "" : text.substr(at + 1), saved) << line;
  }
}

} // namespace
