// The web build leaves links to the page, which reads and makes them itself
// (the browser deflates and inflates); its run neither prints nor reads one.
#include "platform/run/link.h"

namespace platform {

namespace {

constexpr const char* no_links = "cannot be read in this build: the page reads links";

} // namespace

std::string link_text(const key_script&) {
  return {};
}

std::string game_link(const key_script&, std::string_view site) {
  return std::string(site);
}

std::optional<key_script> link_script(std::string_view, std::string& error) {
  error = no_links;
  return std::nullopt;
}

std::optional<std::string> site_fault(std::string_view) {
  return no_links;
}

} // namespace platform
