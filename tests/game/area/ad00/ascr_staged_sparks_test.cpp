// Stage D's last hall, 0xD0B, loaded and run as the program does: its objects, triggers and
// event set-up, the first event's effect steps (the glow's tint, the path sparks, the light orb),
// the glare switched with the hall's group 2, the second event's music; and the hall's effect
// family: sprites fading in to their description's alpha, and sparks laid along a path that fade
// in, hold, and stay or fade out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/stage_model.h"

namespace {

// Exercises area 0xD0B from three sides: what load() places, what its event controllers do at
// given frames, and how the effects they make behave when updated. The controllers are called
// directly, one call per hand-set event_frame, so effects made on the way are not updated
// meanwhile and can be counted later. The update tests make their own emitters and sprites and
// call ascr_d0b_fx_main on them. Emitters read the shared path table, which tests overwrite, so
// SetUp saves it and TearDown restores it.
constexpr uint32_t kSparksId = kAscrD0bSparksId;
constexpr uint32_t kFadeId = 0x00ff0004;   // bank 4, entry 0, the area's family, kind 0
constexpr uint32_t kLightId = 0x20030004;  // a described sprite of the event
// Reads like the ids above, lowest byte first: bank 0x30, entry 2, family 0x1f, kind 0x18. Bank 48
// with entry 2 is what the first event's test supplies.
constexpr uint32_t kOrbId = 0x181f0230;

class StageDLast : public areatest::FlagsClearedArea {
 protected:
  StageDLast() : FlagsClearedArea({364, 368, 3072, 3073, 3074}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    // Copied before a test can change an entry; the table is global and a changed path would reach
    // the tests that follow.
    for (uint32_t i = 0; i < kAscrD0bPaths; ++i) saved_[i] = ascr_d0b_paths()[i];
  }
  void TearDown() override {
    for (uint32_t i = 0; i < kAscrD0bPaths; ++i) ascr_d0b_paths()[i] = saved_[i];
    progress().event_frame = 0;
    progress().script_status = 0;
    progress().actor_slots[2] = 0;
    effect_end_category(0xffffffff);
    screfc_reset();
    FlagsClearedArea::TearDown();
  }
  static ScreenEffectModule* module(int32_t kind, uint8_t tag, uint8_t enable = 0) {
    ScreenEffectModule* m = screfc_add_module(kind, 1);
    // The controllers pick their modules by this value, so one test can place touched and
    // untouched modules side by side.
    if (m) {
      m->priority = tag;
      m->enable = enable;
    }
    return m;
  }
  static std::vector<EffectInstance*> live(uint32_t id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id && !(e->flags & kEffectKillAfter)) out.push_back(e);
    return out;
  }
  static std::vector<SpriteParticle*> sparks(EffectInstance* e) {
    std::vector<SpriteParticle*> out;
    // Entries are chained by index, not by pointer, and kParticleNone ends the chain. An emitter
    // without a pool gives an empty list.
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    if (!pool) return out;
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      ParticleEntry* p = particle_entry(pool, i);
      // Relies on a sprite particle starting at the address of its pool entry.
      out.push_back(reinterpret_cast<SpriteParticle*>(p));
      i = p->next;
    }
    return out;
  }
  // A spark emitter on path `n` that `points` now describe.
  EffectInstance* emitter(uint8_t n, const Vec4* points, uint32_t segments, uint32_t per_call,
                          uint16_t capacity) {
    // The path is written before the emitter is updated, and parameters[1] is what ties the two
    // together. A path of n segments needs n + 1 points; the last value is the spacing of the
    // sparks.
    ascr_d0b_paths()[n] = AscrD0bPath{points, segments, per_call, capacity, 35.0f};
    EffectInstance* e = effect_create(kSparksId, 2);
    if (e) e->parameters[1] = n;
    return e;
  }

 private:
  AscrD0bPath saved_[kAscrD0bPaths];
};

TEST_F(StageDLast, LoadPlacesTheHallAndKeepsItsAmbientSound) {
  stage_object_set(6, 0x63);
  stage_object_set(6, 0x93);
  enter(0xd0b);
  load();
  frame(2);
  const std::vector<areatest::ObjectRow> want = {{5, 0x45, 0, 1, {1844, 399, 551, 1}},
                                                 {6, 0x63, 0, 0, {1260, 500, 1200, 1}},
                                                 {6, 0x93, 0, 0, {0, 0, 0, 1}}};
  EXPECT_EQ(objects(), want);
  EXPECT_EQ(object_keys()[0][0], 300);
  EXPECT_EQ(object_keys()[0][1], 350);
  const std::vector<areatest::TriggerRow> rows = {{1, 0x103, 0, 1, kAccept8Flag3072Set},
                                                  {0, 0, 0, 2, kAcceptD0bE0},
                                                  {0, 1, 0, 2, kAcceptD0bE1}};
  EXPECT_EQ(triggers(), rows);
  EXPECT_EQ(player_position().x, 1973.0f);
  EXPECT_EQ(player_position().z, 658.0f);
  EXPECT_EQ(player_yaw(), 0x80e);
  std::vector<uint32_t> ambient;
  // Collects the flags in order, so the list tells the whole course: 0x20 when the loop starts,
  // then 4 for each of the two frames that keep it.
  for (const areatest::SoundRow& r : sounds)
    if (r.id == 0x1006080f && r.param == 0xd0b0) ambient.push_back(r.flags & ~1u);
  EXPECT_EQ(ambient, (std::vector<uint32_t>{0x20, 4, 4}));
}

TEST_F(StageDLast, EventSetupAndAcceptanceFollowTheEventFlags) {
  struct Case {
    bool first_seen, second_seen;
    uint32_t mask;
  } cases[] = {{false, false, 0x3}, {true, false, 0x2}, {false, true, 0x1}, {true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_seen << c.second_seen);
    flag(364, c.first_seen);
    flag(368, c.second_seen);
    enter(0xd0b);
    load();
    // Each unseen event keeps its bit: 364 clears bit 0 and 368 clears bit 1, so with the first
    // alone seen 0x2 is left.
    EXPECT_EQ(progress().mask_a & 0x3, c.mask);
  }
  // The last case above left it set, and with it the second event would refuse at once.
  flag(368, false);
  struct Accept {
    bool seen, barred, due;
    int32_t e0, e1;
  } accepts[] = {{false, false, false, 1, 0}, {true, false, true, 0, 1}, {false, true, true, 0, 1}};
  for (const Accept& a : accepts) {
    flag(364, a.seen);
    flag(3074, a.barred);
    flag(3073, a.due);
    EXPECT_EQ(ascr_d0b_accept_e0(), a.e0);
    // This call has a side effect: when it accepts it sets 368, and the repeated call below
    // refuses because of that.
    EXPECT_EQ(ascr_d0b_accept_e1(), a.e1);
    EXPECT_EQ(game_flag_test(368), a.e1 == 1) << "the second event marks itself seen";
    EXPECT_EQ(ascr_d0b_accept_e1(), 0) << "once";
    flag(368, false);
  }
}

TEST_F(StageDLast, GlowTintRisesOnItsTaggedModulesUntil1447AndGoesOffAt1560) {
  enter(0xd0b);
  load();
  screfc_reset();
  // Tags 0 and 2 of the glow and tag 3 of the glare belong to the event; the two modules with tag
  // 1 are there to show that it leaves others alone.
  ScreenEffectModule* plain = module(kScreenEffectBloomGlow, 0);
  ScreenEffectModule* tinted = module(kScreenEffectBloomGlow, 2);
  ScreenEffectModule* other = module(kScreenEffectBloomGlow, 1);
  ScreenEffectModule* glare = module(kScreenEffectBloomGlare, 3);
  ScreenEffectModule* glare_other = module(kScreenEffectBloomGlare, 1);
  ASSERT_TRUE(plain && tinted && other && glare && glare_other);
  // The top byte is filled beforehand to prove that the tint writes the lower three bytes and
  // keeps this one.
  tinted->put<uint32_t>(16, 0xa1000000u);
  const uint32_t other_colour = other->at<uint32_t>(16);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  for (uint16_t f = 1; f <= 1560; ++f) {
    progress().event_frame = f;
    ED0BB_EFFECT_CONTROL(&s);
    if (f == 1416) {
      EXPECT_EQ(tinted->enable, 0);
    }
    if (f == 1446) {
      // The full tint is 30, 255, 255. One frame before it is reached, 29/30 of it is 29 and
      // 246.5, cut to 246.
      EXPECT_EQ(tinted->at<uint32_t>(16), 0xa1f6f61du) << "29, 246, 246 from the lowest byte";
      EXPECT_EQ(plain->enable, 1);
      EXPECT_EQ(tinted->enable, 1);
      EXPECT_EQ(glare->enable, 1);
    }
    if (f == 1559) {
      EXPECT_EQ(tinted->at<uint32_t>(16), 0xa1ffff1eu) << "held from 1447";
    }
  }
  EXPECT_EQ(plain->enable, 0);
  EXPECT_EQ(tinted->enable, 0);
  EXPECT_EQ(glare->enable, 0);
  EXPECT_EQ(other->enable, 0) << "other tags untouched";
  EXPECT_EQ(other->at<uint32_t>(16), other_colour);
  EXPECT_EQ(glare_other->enable, 0);
}

TEST_F(StageDLast, FirstEventStepsMakeTheHallsEffectsSparksAndOrbAndStopWhenSkipped) {
  effect_data(2, 0);
  effect_data(4, 0);
  effect_data(48, 2);
  enter(0xd0b);
  load();
  // Stands in for the effects placed at load, category 1, so that their end at 1140 can be seen.
  ASSERT_NE(effect_create(0x00030004, 1), nullptr);
  GameObject* actor = emu::console_static<GameObject>(1);
  actor->position = {1230, 600, 1250, 1};
  // The slot holds a console address, so the actor has to lie in console memory. TearDown clears
  // the slot again.
  progress().actor_slots[2] = emu::to_addr(actor);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  // An instance stores its update routine as an id, not as a function pointer, so the id is what
  // gets compared.
  const uint32_t main = effect_routine_id(ascr_d0b_fx_main);
  for (uint16_t f = 1; f <= 3436; ++f) {
    progress().event_frame = f;
    ED0BB_EFFECT_CONTROL(&s);
    if (f == 1139) {
      EXPECT_TRUE(live(kFadeId).empty());
    }
    // The frame before is checked to be empty, so all 26 sprites must come from this one call and
    // not build up over several.
    if (f == 1140) {
      EXPECT_TRUE(live(0x00030004).empty()) << "the placed effects end";
      const auto fades = live(kFadeId);
      ASSERT_EQ(fades.size(), 26u);
      for (EffectInstance* e : fades) {
        EXPECT_EQ(e->update, main);
        EXPECT_EQ(e->category, 2u);
      }
      EXPECT_EQ(live(kLightId).size(), 58u);
    }
    if (f == 1529) {
      EXPECT_TRUE(live(kSparksId).empty());
    }
    if (f == 1530 || f == 1710) {
      std::vector<std::pair<int, int>> made;
      for (EffectInstance* e : live(kSparksId)) {
        EXPECT_EQ(e->update, main);
        made.emplace_back(e->parameters[0], e->parameters[1]);
      }
      // The first four emitters are still listed at 1710, since nothing updates them in this loop.
      // The later five, on paths 4 to 8, differ in parameter 0 as well.
      std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}};
      if (f == 1710)
        for (int n = 4; n <= 8; ++n) want.emplace_back(1, n);
      EXPECT_EQ(made, want);
    }
    if (f == 3384) {
      const auto orbs = live(kOrbId);
      ASSERT_EQ(orbs.size(), 1u);
      EffectInstance* o = orbs[0];
      EXPECT_EQ(o->category, 0x10000002u);
      EXPECT_EQ(o->position.y, 600.0f) << "the actor without a model: its own position";
      int16_t phases[5];
      // Five 16-bit values fill bytes 0 to 9 and the radius follows at byte 12. Both are copied
      // out because the parameters are plain bytes.
      std::memcpy(phases, o->parameters, sizeof phases);
      float radius;
      std::memcpy(&radius, o->parameters + 12, sizeof radius);
      EXPECT_EQ(std::vector<int16_t>(phases, phases + 5),
                (std::vector<int16_t>{20, 20, 10, 10, 10}));
      EXPECT_EQ(radius, 18.0f);
    }
  }
  EXPECT_TRUE(live(kOrbId).empty()) << "ended at 3436";
  EXPECT_EQ(s.step, 11);
  // Skipped: the controller stays at its step and makes nothing.
  ControllerState skipped{1, 1, 0};
  progress().script_status = 3;
  progress().event_frame = 1600;
  ED0BB_EFFECT_CONTROL(&skipped);
  EXPECT_EQ(skipped.step, 1);
  EXPECT_EQ(live(kFadeId).size(), 26u) << "none more";
}

TEST_F(StageDLast, GlareSwitchesWithGroup2OnItsFramesAndIsOffOnceSkipped) {
  stage_models();
  enter(0xd0b);
  load();
  screfc_reset();
  ScreenEffectModule* untagged = module(kScreenEffectBloomGlare, 0, 1);
  ScreenEffectModule* tagged = module(kScreenEffectBloomGlare, 1);
  ASSERT_TRUE(untagged && tagged);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  struct Seen {
    uint16_t frame;
    uint8_t enable;
    bool group2;
  };
  // Each change is bracketed by the frame before it. Glare and group do not simply go together:
  // both go off at 1735 and come back at 3650, but at 1215 and 4196 the glare alone changes.
  const Seen seen[] = {{1214, 0, true},  {1215, 1, true}, {1734, 1, true}, {1735, 0, false},
                       {3649, 0, false}, {3650, 1, true}, {4195, 1, true}, {4196, 0, true}};
  size_t next = 0;
  for (uint16_t f = 1; f <= 4196; ++f) {
    progress().event_frame = f;
    ED0BB_SCREFC_CONTROL(&s);
    // The rows are used up one after another as f climbs, so they must stay in ascending order of
    // frame or the rest would be passed over.
    if (next < std::size(seen) && seen[next].frame == f) {
      EXPECT_EQ(tagged->enable, seen[next].enable) << f;
      EXPECT_EQ(stage_group_shown(0, 2), seen[next].group2) << f;
      EXPECT_EQ(stage_group_shown(1, 2), seen[next].group2) << f;
      ++next;
    }
  }
  EXPECT_EQ(untagged->enable, 1);
  // Switched on by hand, since it has been off from 4196 and the skip could not show otherwise.
  tagged->enable = 1;
  progress().event_frame = 3700;
  progress().script_status = 3;
  ED0BB_SCREFC_CONTROL(&s);
  EXPECT_EQ(tagged->enable, 0);
}

TEST_F(StageDLast, SecondEventSpawnsItsEffectAt2080AndChangesTheMusicAt2164) {
  effect_data(4, 0);
  enter(0xd0b);
  load();
  // Two controllers run side by side on the same event_frame, each with a state of its own.
  ControllerState fx{1, 0, 0}, prog{1, 0, 0};
  progress().script_status = 1;
  for (uint16_t f = 1; f <= 2164; ++f) {
    progress().event_frame = f;
    ED0BA_EFFECT_CONTROL(&fx);
    ED0BA_PROG(&prog);
    if (f == 2079) {
      EXPECT_TRUE(live(kLightId).empty());
    }
    if (f == 2163) {
      EXPECT_NE(sound_manager().music_id, 111);
    }
  }
  EXPECT_EQ(live(kLightId).size(), 1u);
  EXPECT_EQ(sound_manager().music_id, 111);
}

// A described sprite with its alpha between base and base + span (a flicker), or a fixed one.
const EffectDescription* sprite_description(uint8_t base, uint16_t span) {
  // Built in a local first, then copied into console memory, so the pointer returned stays good
  // after the function ends.
  EffectDescription d = desc_recipe::describe({4, 0, 0, 1, 0, 1, 0, base, 0, 0, 0});
  fx03::put16(d, fx03::kAlphaRange, span);
  auto* at = emu::console_static<EffectDescription>(1);
  std::memcpy(at, &d, sizeof d);
  return at;
}

TEST_F(StageDLast, SpritesFadeInToTheirDescriptionsAlphaOver40UpdatesAndRestoreTheirFlicker) {
  effect_data(4, 0);
  enter(0xd0b);
  load();
  struct Case {
    uint8_t base;
    uint16_t span;
    uint8_t restored;  // the alpha animation's switch after the fade
  } cases[] = {{100, 100, 1}, {200, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EffectInstance* e = effect_create(kFadeId, 2);
    ASSERT_NE(e, nullptr);
    // Called by hand with the test's own description, so the expected alpha does not depend on the
    // area's data.
    ascr_d0b_sprite_init(e, sprite_description(c.base, c.span));
    EXPECT_EQ(fx03::alpha(e), 0);
    fx03::AlphaAnim& anim = fx03::work<fx03::SpriteWork>(e).alpha;
    EXPECT_EQ(anim.on, 0) << "held off while fading";
    // 200 over 40 updates is 5 each: 50 after 10, 195 after 39, 200 after 40. The 41st goes one
    // beyond the end to see that a finished fade changes nothing more.
    for (int i = 1; i <= 41; ++i) {
      ascr_d0b_fx_main(e);
      if (i == 10) {
        EXPECT_EQ(fx03::alpha(e), 50);
      }
      if (i == 39) {
        EXPECT_EQ(fx03::alpha(e), 195);
        EXPECT_EQ(anim.on, 0);
      }
      if (i == 40) {
        EXPECT_EQ(fx03::alpha(e), 200);
        EXPECT_EQ(anim.on, c.restored);
      }
    }
    // Checked for the fixed alpha alone, because a restored flicker may have moved the other one
    // by now.
    if (c.restored == 0) {
      EXPECT_EQ(fx03::alpha(e), 200) << "done: left alone";
    }
    effect_end_category(0xffffffff);
  }
}

// Two segments of 280 and 140 at a spacing of 35: 8 and 4 sparks.
constexpr Vec4 kHigh[] = {{0, 0, 0, 1}, {280, 0, 0, 1}, {280, 0, 140, 1}};
// The same path 3000 units away in y. That puts it on the other side of the height that decides
// whether sparks stay or fade out.
constexpr Vec4 kLow[] = {{0, -3000, 0, 1}, {280, -3000, 0, 1}, {280, -3000, 140, 1}};

TEST_F(StageDLast, APathWithNoCountLaysItsWholePathInOneCallUpToItsPoolsCapacity) {
  effect_data(2, 0);
  // The path needs 12 sparks: a pool of 50 takes them all, a pool of 10 stops at 10, and the path
  // still counts as done.
  for (uint16_t capacity : {50, 10}) {
    SCOPED_TRACE(capacity);
    EffectInstance* e = emitter(7, kHigh, 2, 0, capacity);
    ASSERT_NE(e, nullptr);
    ascr_d0b_fx_main(e);
    const auto laid = sparks(e);
    ASSERT_EQ(laid.size(), capacity < 12 ? capacity : 12u);
    EXPECT_EQ(e->state[0], 2) << "the path is done";
    EXPECT_EQ(laid[1]->position.x, 35.0f);
    EXPECT_EQ(laid[1]->scale, 0x250);
    EXPECT_EQ(laid[1]->turned, 1);
    if (laid.size() == 12) {
      // Spark 8 opens the second segment at x 280, and spark 11 lies three spacings along it at z
      // 105. The end point at z 140 gets no spark.
      EXPECT_EQ(laid[8]->position.x, 280.0f);
      EXPECT_EQ(laid[11]->position.z, 105.0f);
    }
    effect_end_category(0xffffffff);
  }
}

TEST_F(StageDLast, SparksFadeInHoldThenStayAboveTheLineOrFadeOutAndTheEmitterEndsWhenEmpty) {
  effect_data(2, 0);
  EffectInstance* high = emitter(4, kHigh, 2, 3, 50);
  EffectInstance* low = emitter(5, kLow, 2, 0, 50);
  ASSERT_TRUE(high && low);
  // The colour follows the frame and wraps round: 0x103 gives entry 3 of the table.
  progress().event_frame = 0x103;
  ascr_d0b_fx_main(high);
  EXPECT_EQ(sparks(high).size(), 3u) << "three a call";
  EXPECT_EQ(high->state[0], 1);
  EXPECT_EQ(high->colour, ascr_d0b_spark_colours()[3]);
  // The top byte is the alpha. It starts at 8 and gains 8 a call, so a new spark needs four calls
  // to reach 32.
  for (SpriteParticle* p : sparks(high)) EXPECT_EQ(p->colour, 0x085b553fu);
  // Four calls at three sparks each lay all 12; with the fifth the emitter must have moved on to
  // state 2 without laying more.
  for (int call = 2; call <= 5; ++call) ascr_d0b_fx_main(high);
  EXPECT_EQ(sparks(high).size(), 12u);
  EXPECT_EQ(high->state[0], 2);
  struct Seen {
    int call;
    size_t low_left;
    uint32_t low_alpha;
  };
  // The low path's sparks: 32 from the 4th call, held 30 calls, then 8 less a call.
  const Seen seen[] = {{4, 12, 32}, {34, 12, 32}, {35, 12, 24}, {37, 12, 8}, {38, 0, 0}};
  size_t next = 0;
  for (int call = 1; call <= 40; ++call) {
    progress().event_frame = uint16_t(call);
    ascr_d0b_fx_main(low);
    if (next < std::size(seen) && seen[next].call == call) {
      const auto left = sparks(low);
      EXPECT_EQ(left.size(), seen[next].low_left) << call;
      if (!left.empty()) {
        EXPECT_EQ(left[0]->colour >> 24, seen[next].low_alpha) << call;
        EXPECT_EQ(left[0]->colour & 0xffffff, ascr_d0b_spark_colours()[call]) << call;
      }
      ++next;
    }
  }
  // As many calls as the low path needed to fade out completely, yet here the alpha stays at 32.
  for (int call = 6; call <= 45; ++call) ascr_d0b_fx_main(high);
  for (SpriteParticle* p : sparks(high)) EXPECT_EQ(p->colour >> 24, 32u) << "they stay";
  EXPECT_FALSE(low->flags & kEffectKillAfter) << "not ending yet";
  // An empty pool alone does not end an emitter: the low one has been empty since call 38. It
  // takes this mark as well, and the high one, marked too, lives on because of its sparks.
  low->flags |= kEffectFamilyMark;
  high->flags |= kEffectFamilyMark;
  ascr_d0b_fx_main(low);
  ascr_d0b_fx_main(high);
  EXPECT_TRUE(low->flags & kEffectKillAfter);
  EXPECT_FALSE(high->flags & kEffectKillAfter) << "its sparks are still there";
}

TEST_F(StageDLast, AnEmitterWithoutItsPoolOrPathEndsAtOnce) {
  effect_data(2, 0);
  EffectInstance* small = emitter(6, kHigh, 2, 1, 1);  // below a pool's least size
  EffectInstance* nowhere = effect_create(kSparksId, 2);
  ASSERT_TRUE(small && nowhere);
  // One past 8, the highest path that the event gives its emitters, so there is no path to lay.
  nowhere->parameters[1] = 9;
  ascr_d0b_fx_main(small);
  ascr_d0b_fx_main(nowhere);
  EXPECT_TRUE(small->flags & kEffectKillAfter);
  EXPECT_TRUE(nowhere->flags & kEffectKillAfter);
  // The refused pool leaves no buffer behind, so nothing remains to be released.
  EXPECT_EQ(small->buffer, 0u);
}

}  // namespace
