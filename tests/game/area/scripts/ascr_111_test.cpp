// Area 0x111: the frozen world stops the arena's clock, the lights follow the summoner, E111A's
// effects and what they do when memory runs out, and the arena's floor.
#include <gtest/gtest.h>

#include <cstring>

#include "area_harness.h"
#include "ascr_fixtures.h"
#include "class/c_pause.h"
#include "game/area/ascr_111.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_manager.h"
#include "game/part/wp9b_floor.h"
#include "game/stage/scene.h"

namespace {

using areatest::AreaHarness;

// The bit raised in the kPauseM pause source to freeze the world, and taken out again by TearDown
// in case a test stops early.
constexpr uint32_t kFrozen = 0x2000000;
// The two low bytes of an effect id are the pair its data is registered under: 0x00ff011a needs
// effect_data(0x1a, 1) and 0x01ff0002 needs effect_data(0x02, 0), both given in SetUp.
constexpr uint32_t kParticlesId = 0x00ff011a, kFloorId = 0x01ff0002;

class Area111 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    effect_data(0x1a, 1);
    effect_data(0x02, 0);
    enter(0x111);
    load();
  }
  void TearDown() override {
    // The pause source, the progress record and its actor slots outlive the fixture, so what a
    // test wrote there is undone before the next one starts.
    pause_source_clear(kPauseM, kFrozen);
    progress().script_status = 0;
    for (uint32_t& slot : progress().actor_slots) slot = 0;
    if (summoner_) obj_destroy(summoner_);
    obj_remove_marked_all();
    AreaHarness::TearDown();
  }
  const SceneEffectItem* items() const {
    // The scene keeps its items as a console address, where 0 means none, so the result is null
    // both without a scene and without items.
    const StageScene* scene = stage_scene();
    return scene && scene->items ? emu::to_ptr<SceneEffectItem>(scene->items) : nullptr;
  }
  // The first call creates the object and later calls only move it, so a test can change the
  // height and still deal with the same summoner. The result is null if it could not be created.
  GameObject* summoner(float y) {
    if (!summoner_) summoner_ = obj_create(ObjectCreateParams{2, 0x1d, 0, 1, 0, 0, 0});
    if (summoner_) summoner_->position = Vec4{11900, y, 11750, 1};
    return summoner_;
  }
  GameObject* summoner_ = nullptr;
};

TEST_F(Area111, AFrozenWorldStopsTheCounterTheTurnAndTheFade) {
  frame(3);
  const uint32_t counter = ascr_111_counter();
  EXPECT_EQ(counter, 3u);
  ColourCorrectionFade& fade = ascr_colour_fade();
  // A fade is planted by hand with 20 frames left and one moving cell, so a single frame that ran
  // while frozen would show in both the cell and the count.
  fade.frames = 20;
  fade.step[2][1] = 0.01f;
  const float before = fade.current[2][1];
  pause_source_set(kPauseM, kFrozen);
  frame(10);
  EXPECT_EQ(ascr_111_counter(), counter);
  EXPECT_EQ(ascr_111_turn_matrix(ascr_111_counter()), ascr_111_turn_matrix(counter));
  EXPECT_EQ(fade.current[2][1], before);
  EXPECT_EQ(fade.frames, 20);
  pause_source_clear(kPauseM, kFrozen);
  frame();
  // The count goes up by one, not by eleven: the ten frozen frames are lost and not made up
  // afterwards.
  EXPECT_EQ(ascr_111_counter(), counter + 1);
  EXPECT_FLOAT_EQ(fade.current[2][1], before + 0.01f);
  EXPECT_EQ(fade.frames, 19);
}

TEST_F(Area111, TheLightsFollowTheSummonerAndDimAsItRises) {
  const SceneEffectItem* it = items();
  ASSERT_NE(it, nullptr);
  // This has to be a copy, because the pointer leads into the live scene that the next frame may
  // rewrite.
  const SceneEffectItem untouched = it[1];
  frame();
  EXPECT_EQ(std::memcmp(&it[1], &untouched, sizeof untouched), 0);  // no summoner: left alone
  ASSERT_NE(summoner(10500), nullptr);
  frame();
  // The alpha in the top byte falls with height: 32 at y 10300, 17 at 10500 and 0 at 10600.
  EXPECT_EQ(it[1].colour >> 24, 17u);
  EXPECT_FLOAT_EQ(it[0].pos[0], 11900);
  // The light stands 32 short of the summoner in z while its target takes the summoner's own z, so
  // it faces along z.
  EXPECT_FLOAT_EQ(it[0].pos[2], 11750 - 32);
  EXPECT_FLOAT_EQ(it[0].target[2], 11750);
  summoner(10600);
  frame();
  EXPECT_EQ(it[1].colour >> 24, 0u);
  summoner(10300);
  frame();
  EXPECT_EQ(it[1].colour >> 24, 32u);
}

TEST_F(Area111, E111aMakesItsEffectsOnlyOnAnActorCarryingTheBlade) {
  areatest::jointed_actor(1, {11800, 10434, 11800, 1});
  ControllerState s{1, 0, 0};
  progress().event_frame = 2;
  E111A_EFFECT_CONTROL(&s);
  // The step moves on although no effect was made, so an actor without the blade does not hold up
  // the sequence.
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(effect_count(kParticlesId) + effect_count(kFloorId), 0u);
  const auto a = areatest::event_actor_with_part(1, 2, 0x1d, 0x98, 1);
  // A fresh state is needed, since the first one has already left step 0.
  ControllerState t{1, 0, 0};
  progress().event_frame = 1;
  E111A_EFFECT_CONTROL(&t);
  EXPECT_EQ(t.step, 0);  // not before frame 2
  progress().event_frame = 2;
  E111A_EFFECT_CONTROL(&t);
  EXPECT_EQ(effect_count(kParticlesId), 1u);
  EXPECT_EQ(effect_count(kFloorId), 1u);
  (void)a;
}

// Makes the particle effect by hand, without the controller: the actor is the owner, the blade's
// part the second owner, and the countdown goes into the first two parameter bytes. Null means
// that no effect could be created.
EffectInstance* particles_on(const areatest::EventActorWithPart& a, uint16_t frames,
                             uint32_t id = kParticlesId) {
  EffectInstance* e = effect_create(id, 2);
  if (!e) return nullptr;
  e->owner = a.actor;
  e->owner2 = a.part;
  std::memcpy(e->parameters, &frames, 2);
  return e;
}

TEST_F(Area111, WithoutMemoryTheParticlesAndTheFloorPointsEndAtOnce) {
  const auto a = areatest::event_actor_with_part(1, 2, 0x1d, 0x98, 1);
  EffectInstance* p = particles_on(a, 10);
  EffectInstance* f = effect_create(kFloorId, 2);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(f, nullptr);
  f->owner = a.actor;
  {
    // The filler holds the memory for the length of this block, so just the two updates run
    // without any.
    areatest::HeapFiller full;
    ascr_111_effect_update(p);
    ascr_111_effect_update(f);
  }
  for (EffectInstance* e : {p, f}) {
    // The flags are compared whole, so a visible bit left beside the kill bit would fail too.
    EXPECT_EQ(e->flags, kEffectKillAfter);
    EXPECT_EQ(e->buffer, 0u);
    EXPECT_EQ(e->depth_bias, 0);
  }
}

TEST_F(Area111, TheChestBurstFollowsTheCountdownAndTheEffectEndsWithItsLastParticle) {
  // Frame lists that end (two records of two frames each, then the end), under a key of their
  // own: the harness's lists for the effect's own key loop for ever.
  constexpr uint32_t kLists = 4, kWords = 2 + kLists + 3 * kLists;
  // 18 words: two of header, four list offsets, then four lists of three words. Offsets count
  // words from the start of the blob, so the lists begin at 6, 9, 12 and 15.
  auto* blob = static_cast<uint32_t*>(emu::console_static_bytes(kWords * 4, 16));
  blob[0] = 0;
  blob[1] = 2 + kLists;
  for (uint32_t n = 0; n < kLists; ++n) {
    const uint32_t at = 2 + kLists + 3 * n;
    blob[2 + n] = at;
    blob[at] = 0x00020000u;
    blob[at + 1] = 0x00020001u;
    blob[at + 2] = 0;
  }
  // Registered as (0x1a, 2), which is why the effect below is created as 0x00ff021a and not as
  // kParticlesId.
  effect_register_data(emu::to_addr(blob), 0x1a, 2, kWords * 4);
  const auto a = areatest::event_actor_with_part(1, 2, 0x1d, 0x98, 1);
  EffectInstance* e = particles_on(a, 3, 0x00ff021a);
  ASSERT_NE(e, nullptr);
  ascr_111_particles(e);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->count, 1024);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(e->depth_bias, -40);
  ascr_111_particles(e);
  EXPECT_FALSE(e->flags & 0x1000);
  ascr_111_particles(e);
  EXPECT_TRUE(e->flags & 0x1000);  // the burst's frame
  // With a countdown of 3 the burst came on the third call; the limit of 40 more makes a list that
  // never ends fail the test and not hang it.
  for (int f = 0; f < 40 && !(e->flags & kEffectKillAfter); ++f) ascr_111_particles(e);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
  EXPECT_EQ(pool->active_head, kParticleNone);
}

TEST_F(Area111, TheParticlesEndTheFrameTheBladeIsRemoved) {
  const auto a = areatest::event_actor_with_part(1, 2, 0x1d, 0x98, 1);
  // A countdown of 100 keeps the burst far off, so the part's flags are the one thing that changes
  // between the two calls.
  EffectInstance* e = particles_on(a, 100);
  ASSERT_NE(e, nullptr);
  ascr_111_particles(e);
  EXPECT_FALSE(e->flags & kEffectKillAfter);
  a.part->flags = 0x08;
  ascr_111_particles(e);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST(ArenaFloor, TheBowlRisesToTheRimAndNothingLiesBeyondIt) {
  struct Case {
    float d;
    int32_t found;
    float height;
  } cases[] = {{0, 1, 10234.56f},   {644, 1, 10237.63f}, {700, 1, 10245.64f},
               {817, 1, 10262.38f}, {818, 0, 10262.38f}};
  for (const Case& c : cases) {
    // Starting from 0 shows that the height is written even when no floor is found: at 818 the
    // result is 0, yet the rim's 10262.38 comes back.
    float h = 0;
    EXPECT_EQ(wp9b_floor_height({11800 + c.d, 0, 11800, 1}, nullptr, &h), c.found) << c.d;
    EXPECT_NEAR(h, c.height, 0.01f) << c.d;
  }
}

}  // namespace
