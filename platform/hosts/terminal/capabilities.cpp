#include "platform/hosts/terminal/capabilities.h"

#include <chafa.h>

namespace platform::term {

namespace {

// The value of `name` in the environment; empty when it is not set.
std::string value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const auto& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return "";
}

// The graphics protocol that chafa's terminal database knows the terminal
// by, if any.
std::optional<graphics> known_protocol(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  std::vector<std::string> copy = environment;
  for (auto& entry : copy) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
  std::optional<graphics> found;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    found = graphics::kitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
    found = graphics::sixel;
  chafa_term_info_unref(info);
  return found;
}

// The terminals known to draw the sextants themselves, whatever the font:
// kitty, foot, WezTerm, the VTE terminals (GNOME Terminal and others) and
// Konsole. Each is known by what it sets; a variable that a program started
// from it merely inherits (an xterm started from GNOME Terminal keeps
// VTE_VERSION) comes with another TERM, so the TERM each one sets is asked
// for too where it has a variable of its own.
bool draws_sextants(const std::vector<std::string>& environment, const std::string& term) {
  if (term == "xterm-kitty" || term.starts_with("foot") || term == "wezterm") return true;
  if (term != "xterm-256color") return false;
  return !value_of(environment, "KITTY_WINDOW_ID").empty() ||
         value_of(environment, "TERM_PROGRAM") == "WezTerm" ||
         !value_of(environment, "VTE_VERSION").empty() ||
         !value_of(environment, "KONSOLE_VERSION").empty();
}

// Whether a multiplexer (tmux, screen) stands between the program and the
// terminal.
bool multiplexed(const std::vector<std::string>& environment, const std::string& term) {
  return !value_of(environment, "TMUX").empty() || !value_of(environment, "STY").empty() ||
         term.starts_with("screen") || term.starts_with("tmux");
}

} // namespace

std::string kind_of_terminal(const std::vector<std::string>& environment) {
  std::string term = value_of(environment, "TERM");
  std::string kind;
  if (!value_of(environment, "TMUX").empty() || term.starts_with("tmux"))
    kind = "tmux";
  else if (!value_of(environment, "STY").empty() || term.starts_with("screen"))
    kind = "screen";
  else if (term.starts_with("linux"))
    kind = "linux";
  else if (term == "xterm-kitty" || !value_of(environment, "KITTY_WINDOW_ID").empty())
    kind = "kitty";
  else if (term.starts_with("foot"))
    kind = "foot";
  else if (!value_of(environment, "VTE_VERSION").empty() && term == "xterm-256color")
    kind = "vte";
  else if (!value_of(environment, "KONSOLE_VERSION").empty() && term == "xterm-256color")
    kind = "konsole";
  else if (!value_of(environment, "TERM_PROGRAM").empty())
    kind = value_of(environment, "TERM_PROGRAM");
  else
    kind = term;
  // A name that a settings line can hold as it is.
  std::string name;
  for (char c : kind) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '+';
    if (plain && name.size() < 32)
      name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name.empty() ? "unknown" : name;
}

std::optional<graphics> graphics_named(std::string_view name) {
  if (name == "kitty") return graphics::kitty;
  if (name == "sixel") return graphics::sixel;
  if (name == "symbols") return graphics::symbols;
  return std::nullopt;
}

std::optional<symbol_set> symbols_named(std::string_view name) {
  if (name == "sextants") return symbol_set::sextants;
  if (name == "quadrants") return symbol_set::quadrants;
  if (name == "halves") return symbol_set::halves;
  return std::nullopt;
}

capabilities terminal_capabilities(const std::vector<std::string>& environment,
                                   std::optional<graphics> mode, std::optional<symbol_set> symbols,
                                   bool pixels_known) {
  capabilities caps;
  std::string term = value_of(environment, "TERM");
  std::string colorterm = value_of(environment, "COLORTERM");
  caps.truecolor = colorterm == "truecolor" || colorterm == "24bit" || term.ends_with("-direct");
  // A multiplexer passes no graphics through, and what draws its symbols is
  // whatever terminal it is attached to now, not the one whose variables
  // its shells inherited.
  bool in_multiplexer = multiplexed(environment, term);
  if (symbols)
    caps.symbols = *symbols;
  else if (term.starts_with("linux"))
    caps.symbols = symbol_set::halves;
  else if (!in_multiplexer && draws_sextants(environment, term))
    caps.symbols = symbol_set::sextants;
  if (mode)
    caps.mode = *mode;
  else if (!in_multiplexer && pixels_known)
    caps.mode = known_protocol(environment).value_or(graphics::symbols);
  return caps;
}

} // namespace platform::term
