// The manual page, made at build time from its source with the options put in
// from the program's own table, the one that --help is made from, so that the
// two never disagree.
//
//   gridfall_manual SOURCE PAGE
//
// The comment line of SOURCE that begins with `.\" OPTIONS:` becomes the
// list of options.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/hosts/hosts.h"
#include "platform/run/options.h"

namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, and no
// line that starts with a control character.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

constexpr std::string_view marker = ".\\\" OPTIONS:";

std::string option_list() {
  std::string list;
  platform::options run;
  auto table = platform::make_option_table(run, platform::host_kinds());
  for (const auto& row : table.rows) {
    if (row.name.empty()) continue; // a setting that no option sets
    list.append(".TP\n\\fB").append(roff(row.name)).append("\\fR");
    if (!row.form.empty()) list.append(" \\fI").append(roff(row.form)).append("\\fR");
    // The help text, with a capital and a full stop as a sentence in a page.
    std::string help = row.help;
    if (!help.empty() && help[0] >= 'a' && help[0] <= 'z')
      help[0] = static_cast<char>(help[0] - 32);
    list.append("\n").append(roff(help)).append(".\n");
  }
  return list;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gridfall_manual SOURCE PAGE\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "gridfall_manual: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream page;
  bool listed = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(marker)) {
      page << option_list();
      listed = true;
    } else {
      page << line << "\n";
    }
  }
  if (!listed) {
    std::fprintf(stderr, "gridfall_manual: %s has no line for the options\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2]);
  out << page.str();
  if (!out.flush()) {
    std::fprintf(stderr, "gridfall_manual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
