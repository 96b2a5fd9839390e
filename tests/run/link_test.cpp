// A game's link: it carries its script whole, and one that is cut short,
// altered or not a game's is refused with what is wrong with it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/run/link.h"

using namespace platform;

namespace {

// A minute of play (3,000 frames) with keys at a busy player's rate, about
// three a second, among the keys of play.
key_script a_minute(unsigned seed) {
  std::mt19937 random(seed);
  const char* const keys[] = {"left", "right", "up", "up", "up", "space", "j", "k", "m", "i", "s"};
  key_script script{static_cast<unsigned>(random() % 65536), {}, 3000};
  script.keys.push_back({0, *key_code("space")});
  script.keys.push_back({0, *key_code("2")});
  std::exponential_distribution<double> gap(3.0 / 50);
  for (double frame = 1 + gap(random); frame < 3000; frame += gap(random))
    script.keys.push_back({static_cast<long>(frame), *key_code(keys[random() % std::size(keys)])});
  return script;
}

std::string data_of(const std::string& link) {
  return link.substr(link.find(link_mark) + link_mark.size());
}

} // namespace

TEST(Link, CarriesItsScriptWhole) {
  key_script script{
      65535, {{0, 0x3920}, {0, 0x0332}, {7, 0x4B00}, {7, 0x244A}, {900, 0x0000}}, 1234};
  for (auto site : {default_site, std::string_view("https://example.org/games/gridfall/")}) {
    auto link = game_link(script, site);
    ASSERT_TRUE(link.starts_with(std::string(site) + "#keys=")) << link;
    EXPECT_EQ(data_of(link).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789-_"),
              std::string::npos)
        << link;
    EXPECT_TRUE(is_link(link));
    std::string error;
    auto back = link_script(link, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, script.seed);
    EXPECT_EQ(back->end, script.end);
    ASSERT_EQ(back->keys.size(), script.keys.size());
    for (std::size_t i = 0; i < script.keys.size(); ++i) {
      EXPECT_EQ(back->keys[i].frame, script.keys[i].frame) << i;
      EXPECT_EQ(back->keys[i].code, script.keys[i].code) << i;
    }
  }
  // The text it carries is a key script as it stands, check line and all.
  std::string error;
  auto text = link_text(script);
  EXPECT_TRUE(text.starts_with("seed 65535\nat +0 key space\nat +0 key 2\nat +7 key left\n"))
      << text;
  auto read = parse_script(text, "t", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->keys.size(), script.keys.size());
  EXPECT_FALSE(is_link("games/best.keys"));
}

TEST(Link, AMinuteOfPlayTakesAtMostAThousandCharacters) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    auto script = a_minute(seed);
    ASSERT_GT(script.keys.size(), 150u);
    EXPECT_LE(game_link(script, default_site).size(), 1000u) << seed;
  }
}

TEST(Link, RefusesOneCutShortAlteredOrNotAGames) {
  auto link = game_link(a_minute(7), default_site);
  auto data = data_of(link);
  std::string site = link.substr(0, link.size() - data.size());
  std::string error;
  // Every cut: a few characters fewer make bytes that still end whole, but
  // never a stream that ends.
  for (std::size_t keep = 0; keep < data.size(); ++keep) {
    EXPECT_FALSE(link_script(site + data.substr(0, keep), error)) << keep;
    EXPECT_NE(error.find("cut short"), std::string::npos) << keep << ": " << error;
  }
  // Every character altered: refused, or (in the last two, where only the
  // bits after the stream's end in its last byte changed, which carry
  // nothing) the same game.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  auto text = link_text(a_minute(7));
  for (std::size_t at = 0; at < data.size(); ++at) {
    std::string altered = data;
    altered[at] = alphabet[(alphabet.find(altered[at]) + 1 + at % 63) % 64];
    auto read = link_script(site + altered, error);
    if (read) {
      EXPECT_EQ(link_text(*read), text) << at;
    }
    if (at + 2 < data.size()) {
      EXPECT_FALSE(read) << at;
    }
  }
  struct refused {
    std::string link, says;
  };
  const refused cases[] = {
      {"http://127.0.0.1:8000/", "not a game's link"},
      {"http://127.0.0.1:8000/#keys=", "cut short"},
      {site + data + "A", "altered"},
      {site + data + "=", "altered"},
      {site + "aGVsbG8gd29ybGQ", "altered or is not a game's link"}, // "hello world"
      // A text that deflates whole but has no check line, and one whose check
      // holds but that is no script.
      {site + "K05NTVEw5EosUTBQyE6tVEjkAgA", "no check"},
      {site + "y0jNyclXKMlILUrlUlZILko2NlIwtUwxNDG1SOUCAA", "not a game's link: the link's"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(link_script(c.link, error)) << c.link;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.link << ": " << error;
  }
}

TEST(Link, SitesAreAddressesWithoutAFragment) {
  EXPECT_FALSE(site_fault("http://127.0.0.1:8000/"));
  EXPECT_FALSE(site_fault("https://example.org/gridfall/"));
  EXPECT_FALSE(site_fault("file:///home/me/gridfall/index.html"));
  EXPECT_TRUE(site_fault("example.org"));
  EXPECT_TRUE(site_fault("https://example.org/#top"));
  EXPECT_TRUE(site_fault("https://example.org/a b"));
}
