/*
 * Steps single orbs through their states: a set-up frame, wandering, the flight to the player or
 * to an absorbing enemy, the take, and the fade when life runs out. The player is scripted through
 * rec(), while the absorber and its level are set in g_EffectManager.work; frame() advances the
 * game and the tests then read state[0], the orb's fields, its companions and the recorded calls.
 * Many tests run the set-up frame before they switch the pull on, so that the flight starts from a
 * wandering orb. Speeds, colours and the link to the real player are checked as well.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "fx06_fixture.h"
#include "game/effect/fx06_tables.h"
#include "game/effect/trail_buffer.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"

namespace fx06test {
namespace {

using fx06::kTimedOut;
using fx06::kToAbsorber;
using fx06::kToPlayer;
using fx06::kWander;

// Companions of the orb still running.
size_t companions_of(const EffectInstance* o) {
  size_t n = 0;
  // The kind is tested first, so link is read only from the two kinds looked for here. The orb
  // itself is used just as an address and may already be dead.
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    const uint8_t kind = uint8_t(e->id >> 24);
    if ((kind == fx06::kCompanion || kind == fx06::kLine) &&
        fx06::companion(e).link == emu::to_addr(o))
      ++n;
  }
  return n;
}

// About 1414 from the player at the origin, so a single frame of flight does not bring an orb from
// here to its taker.
const Vec4 kFar{1000, 0, 1000, 1};

// A live large orb leaves a spark each frame, drawn flipped or not at random: over its sparks both
// turn up, and nothing else.
TEST_F(OrbTest, TheOrbsSparksComeFlippedOrNot) {
  EffectInstance* o = one_orb(kFar, 0x80, 300);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(orb(o).size, 0);
  std::set<uint16_t> rotations;
  for (int i = 0; i < 40; ++i) {
    frame();
    // A spark that lives for several frames is met again each time; the set keeps just the
    // distinct rotations.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 24) == fx06::kSpark) rotations.insert(e->rotation);
  }
  EXPECT_EQ(rotations, (std::set<uint16_t>{0, 1}));
}

// A spark takes its flip from bit 11 of the draw after the one that sizes it. Each new spark is
// found among the frame's draws by its size and its two angles (draws 1, 4 and 5 of the spark).
TEST_F(OrbTest, ASparksFlipIsBitElevenOfItsSecondDraw) {
  EffectInstance* o = one_orb(kFar, 0x80, 300);
  ASSERT_NE(o, nullptr);
  auto sparks = [] {
    std::set<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 24) == fx06::kSpark) v.insert(e);
    return v;
  };
  int matched = 0;
  std::set<uint16_t> flips;
  for (int i = 0; i < 40; ++i) {
    const std::set<EffectInstance*> before = sparks();
    // Copies the generator's state before the frame. Stepping the copy until it equals the state
    // after the frame replays the frame's draws in order; the cap of 100000 ends the loop should
    // the two never meet.
    uint32_t word = g_System.fast_random[0];
    frame();
    std::vector<uint32_t> d;
    while (word != g_System.fast_random[0] && d.size() < 100000) d.push_back(frand_step(word));
    for (EffectInstance* s : sparks()) {
      // Sparks from earlier frames took their draws then, so they cannot be found in this frame's
      // list.
      if (before.count(s)) continue;
      int found = -1, matches = 0;
      // Draw k sizes the spark from bits 8-12, giving 80 to 111: bits holding 5 make scale 85.
      // Draws k + 3 and k + 4 give the angles. Together 28 bits must agree, so a chance match is
      // rare.
      for (size_t k = 0; k + 4 < d.size(); ++k) {
        if (s->scale == 80 + ((d[k] >> 8) & 31) &&
            s->angle_x == int16_t(1024 - ((d[k + 3] >> 17) & 0x7ff)) &&
            s->angle_y == int16_t((d[k + 4] >> 8) & 0xfff)) {
          found = int(k);
          ++matches;
        }
      }
      // A spark with no match or several is left out instead of failing. The count of at least 20
      // below keeps the test from passing on nothing.
      if (matches != 1) continue;
      EXPECT_EQ(s->rotation, (d[size_t(found) + 1] >> 11) & 1) << "frame " << i;
      flips.insert(s->rotation);
      ++matched;
    }
  }
  EXPECT_GE(matched, 20);
  EXPECT_EQ(flips, (std::set<uint16_t>{0, 1}));
}

TEST_F(OrbTest, LastLifeFrameThenTimedOutFadeAndKillAfterCompanions) {
  // Life 1 brings the end within three frames: after the second the orb still wanders with life 0,
  // and the third finds it timed out.
  EffectInstance* o = one_orb(kFar, 0, 1);
  frame();  // set-up: glow and trail made
  ASSERT_EQ(o->state[0], kWander);
  EXPECT_EQ(orb(o).flags, fx06::kLive | fx06::kGlowAlive | fx06::kTrailAlive);
  frame();  // the last frame of life
  EXPECT_EQ(o->state[0], kWander);
  EXPECT_EQ(orb(o).life, 0);
  frame();
  ASSERT_EQ(o->state[0], kTimedOut);
  uint8_t a = alpha(o);
  frame();
  EXPECT_EQ(alpha(o), a - 4);
  // At 4 a frame even an alpha of 255 is gone in 64 frames, so the bound of 200 only stops a fade
  // that does not end.
  for (int i = 0; i < 200 && o->state[1] == 0; ++i) frame();
  ASSERT_EQ(o->state[1], 1) << "faded out";
  EXPECT_EQ(alpha(o), 0);
  // A companion that has not let go keeps the orb.
  orb(o).flags |= fx06::kGlowAlive;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(alive(o));
  orb(o).flags &= uint8_t(~fx06::kGlowAlive);
  for (int i = 0; i < 3 && alive(o); ++i) frame();
  EXPECT_FALSE(alive(o));
  EXPECT_EQ(companions_of(o), 0u);
}

TEST_F(OrbTest, OrbsOffSendsEveryFlyingOrWanderingOrbToTheFade) {
  TestEnemy& absorber = test_enemy(3, Vec4{2000, 0, 0, 1});
  for (uint8_t state : {kWander, kToPlayer, kToAbsorber}) {
    EffectInstance* o = one_orb(kFar, 0, 500);
    frame();
    // Forced by hand, so the state chosen in the set-up frame does not matter; from the second
    // pass on, the absorber and the drawing player are already set during that frame.
    fx06::set_state(o, state);
    g_EffectManager.work.accumulator = emu::to_addr(absorber.object);
    g_EffectManager.conditions = fx06::kOrbsOff;
    rec().player.drawing = true;
    frame();
    EXPECT_EQ(o->state[0], kTimedOut) << int(state);
    EXPECT_EQ(orb(o).flags & (fx06::kLive | fx06::kHoming), 0);
    // Has to be cleared before the next pass: under kOrbsOff fx06_spawn makes no orb, and one_orb
    // expects one.
    g_EffectManager.conditions = 0;
  }
}

// With both pulling, a plain orb goes to the absorber at level 1 and to the player at level 2, the
// limit being 1. An orb of kind 8 prefers a drawing player even at level 0. With just one of them
// pulling, either kind goes to that one.
TEST_F(OrbTest, AttractionChoosesPlayerOrAbsorber) {
  struct Case {
    uint8_t code_kind;  // 0 plain, 8 under the area rule
    bool absorber, drawing;
    uint8_t pull;
    uint8_t state;
  } cases[] = {
      {0, true, true, 1, kToAbsorber}, {0, true, true, 2, kToPlayer},
      {0, false, true, 0, kToPlayer},  {0, true, false, 4, kToAbsorber},
      {8, true, true, 0, kToPlayer},   {8, true, false, 4, kToAbsorber},
      {8, false, false, 0, kWander},
  };
  TestEnemy& absorber = test_enemy(3, Vec4{2000, 0, 0, 1});
  for (const Case& c : cases) {
    // Set before the orb is made, because its kind is settled at creation: the assertion below
    // reads it before any frame has run.
    g_EffectManager.conditions = c.code_kind == 8 ? fx06::kAttractRule : 0;
    EffectInstance* o = one_orb(kFar, 0, 500);
    ASSERT_EQ(fx06::kind_of(o), c.code_kind);
    frame();
    g_EffectManager.work.accumulator = c.absorber ? emu::to_addr(absorber.object) : 0;
    g_EffectManager.work.level = c.pull;
    g_EffectManager.work.level_limit = 1;
    rec().player.drawing = c.drawing;
    frame();
    EXPECT_EQ(o->state[0], c.state) << int(c.code_kind) << c.absorber << c.drawing << int(c.pull);
    // This and the two resets after it let the next case's orb go through its set-up frame with
    // neither side pulling.
    effect_kill(o);
    g_EffectManager.work.accumulator = 0;
    rec().player.drawing = false;
  }
}

// Under the attracting rule an orb draws a line between itself and the absorber.
TEST_F(OrbTest, TheAttractingOrbsLineRunsFromTheOrbToTheAbsorber) {
  TestEnemy& absorber = test_enemy(3, Vec4{2000, 0, 0, 1});
  g_EffectManager.conditions = fx06::kAttractRule;
  EffectInstance* o = one_orb(kFar, 0, 500);
  ASSERT_NE(o, nullptr);
  g_EffectManager.work.accumulator = emu::to_addr(absorber.object);
  frame();
  frame();
  EffectInstance* line = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 24) == fx06::kLine && fx06::companion(e).link == emu::to_addr(o)) line = e;
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->flags & kEffectVisible);
  ASSERT_NE(line->buffer, 0u);
  const TrailBuffer* t = emu::to_ptr<TrailBuffer>(line->buffer);
  ASSERT_GE(t->n, 2u);
  // The points at 0 and n are taken as the two ends of the line.
  const Vec4 a = t->points.get()[0], b = t->points.get()[t->n];
  // Each distance is the smaller over both ends, so the test does not depend on which way the line
  // runs. The orb is near x 1000 and the absorber at 2000, so one end cannot satisfy both checks.
  const float near_end = std::min(std::abs(a.x - 2000.0f), std::abs(b.x - 2000.0f));
  const float far_end = std::min(std::abs(a.x - o->position.x), std::abs(b.x - o->position.x));
  EXPECT_LT(near_end, 200.0f) << "one end at the absorber";
  EXPECT_LT(far_end, 50.0f) << "the other at the orb";
  g_EffectManager.work.accumulator = 0;
  g_EffectManager.conditions = 0;
}

// Past the life and magic types: type 4 speeds up from 450 away, every later type from 280.
TEST_F(OrbTest, OrbsOfTypeFourSpeedUpFartherOutThanLaterTypes) {
  // Type 4 gains 0.035 for each unit inside 450: 5.4 + 1.75 = 7.15 at 400 and 14.15 at 200. For
  // types 5 and 9, 400 lies outside their 280, so the speed stays at 2.7; at 200 it is 2.7 + 80 x
  // 0.028 = 4.94.
  struct Case {
    uint8_t type;
    float far, near;  // the speed 400 and 200 away
  } cases[] = {{4, 5.4f + 50 * 0.035f, 5.4f + 250 * 0.035f},
               {5, 2.7f, 2.7f + 80 * 0.028f},
               {9, 2.7f, 2.7f + 80 * 0.028f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    const OrbSpeed s = orb_speed_to_player(0, c.type, 0, 0, false, false);
    EXPECT_FLOAT_EQ(orb_speed_at(s, 400), c.far);
    EXPECT_FLOAT_EQ(orb_speed_at(s, 200), c.near);
  }
}

TEST_F(OrbTest, SmallLifeOrbFliesFasterWhenNearAndIsTakenOnce) {
  const OrbSpeed s = orb_speed_to_player(0, 0, 0, 0, false, false);
  EXPECT_FLOAT_EQ(orb_speed_at(s, 500), 6.0f);
  EXPECT_FLOAT_EQ(orb_speed_at(s, 100), 21.0f);

  EffectInstance* o = one_orb(Vec4{0, 0, 300, 1}, 0, 500);
  frame();
  rec().player.drawing = true;
  int frames = 0;
  float last_dist = 1e9f;
  while (o->state[0] != fx06::kTakenPlayer && frames < 200) {
    const float d = std::sqrt(o->position.x * o->position.x + o->position.y * o->position.y +
                              o->position.z * o->position.z);
    // Measured before the frame runs, so once the loop ends it is the distance from which the orb
    // was taken.
    last_dist = d;
    frame();
    ++frames;
  }
  ASSERT_EQ(o->state[0], fx06::kTakenPlayer);
  EXPECT_LE(last_dist, orb_speed_at(s, last_dist)) << "arrives when the speed reaches the distance";
  EXPECT_EQ(o->position.x, 0.0f);
  EXPECT_EQ(o->position.z, 0.0f);
  EXPECT_TRUE(rec().pickups.empty());
  // Arrival and pick-up fall in different frames: the first puts the orb on the player, the next
  // makes the call.
  frame();
  ASSERT_EQ(rec().pickups.size(), 1u);
  EXPECT_EQ(rec().pickups[0], (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_EQ(rec().took, 1);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(rec().pickups.size(), 1u);
}

TEST_F(OrbTest, ATakenOrbIsHeardOnceFromTheOrb) {
  constexpr uint32_t kTakenSound = 0x100050f;
  EffectInstance* o = one_orb(Vec4{0, 0, 5, 1}, 0, 500);
  frame();
  rec().player.drawing = true;
  SoundManager& m = sound_manager();
  // Emptied after the set-up frame, so only requests from the flight and the take are searched.
  m.request_count = 0;
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_EQ(rec().took, 1);
  size_t heard = 0;
  // The request's param carries the orb's address, so the same sound asked for by another source
  // would not be counted.
  for (uint32_t i = 0; i < m.request_count; ++i)
    heard += m.requests[i].id == kTakenSound && m.requests[i].param == uint32_t(emu::to_addr(o));
  EXPECT_EQ(heard, 1u);
}

TEST_F(OrbTest, DeadPlayerTakesNothing) {
  EffectInstance* o = one_orb(Vec4{0, 0, 5, 1}, 0, 500);
  frame();
  rec().player.drawing = true;
  rec().player.hp = -1;
  for (int i = 0; i < 10; ++i) frame();
  // The orb does leave its wandering, so a dead player is still flown to; it is the take that is
  // held back.
  EXPECT_NE(o->state[0], fx06::kWander);
  EXPECT_TRUE(rec().pickups.empty());
  EXPECT_EQ(rec().took, 0);
}

TEST_F(OrbTest, ScoreModePointsOrbAddsToTheScoreInsteadOfAPickup) {
  g_EffectManager.conditions = fx06::kScoreMode;
  // 0x82 is a large points orb, worth the whole 20 of the score; 0x01 is a small magic orb and
  // still goes through the pick-up call.
  one_orb(Vec4{0, 0, 5, 1}, 0x82, 500);
  one_orb(Vec4{0, 0, 5, 1}, 0x01, 500);
  frame();
  rec().player.drawing = true;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(rec().score, 20);
  ASSERT_EQ(rec().pickups.size(), 1u);
  EXPECT_EQ(rec().pickups[0].first, 1);
}

TEST_F(OrbTest, EnemyAbsorberStoresWhatItTakes) {
  // The slot is type x 2 + large: 0x01 gives 2 and 0x83 gives 7. Type 4 is not stored, kind 27
  // turns a points orb into 25 health instead of a count, and kind 29 stores nothing.
  struct Case {
    uint8_t enemy_kind, code;
    int slot;    // the count that rises, -1 none
    int32_t hp;  // enemy_add_hp, 0 none
  } cases[] = {
      {3, 0x01, 2, 0}, {3, 0x04, -1, 0}, {3, 0x83, 7, 0}, {27, 0x02, -1, 25}, {29, 0x00, -1, 0}};
  for (const Case& c : cases) {
    TestEnemy& t = test_enemy(c.enemy_kind, Vec4{0, 0, 20, 1});
    // Starting at 254, one take reaches 255 and a second tests the limit. Where no count should
    // rise, slot 0 holds the 254 to show that it was left alone.
    t.orbs[c.slot < 0 ? 0 : c.slot] = 254;
    rec().hp_adds.clear();
    EffectInstance* o = one_orb(Vec4{0, 0, 30, 1}, c.code, 500);
    frame();
    g_EffectManager.work.accumulator = emu::to_addr(t.object);
    for (int i = 0; i < 10; ++i) frame();
    for (int s = 0; s < 8; ++s) {
      const int want = (s == c.slot) ? 255 : (s == 0 && c.slot < 0 ? 254 : 0);
      EXPECT_EQ(t.orbs[s], want) << int(c.enemy_kind) << " code " << int(c.code) << " slot " << s;
    }
    if (c.hp) {
      ASSERT_EQ(rec().hp_adds.size(), 1u);
      EXPECT_EQ(rec().hp_adds[0].second, c.hp);
    } else {
      EXPECT_TRUE(rec().hp_adds.empty());
    }
    // Saturates at 255.
    if (c.slot >= 0) {
      // The counts are bytes, so adding one more without a limit would wrap 255 to 0.
      one_orb(Vec4{0, 0, 30, 1}, c.code, 500);
      for (int i = 0; i < 10; ++i) frame();
      EXPECT_EQ(t.orbs[c.slot], 255);
    }
    g_EffectManager.work.accumulator = 0;
    (void)o;
  }
}

TEST_F(OrbTest, AbsorbJointPastTheModelTakesThePosition) {
  TestEnemy& t = test_enemy(3, Vec4{0, 0, 20, 1});
  // The model has a single joint. The fallback leaves the offset out too: x comes back as 0, not
  // 50.
  t.absorb_joint = 200;
  t.absorb_offset = Vec4{50, 50, 50, 1};
  Fx06Object view;
  ASSERT_TRUE(fx06_object(t.object, &view));
  const Vec4 p = fx06_absorb_point(view);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 20.0f);
  Fx06Player player;
  player.kind = 9;  // no row: row 0
  player.position = Vec4{1, 2, 3, 1};
  EXPECT_EQ(fx06_draw_point(player).x, 1.0f);
}

TEST_F(OrbTest, LeavingThePowerStateWhileHeldSendsTheOrbBackToWander) {
  EffectInstance* o = one_orb(Vec4{0, 0, 5, 1}, 0, 500);
  frame();
  rec().player.drawing = true;
  for (int i = 0; i < 3 && o->state[0] != fx06::kTakenPlayer; ++i) frame();
  ASSERT_EQ(o->state[0], fx06::kTakenPlayer);
  // The loop above stops on the arrival frame, one before the pick-up call, so the player lets go
  // while the orb is held but not yet counted.
  rec().player.drawing = false;
  frame();
  EXPECT_EQ(o->state[0], kWander);
  EXPECT_TRUE(rec().pickups.empty());
}

TEST_F(OrbTest, ColourStartsAtARandomEntryAndSteps) {
  EffectInstance* o = one_orb(kFar, 1, 500);
  frame();
  // The index has already moved on from the colour shown; adding 63 and masking steps back by one,
  // with 0 going to 63.
  const uint8_t first = uint8_t((orb(o).colour_index + 63) & 63);
  EXPECT_EQ(o->colour & 0xffffff, orb_colours(1)[first]);
  frame();
  EXPECT_EQ(o->colour & 0xffffff, orb_colours(1)[(first + 1) & 63]);
  // The checks above compare the orb with orb_colours and would hold whatever the table contained;
  // these two pin entries to literal values.
  EXPECT_EQ(OrbTypeColours[1][8], 0xb07a53u);
  EXPECT_EQ(OrbTypeColours[4][56], 0xc2b875u);
}

// The trail wears the orb's whole colour word each frame, its alpha with it, as the orb's colour
// runs through its table and the orb fades; the glow takes the RGB and keeps its own alpha.
TEST_F(OrbTest, TheCompanionsFollowTheOrbsColourAsItRuns) {
  // A life of 4 runs out well within the twelve frames below, so both the wandering colours and
  // the start of the fade are compared.
  EffectInstance* o = one_orb(kFar, 1, 4);
  frame();  // set-up: glow and trail made
  EffectInstance *trail = nullptr, *glow = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 24) == fx06::kCompanion && fx06::companion(e).link == emu::to_addr(o))
      (fx06::companion(e).mode ? trail : glow) = e;
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(glow, nullptr);
  std::set<uint32_t> rgbs, alphas;
  for (int f = 0; f < 12; ++f) {
    frame();
    ASSERT_TRUE(alive(trail));
    EXPECT_EQ(trail->colour, o->colour) << f;
    EXPECT_EQ(glow->colour & 0xffffff, o->colour & 0xffffff) << f;
    rgbs.insert(o->colour & 0xffffff);
    alphas.insert(o->colour >> 24);
  }
  EXPECT_GT(rgbs.size(), 8u);    // the colour ran
  EXPECT_GT(alphas.size(), 1u);  // the timed-out orb began to fade
}

// Every eighth colour an orb runs through is its type's look: entries 0, 8, ..., 56 of the
// table, one frame each as the index steps; types 4-7 share one table.
TEST_F(OrbTest, EveryEighthColourAnOrbShowsIsItsTypesLook) {
  const uint32_t looks[5][8] = {
      {0x52c0c8, 0x43b4ad, 0x41ada1, 0x45ac91, 0x50b17b, 0x4aaf92, 0x46b1a6, 0x47b5b7},
      {0xb89458, 0xb07a53, 0x9d704f, 0x92624c, 0x8f524c, 0x8d614b, 0x97734d, 0xa88452},
      {0x612eb7, 0x5a21b5, 0x5424af, 0x5228a6, 0x552b9c, 0x5228a6, 0x5425af, 0x5a26b3},
      {0xc14f81, 0xa44874, 0x8c3767, 0x7b2963, 0x711f66, 0x7b2962, 0x8f3a67, 0xa84873},
      {0xfca271, 0xfe75a0, 0xbf6fd9, 0x8191f5, 0x7dd2dd, 0xbcd0d3, 0xc0c7a3, 0xc2b875},
  };
  for (uint8_t type = 0; type < 8; ++type) {
    SCOPED_TRACE(int(type));
    // Clears the previous type's orb and its companions, so each type starts with no orb on the
    // list.
    effect_kill_mask(0xffffffff);
    frame();
    EffectInstance* o = one_orb(kFar, type, 500);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(orb(o).type, type);
    int seen = 0;
    // The index steps once a frame through 64 entries, so 64 frames show each entry once from any
    // random start, and eight of them are multiples of 8. Index 17 means entry 16 is shown, which
    // is look 2.
    for (int f = 0; f < 64; ++f) {
      frame();
      const uint8_t shown = uint8_t((orb(o).colour_index + 63) & 63);
      if (shown % 8) continue;
      EXPECT_EQ(o->colour & 0xffffff, looks[std::min<int>(type, 4)][shown / 8]) << int(shown);
      ++seen;
    }
    EXPECT_EQ(seen, 8);
  }
}

TEST_F(OrbTest, PowerStatePairEndsAfterThePlayerStopsDrawing) {
  rec().player.drawing = true;
  fx06_spawn_player_pair(nullptr);
  const uint32_t swirl = fx06::effect_id(2, fx06::kSwirl),
                 glow = fx06::effect_id(2, fx06::kPlayerGlow);
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_EQ(count(swirl), 1u);
  // Asserted rather than expected, because the next line reads the first live glow without
  // checking that there is one.
  ASSERT_EQ(count(glow), 1u);
  EXPECT_GT(alpha(live(glow)[0]), 0);
  rec().player.drawing = false;
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(count(swirl), 0u);
  EXPECT_EQ(count(glow), 0u);
}

// The player glow rises by a fifth a frame, then flickers between 0.7 and 1 of its strength
// (alpha 48, scale 150 at full) while the player draws, and falls by 0.3 a frame after.
TEST_F(OrbTest, ThePlayerGlowRisesFlickersAndFallsAway) {
  rec().player.drawing = true;
  fx06_spawn_player_pair(nullptr);
  const uint32_t id = fx06::effect_id(2, fx06::kPlayerGlow);
  std::vector<int> rise;
  for (int i = 0; i < 5; ++i) {
    frame();
    rise.push_back(alpha(live(id)[0]));
  }
  // Fifths of 48 cut to whole numbers: 9.6, 19.2, 28.8, 38.4 and 48.
  EXPECT_EQ(rise, (std::vector<int>{9, 19, 28, 38, 48}));
  std::set<int> flicker;
  for (int i = 0; i < 30; ++i) {
    frame();
    EffectInstance* g = live(id)[0];
    // 0.7 x 48 = 33.6, cut to 33.
    EXPECT_GE(alpha(g), 33);
    EXPECT_LE(alpha(g), 48);
    EXPECT_EQ(g->scale, uint16_t(fx06::companion(g).glow_level * 150));
    flicker.insert(alpha(g));
  }
  EXPECT_GT(flicker.size(), 5u);
  rec().player.drawing = false;
  frame();  // the frame that sees the player stop still flickers
  const float level = fx06::companion(live(id)[0]).glow_level;
  frame();
  ASSERT_EQ(count(id), 1u);
  EXPECT_FLOAT_EQ(fx06::companion(live(id)[0]).glow_level, level - 0.3f);
  // From a full level of 1 the frame above leaves 0.7; three more give 0.4, 0.1 and then nothing,
  // so the glow must be gone by then.
  for (int i = 0; i < 3 && count(id); ++i) frame();  // at most a whole strength of 1 to lose
  EXPECT_EQ(count(id), 0u);
}

TEST_F(OrbTest, TheStartUpLinkReadsThePlayerAndTellsItOfATake) {
  CharacterObject& pc = game_player();
  CharacterBlock* b = pl_block_of(&pc);
  ASSERT_NE(b, nullptr);
  // The player object is shared by the whole program, so the fields changed here are put back at
  // the end.
  const CharacterObject saved = pc;
  const uint8_t saved_flags = b->sound_flags;
  pc.hp = 77;
  pc.hp_max = 300;
  pc.position = Vec4{4, 5, 6, 1};
  // Bit 0 is what the link reports as drawing.
  b->sound_flags = 0x1;
  Fx06Player p;
  ASSERT_TRUE(rec().linked.player(&p));
  EXPECT_TRUE(p.drawing);
  EXPECT_EQ(p.hp, 77);
  EXPECT_EQ(p.hp_max, 300);
  EXPECT_EQ(p.position.z, 6.0f);
  rec().linked.player_took();
  // The take adds bit 1 and keeps bit 0: 0x1 becomes 0x3.
  EXPECT_EQ(b->sound_flags, 0x3);
  b->sound_flags = saved_flags;
  pc.hp = saved.hp;
  pc.hp_max = saved.hp_max;
  pc.position = saved.position;
}

}  // namespace
}  // namespace fx06test
