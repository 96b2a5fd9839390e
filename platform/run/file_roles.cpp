/*
 * Finds names that lead to one file by comparing the strings of file_identity(). files_apart()
 * pairs each role's option text, kept for the message, with its bare name, and stops at the first
 * identity met twice. A name without an identity clashes with none.
 */
#include "platform/run/file_roles.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/run/file_identity.h"
#include "platform/run/link.h"
#include "platform/run/quote.h"

namespace platform {

bool same_file(const std::string& a, const std::string& b) {
  auto identity_a = file_identity(a);
  // Two empty identities would compare equal, so the first must hold a value.
  return identity_a && identity_a == file_identity(b);
}

bool files_apart(const options& opts, std::string& error) {
  std::vector<std::pair<std::string, std::string>> roles;
  // A link is no file.
  if (opts.replay && !is_link(*opts.replay))
    roles.push_back({"--replay " + quoted_file(*opts.replay), *opts.replay});
  if (opts.video) roles.push_back({"--video " + quoted_file(*opts.video), *opts.video});
  if (opts.trace) roles.push_back({"--trace " + quoted_file(*opts.trace), *opts.trace});
  if (opts.record) roles.push_back({"--record " + quoted_file(*opts.record), *opts.record});
  for (const auto& shot : opts.shots) {
    std::string when = (shot.at_wait ? "wait:" : "frame:") + std::to_string(shot.number);
    roles.push_back({"--shot " + when + "=" + quoted_file(shot.file), shot.file});
  }
  // Each name's identity is asked once, and looked up among those before it.
  std::unordered_map<std::string, std::size_t> first_role;
  for (std::size_t i = 0; i < roles.size(); ++i) {
    auto id = file_identity(roles[i].second);
    if (!id) continue;
    // A known identity keeps its earlier index: for "--video a --trace a", i is 1 and `seen` holds
    // 0, so the message names --video first.
    auto [seen, fresh] = first_role.try_emplace(*id, i);
    if (fresh) continue;
    error = roles[seen->second].first + " and " + roles[i].first + " name the same file";
    return false;
  }
  return true;
}

} // namespace platform
