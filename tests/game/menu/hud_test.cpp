/*
 * Runs the HUD a frame at a time and checks both its state and the sprites and register packets it
 * leaves in the drawing buckets. Many tests set the player's values, let hud_init_from_player take
 * them over, step a frame and then find sprites by colour, size or place. Where order matters the
 * frame is written out: hud_frame_reset, the pick-ups, hud_update, which settles the bonus, and
 * hud_draw. The argument of the last two picks the HUD's use: 0 in play, 1 in the menu, 2 for a
 * card summary set beforehand.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/menu/hud_internal.h"
#include "game/player/character_switch.h"
#include "game/player/character_switch_detail.h"
#include "hud_world.h"

namespace hud_test {
namespace {

using Hud = HudWorld;

// The result is a set of bits: 1 for rising, 4 for falling, with 2 or 8 added when that move
// reaches the target. The step never passes the target: 90 towards 100 by 20 stops at 100 and
// gives 1 + 2 = 3, and 10 towards 0 by 32 gives 4 + 8 = 12.
TEST(HudStep, ReportsRisingReachingFallingAndEqual) {
  struct Case {
    int32_t shown, target, step;
    uint32_t result;
    int32_t after;
  } cases[] = {
      {0, 100, 20, 1, 20}, {90, 100, 20, 3, 100}, {100, 0, 32, 4, 68},
      {10, 0, 32, 12, 0},  {5, 5, 1, 0, 5},
  };
  for (const Case& c : cases) {
    int32_t shown = c.shown;
    EXPECT_EQ(hud_step_value(&shown, c.target, c.step), c.result) << c.shown << " " << c.target;
    EXPECT_EQ(shown, c.after);
  }
}

// The limit itself counts as low: 300 warns and 310 doesn't.
TEST_F(Hud, LowHitPointWarningAtThirtyPercentOrLess) {
  const struct {
    int32_t hp;
    bool warning;
  } cases[] = {{100, true}, {300, true}, {310, false}};
  for (const auto& c : cases) {
    game_player().hp = c.hp;
    hud_init_from_player(nullptr);
    frame();
    EXPECT_EQ(hud_state().low_hp, c.warning) << c.hp;
  }
}

// The shown value falls by 20 a frame from 1000 and meets 800 on the tenth. Ten hit points are one
// pixel, so the kept part is 80 wide at once, while the lost part is 18 wide on the first frame
// and 2 pixels narrower on each one after.
TEST_F(Hud, DamageShowsTheLostPartUntilTheBarMeetsTheTarget) {
  game_player().hp = 800;
  for (int32_t k = 1; k <= 10; ++k) {
    frame();
    EXPECT_EQ(hud_state().hp_shown, 1000 - 20 * k);
    const std::vector<const uint8_t*> kept = sprites_in_at(0x606060, 16 + 21);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(width(kept[0]), 80u);
    const std::vector<const uint8_t*> lost = sprites_in_at(0x909090, 16 + 21);
    if (k < 10) {
      ASSERT_EQ(lost.size(), 1u) << k;
      EXPECT_EQ(width(lost[0]), uint32_t(20 - 2 * k));
      // The lost part starts where the kept part ends: the HUD's origin at 16, the bar's offset of
      // 48 and the 80 pixels kept.
      EXPECT_EQ(screen_x(lost[0]), 16 + 48 + 80);
    } else {
      EXPECT_TRUE(lost.empty());
    }
  }
}

// The glyphs of a string in bucket 5 in the order they were drawn, from their texture columns.
std::string glyphs(const std::vector<const uint8_t*>& sprites) {
  std::string s;
  // A bucket lists its newest record first, so it is walked backwards to get the glyphs in drawing
  // order.
  for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
    // The low half of the word is the texture column in sixteenths of a texel. Digits are 11
    // columns apart, so column 33 is '3'; the four signs have columns of their own and are tested
    // first.
    const uint32_t u = (word(*it, 24) & 0xffff) / 16;
    s += u == 110 ? '+' : u == 121 ? '-' : u == 136 ? 'm' : u == 152 ? 'x' : char('0' + u / 11);
  }
  return s;
}

TEST_F(Hud, SeveralPointsPickUpsInOneFrameEarnTheBonus) {
  const struct {
    bool stage_b;
    int32_t pickups, bonus;
  } cases[] = {{false, 3, 15}, {false, 1, 0}, {true, 9, 0}, {true, 10, 10}};
  for (const auto& c : cases) {
    g_System.state_b = c.stage_b ? 1 : 0;
    block()->point_balance = 1000;
    hud_init_from_player(nullptr);
    new_frame();
    hud_frame_reset();
    for (int32_t i = 0; i < c.pickups; ++i) pickup_apply(2, 0);
    // Each pick-up pays its 5 points at once; the bonus comes only with hud_update. Three pick-ups
    // take 1000 to 1015, and the update then takes it to 1030.
    EXPECT_EQ(block()->point_balance, 1000u + 5 * c.pickups);
    hud_update(0);
    hud_draw(0);
    EXPECT_EQ(block()->point_balance, 1000u + 5 * c.pickups + c.bonus) << c.pickups;
    EXPECT_EQ(hud_state().popup_sign, c.bonus ? 1 : 0);
    EXPECT_EQ(hud_state().pickup_count, 0);
    // With a bonus the popup shows the bonus alone, with its sign. Without one it shows the plain
    // sum: nine pick-ups give "45".
    if (c.bonus == 15) {
      EXPECT_EQ(glyphs(sprites_in(0x6050c0)), "+15");
    } else if (!c.bonus) {
      EXPECT_EQ(glyphs(sprites_in(0x50b0c0)), std::to_string(5 * c.pickups));
    }
  }
}

// The bonus for the pick-ups of one frame, written out for both layouts; from 40 on it stays.
TEST_F(Hud, TheBonusFollowsThePickUpsOfOneFrame) {
  // Both tables are indexed by the number of pick-ups: the first bonus comes at 2 in the normal
  // layout and at 10 in the other.
  const uint32_t normal[41] = {0,   0,   10,  15,  20,  25,  30,  35,  40,  45,  50,  60,  70,  80,
                               90,  100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 220, 240,
                               260, 280, 300, 340, 380, 420, 460, 500, 600, 700, 800, 900, 1000};
  const uint32_t stage_b[41] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   10,
                                15,  20,  25,  30,  35,  40,  45,  50,  55,  60,  65,
                                70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170,
                                180, 190, 200, 250, 300, 350, 400, 500};
  for (bool b : {false, true}) {
    // Going on to 42 tries two counts past the last entry, which both earn what 40 does: 42
    // pick-ups in the normal layout give 5 * 42 + 1000 = 1210.
    for (uint32_t n = 1; n <= 42; ++n) {
      g_System.state_b = b ? 1 : 0;
      block()->point_balance = 0;
      hud_init_from_player(nullptr);
      new_frame();
      hud_frame_reset();
      for (uint32_t i = 0; i < n; ++i) pickup_apply(2, 0);
      hud_update(0);
      const uint32_t* bonus = b ? stage_b : normal;
      EXPECT_EQ(block()->point_balance, 5 * n + bonus[std::min(n, 40u)]) << b << " " << n;
    }
  }
}

// After its 30 frames in the large digits the points popup fades over 10 frames in step with its
// timer, starting from the HUD's own alpha.
TEST_F(Hud, ThePointsPopupFadesOutOverTenFrames) {
  new_frame();
  hud_frame_reset();
  pickup_apply(2, 0);
  hud_update(0);
  hud_draw(0);
  std::vector<uint32_t> alphas;
  for (int32_t f = 0; f < 60 && alphas.size() < 12; ++f) {
    frame();
    // State 3 is the fade. Frames before it are skipped, and the first frame after it ends the
    // loop, so only the fade's own alphas are collected.
    if (hud_state().popup_state != 3 && !alphas.empty()) break;
    if (hud_state().popup_state != 3) continue;
    const std::vector<const uint8_t*> digits = sprites_in(0x50b0c0);
    ASSERT_EQ(digits.size(), 1u);
    // Byte 11 is the top byte of the colour word at 8, which holds the alpha.
    alphas.push_back(digits[0][11]);
  }
  // The digits of the thousands don't fade with the popup, so their alpha gives the HUD's full
  // value to scale from.
  const std::vector<const uint8_t*> thousands = sprites_in(0x909090);
  ASSERT_FALSE(thousands.empty());
  const uint32_t full = thousands[0][11];
  ASSERT_EQ(full, 127u);
  std::vector<uint32_t> expected;
  // The division drops the fraction: from 127 the fade runs 127, 114, 101 and so on down to 12.
  for (uint32_t t = 10; t >= 1; --t) expected.push_back(full * t / 10);
  EXPECT_EQ(alphas, expected);
}

TEST_F(Hud, WhileProtectedPickUpsKeepCollectingAcrossFrames) {
  // While this flag is set hud_update leaves the bonus unpaid, and hud_frame_reset keeps the
  // count, so two frames with one pick-up each add up to 2.
  block()->player_flags = 0x1;
  for (int32_t f = 0; f < 2; ++f) {
    new_frame();
    hud_frame_reset();
    pickup_apply(2, 0);
    hud_update(0);
  }
  EXPECT_EQ(hud_state().pickup_count, 2);
  EXPECT_EQ(block()->point_balance, 10u);
  block()->player_flags = 0;
  frame();
  EXPECT_EQ(block()->point_balance, 20u);  // the bonus for two
  EXPECT_EQ(hud_state().pickup_count, 0);
}

TEST_F(Hud, InTheMenuTheFillSoundRunsWhileTheHitPointsRise) {
  game_player().hp = 500;
  // The HUD takes over 500 before the hit points are raised, so the shown value has a distance to
  // climb. With the init after the change there would be no rise and no sound.
  hud_init_from_player(nullptr);
  game_player().hp = 1000;
  int32_t frames_on = 0;
  for (int32_t f = 0; f < 30; ++f) {
    new_frame();
    hud_update(1);
    frames_on += hud_state().fill_sound_on;
  }
  EXPECT_EQ(hud_state().hp_shown, 1000);
  EXPECT_EQ(frames_on, 24);  // 500 to 1000 by 20: rising for 24 frames, reached on the 25th
  EXPECT_EQ(hud_state().fill_sound_on, 0);
}

TEST_F(Hud, HoldsTenSecondsFadesAndAPickUpBringsItBack) {
  for (int32_t i = 0; i < 600; ++i) frame();
  EXPECT_EQ(hud_state().alpha, 1.0f);
  ASSERT_FALSE(of_kind(5, 8).empty());
  EXPECT_EQ(of_kind(5, 8)[0][15], 127);
  // The alpha drops by about a hundredth a frame. After 100 frames a little is still left, which
  // is why a range is checked here, and the next frame brings it to exactly 0.
  for (int32_t i = 0; i < 100; ++i) frame();
  EXPECT_GT(hud_state().alpha, 0.0f);
  EXPECT_LT(hud_state().alpha, 0.02f);
  frame();
  EXPECT_EQ(hud_state().alpha, 0.0f);
  // At alpha 0 the bucket stays wholly empty, without even the register packets.
  EXPECT_TRUE(bucket(5).empty());
  new_frame();
  hud_frame_reset();
  pickup_apply(2, 0);
  hud_update(0);
  hud_draw(0);
  // The pick-up brings the HUD back to full alpha in the same frame, with no fade in.
  EXPECT_EQ(hud_state().alpha, 1.0f);
  ASSERT_FALSE(of_kind(5, 8).empty());
  EXPECT_EQ(of_kind(5, 8)[0][15], 127);
}

TEST_F(Hud, TheFreezeBitStopsTheFade) {
  // 700 frames are the 600 of holding and 100 of fading: the alpha is still above 0, and one more
  // unfrozen frame would change it.
  for (int32_t i = 0; i < 700; ++i) frame();
  const float alpha = hud_state().alpha;
  g_System.freeze[0] = 0x2000000;
  for (int32_t i = 0; i < 5; ++i) frame();
  EXPECT_EQ(hud_state().alpha, alpha);
}

TEST_F(Hud, PointsShowThousandsAndTheProgressBarOnceCaughtUp) {
  block()->point_balance = 123456;
  int32_t frames = 0;
  while (hud_state().points_shown != 123456 && frames++ < 5000) frame();
  // The thousands stop at 99, though 123456 holds 123 of them.
  EXPECT_EQ(hud_state().thousands, 99);
  const std::vector<const uint8_t*> bar = sprites_in(0x7f7f7f);
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(width(bar[0]), 28u);
}

TEST_F(Hud, FrameExtensionsFollowTheMaximaAndAJoinClosesTheStep) {
  struct Piece {
    int32_t x;
    uint32_t width, height;
    bool operator==(const Piece&) const = default;
  };
  // The frame ends at 16 + 176, so this limit leaves out the frame and keeps the extensions, caps
  // and joins to its right.
  const auto pieces = [] {
    std::vector<Piece> out;
    for (const uint8_t* s : sprites_in(0x808080))
      if (screen_x(s) >= 16 + 176) out.push_back({screen_x(s), width(s), height(s)});
    return out;
  };
  // At ten hit points a pixel, 1600 needs 160 pixels.
  game_player().hp_max = game_player().hp = 1600;  // 32 pixels beyond the frame's 128
  hud_init_from_player(nullptr);
  frame();
  std::vector<Piece> p = pieces();
  const auto has = [&](Piece q) { return std::find(p.begin(), p.end(), q) != p.end(); };
  EXPECT_TRUE(has({16 + 176, 32, 11}));      // the hit points' extension
  EXPECT_TRUE(has({16 + 176 + 32, 6, 11}));  // its cap, moved by it
  EXPECT_TRUE(has({16 + 176, 32, 2}));       // the join under it, the gauge's being 0 long
  EXPECT_TRUE(has({16 + 176 + 32, 6, 2}));
  EXPECT_FALSE(has({16 + 176, 0, 7}));  // the gauge's extension of width 0
  EXPECT_EQ(p.size(), 5u);              // with the gauge's cap

  // 1280 fills the frame's 128 pixels exactly. With neither bar longer than the frame there is no
  // step to close, so only the caps remain.
  game_player().hp_max = game_player().hp = 1280;
  hud_init_from_player(nullptr);
  frame();
  p = pieces();
  EXPECT_EQ(p.size(), 2u);  // both caps, no extension and no join
}

// The second character type's frame is the main frame cut in three: its extensions, caps and
// joins sit where the main frame's do, whichever extension is the longer.
TEST_F(Hud, TheCutFrameLaysItsExtensionsAndJoinsWhereTheMainFrameDoes) {
  struct Piece {
    int32_t x, y;
    uint32_t width, height;
    auto operator<=>(const Piece&) const = default;
  };
  // Draws the HUD once for a character kind and returns the pieces right of the frame, now with
  // their y as well. They are sorted because the two kinds need not draw them in the same order.
  const auto pieces = [](uint8_t kind, int32_t hp_max, int32_t gauge_max) {
    game_player().kind = kind;
    game_player().hp_max = game_player().hp = hp_max;
    block()->gauge_max = gauge_max;
    hud_init_from_player(nullptr);
    frame();
    std::vector<Piece> out;
    for (const uint8_t* s : sprites_in(0x808080))
      if (screen_x(s) >= 16 + 176) out.push_back({screen_x(s), screen_y(s), width(s), height(s)});
    std::sort(out.begin(), out.end());
    return out;
  };
  const struct {
    int32_t hp_max, gauge_max;
    size_t pieces;
  } cases[] = {{1600, 1280, 5}, {1280, 1600, 5}};
  // One case makes the hit points' extension the longer and the other the gauge's, so the join is
  // compared on both sides of the step.
  for (const auto& c : cases) {
    const std::vector<Piece> main = pieces(0, c.hp_max, c.gauge_max);
    EXPECT_EQ(main.size(), c.pieces) << c.hp_max << " " << c.gauge_max;
    EXPECT_EQ(pieces(1, c.hp_max, c.gauge_max), main) << c.hp_max << " " << c.gauge_max;
    // The frame itself is drawn in its three pieces.
    uint32_t cut = 0;
    // Two of the three pieces are 64 wide, and the main frame has no business matching here: the
    // last HUD drawn is the one of kind 1.
    for (const uint8_t* s : sprites_in(0x808080)) cut += screen_x(s) < 16 + 176 && width(s) == 64;
    EXPECT_EQ(cut, 2u);
  }
  game_player().kind = 0;
}

TEST_F(Hud, RegisterPacketsFrameTheGroupsInBucketFive) {
  frame();
  std::vector<uint64_t> regs;
  for (const uint8_t* r : of_kind(5, 1)) {
    uint64_t v;
    std::memcpy(&v, r + 8, 8);
    // The register number is put above the low 32 bits of its value, so one comparison covers
    // both. This works because the expected values fit in 32 bits.
    regs.push_back((uint64_t(word(r, 4) & 0x7ff) << 32) | v);
  }
  // Head first: the reverse of insertion.
  const std::vector<uint64_t> expected = {0x14ull << 32 | 1,       0x47ull << 32 | 0x5000f,
                                          0x47ull << 32 | 0x517fd, 0x14ull << 32 | 0x61,
                                          0x47ull << 32 | 0x50000, 0x47ull << 32 | 0x517fd};
  EXPECT_EQ(regs, expected);
  for (const uint8_t* s : of_kind(5, 8)) {
    EXPECT_EQ(word(s, 4) & 0x7ff, 0x156u);
    EXPECT_EQ(word(s, 36), 0xfffau);
  }
}

// Word 5 of a sprite names the sheet's texture (index 0, its only one) in its low half and the
// row's palette in its high half, which the list builder's TEX0 takes as CBP.
TEST_F(Hud, SpritesTakeTheSheetsTextureWithTheirRowsPalette) {
  frame();
  const struct {
    uint32_t colour;
    uint32_t palette;
  } cases[] = {{0x606060, 6}, {0xc0c0c0, 3}};  // the hit-point bar (type 0's), a stock orb
  for (const auto& c : cases) {
    const std::vector<const uint8_t*> s = sprites_in(c.colour);
    ASSERT_FALSE(s.empty()) << std::hex << c.colour;
    EXPECT_EQ(word(s[0], 16), hud_state().texture);
    EXPECT_EQ(word(s[0], 20) & 0xffff, 0u) << std::hex << c.colour;
    EXPECT_EQ(word(s[0], 20) >> 16, c.palette) << std::hex << c.colour;
  }
}

TEST_F(Hud, AFullArenaLeavesOutWhatDoesNotFit) {
  new_frame();
  // Room for one register packet of 16 bytes and two sprites of 48, 112 bytes in all. Everything
  // else in the arena is taken by the allocation that follows.
  const uint32_t room = 16 + 2 * 48;
  ASSERT_NE(sys_packet_alloc(g_System.packet_end - g_System.packet_cursor - room), nullptr);
  hud_update(0);
  hud_draw(0);
  // The HUD draws until a packet no longer fits and must leave the cursor within the arena.
  EXPECT_LE(g_System.packet_cursor, g_System.packet_end);
  EXPECT_EQ(bucket(5).size(), 3u);  // the first three packets: a register and two sprites
}

TEST_F(Hud, PuzzleGaugeColourRunsFromItsValue) {
  // The fill is one pixel high for each unit of the gauge, so 200 gives a height of 200.
  puzzle_gauge_set(200);
  new_frame();
  puzzle_gauge_draw();
  const std::vector<const uint8_t*> fill = sprites_in(0x001fff, 3);
  ASSERT_EQ(fill.size(), 1u);
  EXPECT_EQ(height(fill[0]), 200u);
  EXPECT_EQ(word(fill[0], 36), 0xfffcu);
  puzzle_gauge_set(0);
  new_frame();
  puzzle_gauge_draw();
  EXPECT_EQ(sprites_in(207 | 207 << 8 | 79 << 16, 3).size(), 0u);  // height 0 draws no fill
  puzzle_gauge_clear();
  EXPECT_EQ(hud_state().puzzle_gauge, 0);
}

// Above 132 the gauge's alpha pulses over 64 frames between 88 and 88 plus its reach: 39 at
// a full gauge, 0 at 133.
TEST_F(Hud, AHighPuzzleGaugePulsesItsAlphaOverSixtyFourFrames) {
  // The reach grows with the value: 166 is about halfway from 133 to 200, so its peak on frame 16
  // is about 88 + 19 = 107. A full gauge passes its middle, 107, on frames 0 and 32, its peak on
  // 16 and its lowest point on 48.
  const struct {
    int32_t value;
    uint16_t frame;
    uint32_t alpha;
  } cases[] = {{200, 0, 107}, {200, 16, 127}, {200, 32, 107}, {200, 48, 88},
               {133, 16, 88}, {132, 16, 88},  {166, 16, 107}};
  for (const auto& c : cases) {
    puzzle_gauge_set(c.value);
    // Setting the counter directly picks the point of the pulse without running the frames before
    // it.
    hud_state().frame_counter = c.frame;
    new_frame();
    puzzle_gauge_draw();
    const std::vector<const uint8_t*> fill = of_kind(3, 8);
    ASSERT_FALSE(fill.empty()) << c.value;
    // The fill is drawn first, so it is the bucket's last record.
    EXPECT_NEAR(double(word(fill.back(), 8) >> 24), double(c.alpha), 1.0)
        << c.value << " frame " << c.frame;
  }
  puzzle_gauge_clear();
}

TEST_F(Hud, TheFourthCharactersOrbsGlideToTheirBrightestGreenAndBackAsTheyRose) {
  game_player().kind = 4;
  block()->weapon_type = 12;
  block()->stock = 1;
  // The orb is found by the size and place of its table row, since its colour is what changes
  // here.
  const hud::Sprite& orb = hud::kIconRows[0];
  // The orb's colour on each of 128 frames, read from its sprite.
  std::vector<uint32_t> seen;
  for (int f = 0; f < 128; ++f) {
    frame();
    std::vector<uint32_t> at_orb;
    for (const uint8_t* s : of_kind(5, 8))
      if (width(s) == orb.width && height(s) == orb.height && screen_x(s) == 16 + orb.x &&
          screen_y(s) == 16 + orb.y)
        at_orb.push_back(word(s, 8) & 0xffffff);
    ASSERT_EQ(at_orb.size(), 1u) << "frame " << f;
    seen.push_back(at_orb[0]);
  }
  // The index wraps at 128, which is two whole cycles, so a frame past the end still lands on the
  // right point of the cycle. Channel 1 is the second byte, the green.
  auto channel = [&](int f, int c) { return int((seen[size_t(f) & 127] >> (8 * c)) & 0xff); };
  int brightest = 0;
  for (int f = 0; f < 64; ++f) {
    EXPECT_EQ(seen[size_t(f)], seen[size_t(f) + 64]) << "the cycle repeats after 64 frames";
    EXPECT_EQ(std::abs(channel(f + 1, 1) - channel(f, 1)), 6) << "green steps six a frame " << f;
    // The strict comparison keeps the first of equally bright frames.
    if (channel(f, 1) > channel(brightest, 1)) brightest = f;
  }
  for (int k = 1; k <= 11; ++k)
    EXPECT_EQ(seen[size_t(brightest + k) & 127], seen[size_t(brightest + 64 - k) & 127])
        << "the fall mirrors the rise, " << k << " frames from the brightest";
}

TEST_F(Hud, PickUpsRestoreThePlayer) {
  game_player().hp = 100;
  pickup_apply(0, 0);
  // The small pick-up of kind 0 restores 180, from 100 to 280, and the large one below restores
  // 360, from 280 to 640.
  EXPECT_EQ(game_player().hp, 280);
  pickup_apply(0, 1);
  EXPECT_EQ(game_player().hp, 640);
  pickup_apply(3, 0);
  EXPECT_EQ(block()->stock, 3);
  pickup_apply(4, 0);  // character 4's pick-ups do nothing for character 0
  pickup_apply(9, 0);
  EXPECT_EQ(game_player().hp, 640);
  EXPECT_EQ(block()->stock, 3);
}

TEST_F(Hud, AnEquipmentSetUpTakesThePlayersValues) {
  // The program fills this link when it starts; the assertion ends the test before a null one
  // could be called.
  ASSERT_NE(pl_switch_link().hud_from_player, nullptr);
  game_player().hp = 420;
  pl_switch_link().hud_from_player();
  EXPECT_EQ(hud_state().hp_target, 420);
  // The shown value is set together with the target, so the bar stands at 420 at once instead of
  // gliding there.
  EXPECT_EQ(hud_state().hp_shown, 420);
}

// A card summary: character (byte 14), points (16), maximum and current hit points (20, 24),
// gauge maximum and gauge (28, 30), gauge kind (32), item count (33), equipped item (34).
std::vector<uint8_t> summary(uint8_t character, uint8_t kind) {
  // Builds a summary with fixed values and the given character and gauge kind. All other bytes
  // stay 0, the equipped item's among them, until a test sets them.
  std::vector<uint8_t> s(kHudSummaryBytes, 0);
  s[14] = character;
  const uint32_t points = 4321, hp_max = 1200, hp = 600;
  std::memcpy(&s[16], &points, 4);
  std::memcpy(&s[20], &hp_max, 4);
  std::memcpy(&s[24], &hp, 4);
  const uint16_t gauge_max = 1280, gauge = 640;
  std::memcpy(&s[28], &gauge_max, 2);
  std::memcpy(&s[30], &gauge, 2);
  s[32] = kind;
  s[33] = 7;
  return s;
}

// Characters up to 4 and gauge kinds up to 13 are drawn. One step past either limit, character 5
// or kind 14, leaves the bucket empty.
TEST_F(Hud, ASummaryOutOfRangeDrawsNoHud) {
  const struct {
    uint8_t character, kind;
    bool drawn;
  } cases[] = {{0, 13, true}, {4, 1, true}, {5, 1, false}, {255, 1, false}, {0, 14, false}};
  for (const auto& c : cases) {
    hud_set_summary(summary(c.character, c.kind).data());
    hud_init_summary();
    new_frame();
    hud_update(2);
    hud_draw(2);
    EXPECT_EQ(!bucket(5).empty(), c.drawn) << int(c.character) << " " << int(c.kind);
    if (c.drawn) {
      EXPECT_EQ(hud_state().points_shown, 4321);
      // 4321 points hold 4 whole thousands, and they are there on the first frame with no climb
      // from 0.
      EXPECT_EQ(hud_state().thousands, 4);
      EXPECT_EQ(hud_state().hp_shown, 600);
    }
  }
}

// The equipment badge (32 x 16, beside the portrait) wears the colour of the equipped item;
// other items leave it grey, and the special-mode layout leaves it out.
TEST_F(Hud, TheEquipmentBadgeTakesTheEquippedItemsColour) {
  const struct {
    uint8_t item;
    bool special_layout;
    std::vector<uint32_t> badges;
  } cases[] = {
      {250, false, {0x404040}}, {251, false, {0x204078}}, {252, false, {0x787820}},
      {253, false, {0x207878}}, {254, false, {0x202078}}, {255, false, {0x404040}},
      {251, true, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> s = summary(0, 1);
    s[34] = c.item;
    hud_set_summary(s.data());
    hud_init_summary();
    g_System.state_b = c.special_layout ? 0x8000 : 0;
    new_frame();
    hud_update(2);
    hud_draw(2);
    std::vector<uint32_t> badges;
    // Size alone could match another sprite, so the badge is also told by its place, 60 pixels
    // right of the HUD's origin.
    for (const uint8_t* r : of_kind(5, 8))
      if (width(r) == 32 && height(r) == 16 && screen_x(r) == hud_state().origin_x + 60)
        badges.push_back(word(r, 8) & 0xffffff);
    EXPECT_EQ(badges, c.badges) << int(c.item) << " " << c.special_layout;
  }
  g_System.state_b = 0;
}

// The weapon emblem (18 x 18) takes the gauge colour of the weapon's gauge kind.
TEST_F(Hud, TheWeaponEmblemTakesItsGaugeKindsColour) {
  // Indexed by gauge kind, which the loop sets through the weapon type. Some kinds share a colour,
  // such as 1 and 8.
  const uint32_t colours[14] = {0x606060, 0x7f2f0f, 0x3f1f7f, 0x3f7f1f, 0x4f7f7f,
                                0x0f3f7f, 0x7f7f4f, 0x3f1f7f, 0x7f2f0f, 0x7f374f,
                                0x7f4b65, 0x7f4b65, 0x7e6c5a, 0x0f1f7f};
  for (uint8_t kind = 0; kind < 14; ++kind) {
    block()->weapon_type = kind;
    hud_init_from_player(nullptr);
    frame();
    std::vector<uint32_t> emblems;
    for (const uint8_t* s : of_kind(5, 8))
      if (width(s) == 18 && height(s) == 18) emblems.push_back(word(s, 8) & 0xffffff);
    // Comparing with a list of one colour also checks that exactly one emblem is drawn.
    EXPECT_EQ(emblems, std::vector<uint32_t>{colours[kind]}) << int(kind);
  }
}

}  // namespace
}  // namespace hud_test
