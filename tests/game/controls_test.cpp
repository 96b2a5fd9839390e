#include "game/controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/plotter.h"
#include "draw/sprites.h"
#include "game/loop.h"
#include "platform/pc/graphics.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/stop.h"
#include "platform/pc/video.h"
#include "tests/game/at_start.h"

namespace {

// BIOS key codes: scan code high, character low.
constexpr std::uint16_t left = 0x4B00, right = 0x4D00, f1 = 0x3B00, esc = 0x011B;

struct Controls : at_start {};

// The ship's band at the bottom of the screen, pixel by pixel.
std::vector<int> band() {
  std::vector<int> v;
  for (int y = 176; y < 200; ++y)
    for (int x = 0; x < 320; ++x) v.push_back(platform::pixel(x, y));
  return v;
}

// The velocities and switches that the key phase may change.
struct effect {
  std::int16_t deltax, dcx, dcy, sheilds, photon;
  bool operator==(const effect&) const = default;
};
effect of(const game& g) {
  return {g.deltax, g.dcx, g.dcy, g.sheilds, g.photon};
}

std::ostream& operator<<(std::ostream& out, const effect& e) {
  return out << "{deltax " << e.deltax << ", dcx " << e.dcx << ", dcy " << e.dcy << ", sheilds "
             << e.sheilds << ", photon " << e.photon << "}";
}

TEST_F(Controls, EachKeyActsByItsCharacterByteFirstAndItsScanCodeOnlyWithout) {
  struct row {
    const char* what;
    std::uint16_t code;
    effect want;
  };
  // clang-format off
  const row rows[] = {
    //  key                          code     deltax dcx dcy sheilds photon
    {"Left arrow",                  left,   {-1,  0,  0,  0, 0}},
    {"Right arrow",                 right,  { 1,  0,  0,  0, 0}},
    // K and M carry the arrows' scan codes as their characters: crosshair keys.
    {"K (character 75)",            0x254B, { 0,  1,  0,  0, 0}},
    {"M (character 77)",            0x324D, { 0,  0,  1,  0, 0}},
    {"k",                           0x256B, { 0,  1,  0,  0, 0}},
    {"m",                           0x326D, { 0,  0,  1,  0, 0}},
    {"j",                           0x246A, { 0, -1,  0,  0, 0}},
    {"J",                           0x244A, { 0, -1,  0,  0, 0}},
    {"i",                           0x1769, { 0,  0, -1,  0, 0}},
    {"I",                           0x1749, { 0,  0, -1,  0, 0}},
    {"s",                           0x1F73, { 0,  0,  0,  9, 0}},
    {"S",                           0x1F53, { 0,  0,  0,  9, 0}},
    {"Space",                       0x3920, { 0,  0,  0,  0, 1}},
    // No character: only the scan code counts, and it is none of the table's.
    {"Alt-D (scan 32, like Space)", 0x2000, { 0,  0,  0,  0, 0}},
    {"Alt-F3 (scan 106, like j)",   0x6A00, { 0,  0,  0,  0, 0}},
    {"Ctrl-Left (scan 115, like s)",0x7300, { 0,  0,  0,  0, 0}},
    // A character whose byte equals a table scan code is no arrow.
    {"H (character 72, like Up)",   0x2348, { 0,  0,  0,  0, 0}},
    // The keypad's digits carry the arrows' scan codes, with a character.
    {"keypad 4",                    0x4B34, { 0,  0,  0,  0, 0}},
    {"keypad 6",                    0x4D36, { 0,  0,  0,  0, 0}},
    {"keypad 8",                    0x4838, { 0,  0,  0,  0, 0}},
    {"Down arrow",                  0x5000, { 0,  0,  0,  0, 0}},
    {"x",                           0x2D78, { 0,  0,  0,  0, 0}},
    {"Esc",                         esc,    { 0,  0,  0,  0, 0}},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    press(r.code);
    EXPECT_EQ(of(g), r.want);
    EXPECT_EQ(g.key.i, r.code) << "every key taken replaces key";
    EXPECT_EQ(g.h, 0);
    EXPECT_FALSE(platform::key_waiting());
  }
}

TEST_F(Controls, TakesOneKeyPerFrameAndNothingWithoutAKey) {
  platform::key_push(0x256B); // k
  platform::key_push(0x256B);
  keyphase(g);
  EXPECT_EQ(g.dcx, 1);
  EXPECT_TRUE(platform::key_waiting());
  keyphase(g);
  EXPECT_EQ(g.dcx, 2);
  // No key: nothing is repeated and key keeps the last one.
  keyphase(g);
  EXPECT_EQ(g.dcx, 2);
  EXPECT_EQ(g.key.i, 0x256B);
}

TEST_F(Controls, ShipStopsOnAPressAgainstItsMotionAndNeverGoesFaster) {
  shipstep(g);
  ASSERT_EQ(platform::pixel(160, 187), 3); // the nose's top, drawn at (160, 191)
  press(right);
  EXPECT_EQ(g.deltax, 1);
  EXPECT_EQ(platform::pixel(160, 187), 0) << "a start erases the ship";
  shipstep(g);
  press(right);
  EXPECT_EQ(g.deltax, 1);
  shipstep(g);
  EXPECT_EQ(g.x, 162);
  press(left);
  EXPECT_EQ(g.deltax, 0);
  EXPECT_EQ(platform::pixel(162, 187), 3) << "a stop draws nothing";
  shipstep(g);
  EXPECT_EQ(g.x, 162);
  press(left);
  EXPECT_EQ(g.deltax, -1);
  shipstep(g);
  EXPECT_EQ(g.x, 161);
  press(right);
  EXPECT_EQ(g.deltax, 0);
}

TEST_F(Controls, ShipMovesOnePixelAFrameLeavingNothingBehind) {
  for (std::uint16_t key : {left, right}) {
    SCOPED_TRACE(key);
    SetUp();
    shipstep(g);
    press(key);
    shipstep(g);
    shipstep(g);
    std::int16_t x = key == left ? 158 : 162;
    EXPECT_EQ(g.x, x);
    auto got = band();
    platform::video_reset();
    enterprise(x, 191, 1, 2, 3);
    EXPECT_EQ(got, band());
  }
}

TEST_F(Controls, ShipStopsAtItsLimitsDrawnAgainThere) {
  struct row {
    std::int16_t x;
    std::uint16_t key;
  };
  for (row r : {row{10, left}, row{310, right}}) {
    SCOPED_TRACE(r.x);
    SetUp();
    g.x = r.x;
    shipstep(g);
    press(r.key);
    EXPECT_EQ(platform::pixel(r.x, 187), 0) << "the key erases the ship";
    shipstep(g);
    EXPECT_EQ(g.x, r.x);
    EXPECT_EQ(g.deltax, 0);
    EXPECT_EQ(platform::pixel(r.x, 187), 3) << "drawn again at the limit";
    EXPECT_EQ(platform::pixel(r.x, 189), 1) << "its C pixel";
  }
}

TEST_F(Controls, ShieldIsDrawnByTheShipStepAndDroppedByTheKey) {
  press(0x1F73); // s
  EXPECT_EQ(platform::pixel(160, 185), 0) << "nothing is drawn by the key";
  shipstep(g);
  EXPECT_EQ(platform::pixel(160, 185), 1); // top row of the outline
  EXPECT_EQ(platform::pixel(152, 192), 1); // its left side
  press(0x1F53);                           // S
  EXPECT_EQ(g.sheilds, 0);
  EXPECT_EQ(platform::pixel(160, 185), 0);
  EXPECT_EQ(platform::pixel(152, 192), 0);
  shipstep(g);
  EXPECT_EQ(platform::pixel(152, 192), 0);
}

TEST_F(Controls, RaisedShieldMovesWithTheShip) {
  g.sheilds = 9;
  shipstep(g);
  press(right);
  shipstep(g);
  EXPECT_EQ(platform::pixel(152, 192), 0) << "erased at the old place";
  EXPECT_EQ(platform::pixel(153, 192), 1);
  EXPECT_EQ(platform::pixel(169, 192), 1);
  // At the limit the shield is erased and drawn again in place.
  g.x = 10;
  g.deltax = -1;
  shipstep(g);
  EXPECT_EQ(g.x, 10);
  EXPECT_EQ(platform::pixel(2, 192), 1);
  EXPECT_EQ(platform::pixel(10, 185), 1);
}

TEST_F(Controls, CrosshairSpeedsUpOnEachPressAndAnyPressAgainstItStopsBoth) {
  press(0x256B); // k
  press(0x256B);
  press(0x256B);
  EXPECT_EQ(g.dcx, 3);
  press(0x1769); // i: slantwise
  EXPECT_EQ(g.dcx, 3);
  EXPECT_EQ(g.dcy, -1);
  press(0x246A); // j against the motion
  EXPECT_EQ(g.dcx, 0);
  EXPECT_EQ(g.dcy, 0);
  struct row {
    std::uint16_t key;
    std::int16_t dcx, dcy;
  };
  // Along each axis the press against the motion: j, k, m, i.
  for (row r : {row{0x246A, 1, -4}, row{0x256B, -1, 4}, row{0x326D, 4, -1}, row{0x1769, -4, 1}}) {
    g.dcx = r.dcx;
    g.dcy = r.dcy;
    press(r.key);
    EXPECT_EQ(g.dcx, 0) << r.key;
    EXPECT_EQ(g.dcy, 0) << r.key;
  }
}

TEST_F(Controls, CrosshairIsErasedByItsKeyAndByItsStepAndDrawnEveryFrame) {
  crosshairstep(g);
  ASSERT_EQ(platform::pixel(158, 50), 3);
  ASSERT_EQ(platform::pixel(160, 48), 3);
  EXPECT_EQ(platform::pixel(160, 50), 0) << "the centre is not part of it";
  // Against the left edge a press erases it, the limit keeps it in place and
  // the step draws it again.
  g.cx = 2;
  crosshairstep(g);
  press(0x246A); // j
  EXPECT_EQ(platform::pixel(4, 50), 0);
  crosshairstep(g);
  EXPECT_EQ(g.cx, 2);
  EXPECT_EQ(g.dcx, 0);
  EXPECT_EQ(platform::pixel(4, 50), 3);
  // Moving, it leaves nothing behind.
  g.dcy = 1;
  crosshairstep(g);
  EXPECT_EQ(platform::pixel(2, 48), 0);
  EXPECT_EQ(platform::pixel(2, 49), 3);
  EXPECT_EQ(platform::pixel(0, 51), 3);
}

TEST_F(Controls, CrosshairLimitsClampAndStopBothAxes) {
  struct row {
    std::int16_t cx, cy, dcx, dcy, want_cx, want_cy, want_dcx, want_dcy;
  };
  // clang-format off
  const row rows[] = {
    //  cx   cy  dcx  dcy    cx   cy  dcx dcy
    {316,  50,   3,   1,   317,  51,   0,  0},
    {  3, 100,  -4,   1,     2, 101,   0,  0},
    {100,   3,   2,  -5,   102,   2,   0,  0},
    {100, 185,  -3,   3,    97, 186,   0,  0},
    {  4,   4,  -9,  -9,     2,   2,   0,  0},  // a corner
    // Onto a limit exactly: it goes on moving.
    {316,  50,   1,   2,   317,  52,   1,  2},
    {  4, 100,  -2,   1,     2, 101,  -2,  1},
    {100,   4,   1,  -2,   101,   2,   1, -2},
    {100, 184,  -1,   2,    99, 186,  -1,  2},
    {317, 186,   0,   0,   317, 186,   0,  0},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "from (" << r.cx << ", " << r.cy << ") by (" << r.dcx << ", " << r.dcy << ")");
    g.cx = r.cx;
    g.cy = r.cy;
    g.dcx = r.dcx;
    g.dcy = r.dcy;
    crosshairstep(g);
    EXPECT_EQ(g.cx, r.want_cx);
    EXPECT_EQ(g.cy, r.want_cy);
    EXPECT_EQ(g.dcx, r.want_dcx);
    EXPECT_EQ(g.dcy, r.want_dcy);
  }
}

// The hint window needs its two buffers, as main takes them.
struct HintWindow : Controls {
  std::vector<std::uint8_t> blank, under;
  void SetUp() override {
    Controls::SetUp();
    blank.resize(imagesize(70, 45, 280, 115));
    under.resize(blank.size());
    getimage(70, 45, 280, 115, blank.data());
    g.hintpic = blank.data();
    g.hintpic2 = under.data();
  }
};

TEST_F(HintWindow, F1ShowsTheNextPageEatsItsKeyAndPutsThePictureBack) {
  // Something under the window, on its edges and just outside it.
  for (int x = 69; x <= 281; ++x)
    for (int y : {44, 45, 80, 115, 116}) mp(x, y, 1 + (x + y) % 3);
  std::vector<int> before;
  for (int y = 44; y <= 116; ++y)
    for (int x = 69; x <= 281; ++x) before.push_back(platform::pixel(x, y));

  for (std::int16_t page : {1, 2, 3, 0, 1}) {
    platform::key_push(f1);
    platform::key_push(esc); // closes the page, and is lost to the game
    keyphase(g);
    EXPECT_EQ(g.h, page);
    EXPECT_EQ(g.key.i, f1);
    EXPECT_FALSE(platform::key_waiting());
  }
  std::vector<int> after;
  for (int y = 44; y <= 116; ++y)
    for (int x = 69; x <= 281; ++x) after.push_back(platform::pixel(x, y));
  EXPECT_EQ(after, before);
}

TEST_F(HintWindow, HintPageWaitsForItsKey) {
  platform::key_push(f1);
  EXPECT_THROW(keyphase(g), platform::run_stopped);
}

} // namespace
