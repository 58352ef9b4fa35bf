/*
 * Tests props that carry flames as effects: the marker 0x3b, the torch 0x51 and the altar 0x33.
 * Two updates run apart: step runs the object, which makes its effects and reacts to flags, while
 * effect_update_all runs the effects. A test that ends a prop therefore has to run effect passes
 * before it can expect its effects to be gone. The fixture links the two by searching the active
 * effects for those a given object owns. The altar's event flame also follows
 * progress().event_frame, which its test sets by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

KindCase prop(uint8_t kind, uint8_t number) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  return c;
}

class FlameProps : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    effect_tables_reset();
    // Eight frame lists of one image that loops, under each bank the props' effects use.
    constexpr uint32_t kResident = 0x01000000;
    // This has to come before effect_pool_build, which carves the pool from the resident top.
    g_System.resident_top = kResident;
    effect_pool_build(256);
    const std::vector<fixture::EffectFrame> looping = {fixture::EffectFrame{0, 2},
                                                       fixture::EffectFrame{0, 1, true}};
    const std::vector<uint8_t> blob = fixture::effect_blob(
        {looping, looping, looping, looping, looping, looping, looping, looping});
    // Each bank gets its own copy in console memory, because registration takes a console address.
    // The bank is the low byte of the effect ids below, such as 0x2d in 0x02ff002d.
    for (uint8_t bank : {2, 3, 4, 0x2d}) {
      auto* p = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(p, blob.data(), blob.size());
      effect_register_data(emu::to_addr(p), bank, 0, uint32_t(blob.size()));
    }
  }
  void TearDown() override {
    effect_tables_reset();
    StageObjWorld::TearDown();
  }
  // Only compares the owner pointer and never reads the object, so it can still be asked about one
  // that has been freed.
  static std::vector<EffectInstance*> effects_of(const GameObject* o) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->owner.get() == o) out.push_back(e);
    return out;
  }
  static EffectInstance* effect(const GameObject* o, uint32_t id) {
    for (EffectInstance* e : effects_of(o))
      if (e->id == id) return e;
    return nullptr;
  }
  // The callback returns 1 for each live entry and the pool walk adds these up. A result of -1
  // means the effect has no buffer, which keeps that case apart from a pool with no live sprites.
  static int32_t live_sprites(EffectInstance* e) {
    if (e->buffer == 0) return -1;
    return particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer),
                              [](ParticleEntry*) { return int32_t(1); });
  }
};

TEST_F(FlameProps, MarkerNumbersThreeToFiveCarrySixEffectsAndTheirColours) {
  struct Case {
    uint8_t number;
    size_t effects;
    uint32_t record3_colour;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {3, 6, 0x1b73401c}, {4, 6, 0x1b402fc2}, {5, 6, 0x1b447c35}};
  for (const Case& c : cases) {
    GameObject* o = place(prop(0x3b, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(step(o, 1)[0].routine, kRoutineMain);
    const std::vector<EffectInstance*> fx = effects_of(o);
    ASSERT_EQ(fx.size(), c.effects) << int(c.number);
    if (c.effects != 0) {
      EXPECT_EQ(fx[0]->id, 0x00ff0002u);
      for (size_t r = 1; r < 6; ++r) EXPECT_EQ(fx[r]->id, 0x01ff0002u) << r;
      EXPECT_EQ(fx[3]->colour, c.record3_colour) << int(c.number);
    }
    obj_destroy(o);
    obj_remove_marked_all();
    // The removed marker's effects need a pass of their own to end before the next case is placed.
    effect_update_all(0);
  }
}

TEST_F(FlameProps, MarkerFollowsItsObjectAndGoesWithItsStoryFlag) {
  KindCase c = prop(0x3b, 3);
  c.position = Vec4{50.0f, 60.0f, 70.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  effect_update_all(0);
  EffectInstance* sprite = effect(o, 0x00ff0002);
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->position.x, 50.0f);
  game_flag_set(2389);
  // Ended, then freed: taken away and hidden on its third frame.
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[0].routine, kRoutineEnd);
  ASSERT_EQ(f[2].flags & 0x18, 0x18);
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_TRUE(effects_of(o).empty());
}

TEST_F(FlameProps, AMarkerOrTorchNumberPastItsFlagTableNamesNoFlag) {
  // With flags 0 to 4095 all set, a number that picked up some flag from past its table would end
  // the prop. Marker 6 and torch 4 lie just beyond the numbers tested elsewhere and must keep
  // running.
  for (uint32_t n = 0; n < 4096; n += 1) game_flag_set(n);
  for (const KindCase& c : {prop(0x3b, 6), prop(0x51, 4)}) {
    GameObject* o = place(c, test_model(1, 1));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 3);
    EXPECT_EQ(f[2].routine, kRoutineMain) << int(c.kind);
  }
}

TEST_F(FlameProps, TorchStoryFlagsByNumber) {
  struct Case {
    uint8_t number;
    uint32_t flag;
  } cases[] = {{0, 456}, {1, 512}, {2, 492}, {3, 0}};
  for (const Case& c : cases) {
    // Number 3 is tied to flag 0, which is a real flag here and doesn't mean none. The flag is set
    // before placing, so the torch ends in its first frame and makes no effects. Clearing it
    // afterwards leaves the next case to depend on its own flag.
    game_flag_set(c.flag);
    GameObject* o = place(prop(0x51, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd) << int(c.number);
    EXPECT_TRUE(effects_of(o).empty());
    game_flag_clear(c.flag);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(FlameProps, TorchCoreGlowCyclesThroughTheTableOfItsNumber) {
  struct Case {
    uint8_t number;
    uint32_t peak;  // entry 64
  } cases[] = {{0, 0x7194f8}, {1, 0xfa9860}, {3, 0xff4d64}};
  for (const Case& c : cases) {
    GameObject* o = place(prop(0x51, c.number), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    EffectInstance* core = effect(o, 0x01ff0002);
    ASSERT_NE(core, nullptr) << int(c.number);
    for (int i = 0; i < 64; ++i) effect_update_all(0);
    // Only the colour is compared exactly; the alpha above it is held to the range 12 to 28.
    EXPECT_EQ(core->colour & 0xffffff, c.peak) << int(c.number);
    const uint32_t alpha = core->colour >> 24;
    EXPECT_GE(alpha, 12u);
    EXPECT_LE(alpha, 28u);
    for (int i = 0; i < 64; ++i) effect_update_all(0);
    obj_destroy(o);
    obj_remove_marked_all();
    effect_update_all(0);
  }
}

TEST_F(FlameProps, TorchRingAndHaloLaySixteenAndFourSpritesThatEndWithTheTorch) {
  KindCase c = prop(0x51, 1);
  c.position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EffectInstance* ring = effect(o, 0x00ff0004);
  EffectInstance* halo = effect(o, 0x02ff002d);
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(halo, nullptr);
  for (int i = 0; i < 10; ++i) effect_update_all(0);
  // Ten passes have run and the counts are still 16 and 4, so the sprites don't pile up from pass
  // to pass.
  EXPECT_EQ(live_sprites(ring), 16);
  EXPECT_EQ(live_sprites(halo), 4);
  EXPECT_EQ(ring->depth_bias, -30);
  // Sprite 4 of the ring sits a quarter turn round: 10 along x from the root.
  auto* sprites = emu::to_ptr<ParticlePool>(ring->buffer);
  const auto* s4 = reinterpret_cast<const SpriteParticle*>(particle_entry(sprites, 4));
  EXPECT_NEAR(s4->position.x, 10.0f, 1e-4f);
  EXPECT_NEAR(s4->position.y, 0.0f, 1e-4f);
  EXPECT_GE(s4->scale, 96);
  EXPECT_LE(s4->scale, 128);
  game_flag_set(512);
  ASSERT_EQ(step(o, 3)[2].flags & 0x18, 0x18);
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_TRUE(effects_of(o).empty());
}

TEST_F(FlameProps, TorchMadeForAnOwnerHangsOnItsJoint12AndEndsWhenTheOwnerIsGone) {
  GameObject* owner = place(prop(0x35, 0), test_model(1, 13));
  ASSERT_NE(owner, nullptr);
  GameObject* o = sobj5_51_create_for(owner);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, 0x51);
  EXPECT_EQ(o->number, 0);
  EXPECT_EQ(o->owner.get(), owner);
  // The torch comes from sobj5_51_create_for and not from place, so the test gives it a model
  // before the first step. The owner has 13 joints, which makes 12 its last.
  o->model = test_model(1, 1);
  step(o, 2);
  EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, owner->model.get()), 12);
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 0)->local.row[3].y, 369.07f);
  obj_destroy(owner);
  obj_remove_marked_all();
  EXPECT_EQ(step(o, 1)[0].routine, kRoutineEnd);
}

// The flame pool's base glows are its first three entries.
const SpriteParticle* pool_sprite(EffectInstance* e, uint16_t index) {
  return reinterpret_cast<const SpriteParticle*>(
      particle_entry(emu::to_ptr<ParticlePool>(e->buffer), index));
}

TEST_F(FlameProps, AltarHidesOnItsEventThenComesBackAndSlidesToRest) {
  game_flag_set(449);  // rests from the start only for altar 1
  KindCase c = prop(0x33, 0);
  c.position = Vec4{20000.0f, 700.0f, 19300.0f, 1.0f};
  GameObject* o = place(c, test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  ASSERT_EQ(o->sphere_count, 1);
  game_flag_set(3072);
  EXPECT_EQ(step(o, 1)[0].state, 1);
  EXPECT_TRUE(o->model.get()->flags & kModelFlagHidden);
  game_flag_set(3074);
  // On 3074 the altar reappears at z 19270 and not at the 19300 where it was placed. The sound
  // comes one frame later and the first move of 0.35 one frame after that.
  std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[0].state, 2);
  EXPECT_FLOAT_EQ(f[0].position.z, 19270.0f);
  EXPECT_FALSE(o->model.get()->flags & kModelFlagHidden);
  ASSERT_EQ(f[1].sounds.size(), 1u);
  EXPECT_EQ(f[1].sounds[0].id, 0x3305u);
  f = step(o, 202);
  EXPECT_NEAR(f[0].position.z, 19270.0f - 0.35f, 1e-2f);
  // From 19270 to 19200 at 0.35 a frame is 200 steps. The resting frame is searched for and
  // allowed a margin of 1.5, since summed float steps may land on either side of it. The size
  // check guards the reads that follow.
  size_t rest = 0;
  while (rest < f.size() && f[rest].state != 4) ++rest;
  ASSERT_LT(rest, f.size());
  EXPECT_NEAR(float(rest), 70.0f / 0.35f, 1.5f);
  EXPECT_FLOAT_EQ(f[rest].position.z, 19200.0f);
  ASSERT_EQ(f[rest].sounds.size(), 1u);
  EXPECT_EQ(f[rest].sounds[0].id, 0x1003305u);
}

TEST_F(FlameProps, AltarAlreadyMovedRestsAndItsSteadyFlameStartsInTheSecondColours) {
  game_flag_set(449);
  GameObject* o = place(prop(0x33, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // Number 1 finds flag 449 at load, so it rests at z 19200 in its first frame, and the later 3074
  // starts no slide.
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 4);
  EXPECT_FLOAT_EQ(f[0].position.z, 19200.0f);
  EffectInstance* flame = effect(o, 0x00ff0003);
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->category, 0x100001u);
  ASSERT_NE(effect(o, 0x02ff0002), nullptr);
  ASSERT_NE(effect(o, 0x03ff0002), nullptr);
  effect_update_all(0);
  // Red is the lowest byte: 0x81, 0x85 and 0x54 are (129, 133, 84), the same colour in which the
  // event flame's ramp ends.
  EXPECT_EQ(pool_sprite(flame, 0)->colour, 0x7f548581u);
  EXPECT_EQ(pool_sprite(flame, 0)->scale, 479);
  EXPECT_FLOAT_EQ(pool_sprite(flame, 1)->position.x, 19828.64f);
  game_flag_set(3074);
  f = step(o, 30);
  EXPECT_EQ(f[29].state, 4);
  EXPECT_FLOAT_EQ(f[29].position.z, 19200.0f);
}

TEST_F(FlameProps, AltarInAreaNineTwentyThreeHasNoEffectsAndStandsStill) {
  g_AreaState.area = 0x923;
  GameObject* o = place(prop(0x33, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  // These flags hide and slide the altar elsewhere; in this area it stays in state 0 with both
  // set.
  game_flag_set(3072);
  game_flag_set(3074);
  const std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 0);
  EXPECT_TRUE(effects_of(o).empty());
  g_AreaState = AreaState{};
}

TEST_F(FlameProps, EventFlameRampsItsColoursAndSizeByTheEventClock) {
  GameObject* o = place(prop(0x33, 0), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EffectInstance* flame = effect(o, 0x01ff0003);
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->category, 2u);
  progress().event_frame = 100;
  effect_update_all(0);
  EXPECT_EQ(pool_sprite(flame, 0)->colour, 0x7f183c8eu);
  // The ramp runs from event frame 100 to 140, so 120 gives (120 - 100) / 40 = 0.5. Red is (142 +
  // 129) / 2 = 135.5 and is stored as 135, or 0x87: the fraction is cut off.
  progress().event_frame = 120;
  effect_update_all(0);
  // Half way from (142, 60, 24) to (129, 133, 84).
  EXPECT_EQ(pool_sprite(flame, 0)->colour, 0x7f366087u);
  // Flame particles from the centre born now start 8 larger: 224-287 before their growth.
  static std::vector<uint32_t> g_born;
  // The callback captures nothing and can reach the vector only because it is static. A static
  // outlives one run of the test, so it is emptied first.
  g_born.clear();
  // The event clock stays at 120 here, which keeps the extra size at 8 and turns a base range of
  // 216 to 279 into 224 to 287. A fade count of 1 picks particles in their first pass, when one
  // growth step is already in the scale; taking it off gives the size at birth.
  for (int i = 0; i < 30; ++i) {
    effect_update_all(0);
    particle_pool_each(emu::to_ptr<ParticlePool>(flame->buffer), [](ParticleEntry* entry) {
      const auto* p = reinterpret_cast<const uint8_t*>(entry);
      const auto* s = reinterpret_cast<const SpriteParticle*>(entry);
      // The flags byte, the fade count and the growth behind the sprite.
      if (p[57] == 0x81 && p[53] == 1) g_born.push_back(s->scale - uint32_t(int8_t(p[55])));
      return int32_t(1);
    });
  }
  // With no births the range checks below would pass on an empty list.
  ASSERT_GE(g_born.size(), 5u);
  for (uint32_t size : g_born) {
    EXPECT_GE(size, 224u);
    EXPECT_LE(size, 287u);
  }
  progress().event_frame = 140;
  effect_update_all(0);
  EXPECT_EQ(pool_sprite(flame, 0)->colour, 0x7f548581u);
  // The event clock is shared progress and FlameProps::TearDown doesn't touch it, so the test puts
  // it back.
  progress().event_frame = 0;
}

}  // namespace
