/*
 * Checks the path, colour and end of streaks, glow rings and thrown debris against worked values.
 * Streaks and glows are created directly by id and get their position, angle and style before the
 * first update, which sets them up from those fields. Debris goes through its spawner instead: the
 * burst lasts for one update and leaves its pieces behind. A glow also depends on the player's
 * weapon kind and on a matching part among the player's children, which its fixture puts in place
 * and takes away.
 */
#include <cmath>

#include "class/c_pause.h"
#include "fx08_fixture.h"
#include "game/effect/fx08_tables.h"
#include "game/effect/trail_buffer.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"

namespace fx08test {
namespace {

constexpr Vec4 kAt{300, 50, 300, 1};

// The id reads from the top as kind 2, family 8, bank 2. The fields must be filled in before the
// first update, because the points are laid out there.
EffectInstance* streak(uint8_t style, int16_t angle = 0) {
  EffectInstance* e = effect_create(0x02080002, 0x400);
  EXPECT_NE(e, nullptr);
  e->position = kAt;
  e->angle_y = angle;
  fx08::StreakFields{e}.style() = style;
  return e;
}

// Angles count 4096 to the turn, so 1024 is a quarter. The points are 24 apart with point 12 on
// the hit, which puts point 0 at x 588 and point 24 at x 12.
TEST_F(Fx08, AStraightStreakLaysItsPointsAlongTheFacing) {
  EffectInstance* e = streak(5, 1024);  // facing +x: the line runs along -x
  update();
  ASSERT_TRUE(alive(e));
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(e->draw_kind, 16);
  EXPECT_EQ(trail->n, 24);
  const Vec4* p = trail->points.get();
  // n counts the segments, so 24 of them need 25 points.
  for (int i = 0; i <= 24; ++i) {
    EXPECT_NEAR(p[i].x, 300 - 24.0f * float(i - 12), 0.01f) << i;
    EXPECT_NEAR(p[i].y, 50, 0.01f);
    EXPECT_NEAR(p[i].z, 300, 0.01f);
  }
}

TEST_F(Fx08, ATiltedStreakRisesAboveTheHitAndCurves) {
  EffectInstance* e = streak(8);  // z angle 0: the line stands upright
  update();
  ASSERT_TRUE(alive(e));
  const Vec4* p = emu::to_ptr<TrailBuffer>(e->buffer)->points.get();
  // pos moved back by 20 x (0, 0, -3) and up by 150; v = (0, 18, 0).
  EXPECT_NEAR(e->position.z, 300 - 60, 0.01f);
  EXPECT_NEAR(e->position.y, 200, 0.01f);
  // Twelve steps of 18 above the middle point: 200 + 216 = 416.
  EXPECT_NEAR(p[24].y, 200 + 12 * 18, 0.01f);
  EXPECT_NEAR(p[24].z, 240 - 3 * 24, 0.01f);
  EXPECT_NEAR(p[12].y, 200, 0.01f);
  // w grows by -0.3 x w after each point from 24 down.
  EXPECT_NEAR(p[0].y, 200 - 12 * 18, 0.01f);
  EXPECT_NEAR(p[0].z, 240, 0.01f);
}

// The style is not looked at on creation, so the streak exists at first and ends in its first
// update.
TEST_F(Fx08, AStreakStylePastTheTableMakesNoStreak) {
  EffectInstance* e = streak(10);
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx08, AStreakRunsDownItsColoursWhileItFades) {
  EffectInstance* e = streak(0);
  update();
  EXPECT_EQ(e->colour, 0x7fffffffu);
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  update();  // the cycle's countdown of 1 runs out: two entries on
  EXPECT_EQ(e->colour & 0xffffff, fx08::StreakColorTable[2]);
  EXPECT_EQ(alpha_of(e), 0x77);
  EXPECT_EQ(trail->tail_alpha, 0x77);
  // Starts at 1 because the update above was already the first fading step.
  int steps = 1;
  while (alive(e) && steps < 40) {
    update();
    ++steps;
  }
  // 0x7f falls by 8 fifteen times to 7, and the next step ends it.
  EXPECT_EQ(steps, 16);
}

class PartGlow : public Fx08 {
 protected:
  // The base set-up has to run first, as the player comes from the started program. The weapon
  // kind is set without a part, which is the case the first test needs.
  void SetUp() override {
    Fx08::SetUp();
    player = &game_player();
    pl_block_of(player)->weapon_kind = 3;
  }
  // A weapon part of that kind among the player's children.
  void give_part(uint8_t kind) {
    PartObject* part = emu::console_static<PartObject>(1);
    part->alive = 1;
    part->class_id = 4;
    part->kind = kind;
    player->children[0] = part;
  }
  // The player outlives the test, so the part is unhooked before the base fixture cleans up.
  void TearDown() override {
    player->children[0] = nullptr;
    Fx08::TearDown();
  }
  EffectInstance* glow() {
    EffectInstance* e = effect_create(0x03080005, 0x400);
    EXPECT_NE(e, nullptr);
    e->position = kAt;
    return e;
  }
  GameObject* player = nullptr;
};

TEST_F(PartGlow, WithoutTheWeaponsPartTheGlowEndsInItsFirstStep) {
  EffectInstance* e = glow();
  update();
  EXPECT_FALSE(alive(e));
}

// The ring's resting angles depend on the part kind: 1024 and 1536 for kind 3, zero for kind 12.
// Each may be off by up to 256, a sixteenth of a turn.
TEST_F(PartGlow, TheRingTurnsByThePartKindAndGrowsWhileItFades) {
  struct Case {
    uint8_t kind;
    int32_t x, y;
  };
  for (const Case& c : {Case{3, 1024, 1536}, Case{12, 0, 0}}) {
    effect_kill_mask(0xffffffff);
    update();
    // The weapon kind and the part's kind must agree, or the glow would end in its first step.
    pl_block_of(player)->weapon_kind = c.kind;
    give_part(c.kind);
    EffectInstance* e = glow();
    update();
    ASSERT_TRUE(alive(e)) << int(c.kind);
    EXPECT_EQ(e->draw_kind, 12);
    EXPECT_EQ(e->colour, 0x387f7f7fu);
    EXPECT_LE(std::abs(e->angle_x - c.x), 256) << int(c.kind);
    EXPECT_LE(std::abs(e->angle_y - c.y), 256) << int(c.kind);
    const auto* ring = emu::to_ptr<uint8_t>(e->buffer);
    EXPECT_EQ(ring[0], 5);
    update();
    EXPECT_EQ(drawtest::rdf(ring, 8), 12.0f);
    EXPECT_EQ(drawtest::rdf(ring, 12), 25.0f);
    EXPECT_EQ(alpha_of(e), 0x34);
    // The update above left 0x34, which is 52, and 13 steps of 4 use it up exactly. The ring
    // survives the step that reaches 0 and ends in the next.
    update(13);  // 0x38 falls by 4 to 0
    EXPECT_TRUE(alive(e));
    update();
    EXPECT_FALSE(alive(e));
  }
}

class Debris : public Fx08 {
 protected:
  // The burst's pieces after its first update, by index.
  std::vector<EffectInstance*> throw_pieces(uint8_t count, const Vec4* direction = nullptr) {
    EffectInstance* burst =
        fx08_spawn_debris(&kAt, direction, 0x70808080, 0, 3.0f, 200, 0x400, count, 2, 3, 0);
    EXPECT_NE(burst, nullptr);
    update();
    // With the burst gone, live() holds nothing but its pieces.
    EXPECT_FALSE(alive(burst));
    std::vector<EffectInstance*> v = live();
    for (EffectInstance* p : v) {
      EXPECT_EQ(family_of(p), 0xff);
      EXPECT_EQ(kind_of(p), 1);
      // The pieces carry 0xff instead of family 8, and their routine is held in the effect itself.
      EXPECT_EQ(effect_routine(p->update), &fx08_debris_update);
    }
    return v;
  }
};

// An even piece takes no notice of the floor: it keeps alpha 0x70 and a bounce count of 0 while it
// falls below y 0, and the update after age 179 ends it.
TEST_F(Debris, EvenPiecesFlyUntilTheyAreOld_OddOnesBounceTwice) {
  const auto pieces = throw_pieces(2);
  ASSERT_EQ(pieces.size(), 2u);
  EffectInstance* even = pieces[0];
  EffectInstance* odd = pieces[1];
  fx08::DebrisFields f{even};
  ASSERT_EQ(f.index(), 0);
  int odd_bounces_seen = 0;
  while (f.age() < 179) {
    update();
    ASSERT_TRUE(alive(even)) << f.age();
    EXPECT_EQ(alpha_of(even), 0x70);
    EXPECT_EQ(f.bounces(), 0);
    EXPECT_NE(even->state[0], 2);
    // The odd piece may end before the even one, so its count is read only while it lives and the
    // last value is kept.
    if (alive(odd)) odd_bounces_seen = fx08::DebrisFields{odd}.bounces();
  }
  EXPECT_LT(even->position.y, 0.0f);  // fell through the floor
  EXPECT_EQ(odd_bounces_seen, 2);
  update();
  EXPECT_FALSE(alive(even));
}

TEST_F(Debris, AnOddPieceFadesOnTheFloorAfterItsSecondBounce) {
  const auto pieces = throw_pieces(2);
  EffectInstance* odd = pieces[1];
  fx08::DebrisFields f{odd};
  // Keeps the loop finite if the piece never reaches state 2, the fade on the floor.
  int guard = 0;
  while (odd->state[0] != 2 && guard++ < 170) update();
  ASSERT_EQ(odd->state[0], 2);
  EXPECT_EQ(f.bounces(), 2);
  update();
  // The fade takes 4 a step: 0x70 - 4 = 0x6c.
  EXPECT_EQ(alpha_of(odd), 0x6c);
}

TEST_F(Debris, AimedPiecesLeaveWithinTheConeAboutTheDirection) {
  const Vec4 aim{1, 0, 0, 0};
  for (EffectInstance* p : throw_pieces(8, &aim)) {
    const Vec4& v = p->velocity;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Has to hold before the division below, where v.x / length is the cosine of the angle between
    // the piece's path and the aim.
    ASSERT_GT(length, 0.0f);
    // Two tilts of at most 767 / 4096 of a turn each: within about 81 degrees of the aim.
    EXPECT_GT(v.x / length, 0.15f);
    EXPECT_NEAR(p->acceleration.y, -0.4f, 1e-6f);
  }
}

TEST_F(Debris, EventModeMarksTheBurstsCategory) {
  state_word_a() |= 0x40000000;
  EffectInstance* burst =
      fx08_spawn_debris(&kAt, nullptr, 0x70808080, 0, 3.0f, 200, 0x400, 1, 2, 3, 0);
  // Cleared before the assertion, since a failed one returns at once and would leave the mode on
  // for later tests.
  state_word_a() &= ~0x40000000u;
  ASSERT_NE(burst, nullptr);
  // The requested category 0x400 with bit 0x2 added.
  EXPECT_EQ(burst->category, 0x402u);
}

}  // namespace
}  // namespace fx08test
