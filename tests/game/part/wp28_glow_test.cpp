// The twin blade's glows: what the blade makes and for which category, where none are made, the
// steady glows' colour cycle and hiding, the burst glows' fade and their sparks' last frames, and
// the glows made again after an area load.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/flow/heap.h"
#include "game/object/object_code.h"
#include "game/part/wp28_glow.h"
#include "game/stage/area_state.h"
#include "twin_blade_world.h"

namespace {

// The top byte tells the four kinds apart: 0 and 1 come with the blade itself, 2 and 3 with
// wp28_effect_burst. The low halves, 2 and 5, are the bank numbers that SetUp registers data for.
constexpr EffectId kSteady = 0x00ff0002, kSparks = 0x01ff0005, kBurst = 0x02ff0002,
                   kBurstSparks = 0x03ff0005;
// Room for the particle pools the emitters take on their first step. One test swaps in a heap of
// 256 bytes to make that step fail.
constexpr uint32_t kHeapBytes = 0x40000;

// Gives each case an effect pool, effect data and a game heap of its own. Creating a blade creates
// its glows, but nothing runs them on its own: a case collects them with effects() and drives them
// with step(), so frame counts are exact.
class BladeGlow : public parttest::TwinBladeWorld {
 protected:
  void SetUp() override {
    TwinBladeWorld::SetUp();
    area_ = g_AreaState.area;
    // A copy by value, taken before heap_init rewrites the allocator in place; TearDown puts it
    // back.
    heap_ = *game_heap();
    heap_init(game_heap(), emu::console_static_bytes(kHeapBytes, 16), kHeapBytes);
    g_System.resident_top = 0x1000000;
    effect_register_families();
    effect_pool_build(128);
    const std::vector<uint8_t> blob = fixture::effect_blob({{fixture::EffectFrame{0, 250}}});
    for (uint8_t bank : {2, 5}) {
      // The registry is given an address, and blob is gone when SetUp returns, so the bytes are
      // copied into console memory that outlives it.
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
  }
  // Effects are killed first, while the heap their pools came from is still installed. The loop
  // takes the head afresh each time because killing an effect changes the list.
  void TearDown() override {
    while (EffectInstance* e = g_EffectManager.active_head.get()) effect_kill(e);
    *game_heap() = heap_;
    g_AreaState.area = area_;
    // Set by the scene case; left on, it would double the steady glows of later cases.
    state_word_a() &= ~0x40000000u;
    TwinBladeWorld::TearDown();
  }
  // The blade past its set-up with its joint 3 raised to height 100 (the glows' first frame reads
  // it there).
  PartObject* raised_blade(GameObject* holder) {
    PartObject* p = blade(holder);
    // Row 3 of a joint matrix is its translation, so a glow on this joint shows a y of 100.
    if (p != nullptr) emu::to_ptr<Mat4>(p->model->world)[3].row[3] = Vec4{0, 100, 0, 1};
    return p;
  }
  // Effects already marked to end are left out although they are still linked, so the sizes count
  // live ones. The returned pointers stay usable across step(), which does not unlink anything.
  static std::vector<EffectInstance*> effects(EffectId id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id && !(e->flags & kEffectKillAfter)) out.push_back(e);
    return out;
  }
  // Calls the update routines directly instead of running the effect manager. An effect that ends
  // is therefore just flagged and stays readable, which is what ended() relies on.
  static void step(const std::vector<EffectInstance*>& list, uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i)
      for (EffectInstance* e : list) effect_routine(e->update)(e);
  }
  // Switches bit 0x4 in the second word of the holder's action flags; the glows read it when they
  // are next stepped.
  static void special(GameObject* holder, bool on) {
    uint32_t& hi = pl_block_of(holder)->action_flags[1];
    hi = on ? hi | 0x4 : hi & ~0x4u;
  }
  static bool ended(const EffectInstance* e) { return (e->flags & kEffectKillAfter) != 0; }

  uint16_t area_ = 0;
  HeapAllocator heap_{};
};

TEST_F(BladeGlow, TheBladeMakesSixGlowsAndThreeEmittersOfItsHoldersCategoryButNotInAreaC03) {
  struct Case {
    uint8_t holder_class;
    uint16_t area;
    size_t glows, emitters;
    uint32_t category;
  } cases[] = {{0, 0x101, 6, 3, 0x10000}, {1, 0x101, 6, 3, 0x20000}, {0, 0xc03, 0, 0, 0}};
  for (const Case& c : cases) {
    // effects() looks through the whole pool, so the glows of the previous case must go before
    // this one is counted.
    SCOPED_TRACE(testing::Message() << "class " << int(c.holder_class) << " area " << c.area);
    while (EffectInstance* e = g_EffectManager.active_head.get()) effect_kill(e);
    // Must be set before the blade is made, since the area decides during its set-up whether glows
    // are created.
    g_AreaState.area = c.area;
    GameObject* holder = c.holder_class == 0 ? player : make(1, 3);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(raised_blade(holder), nullptr);
    const auto glows = effects(kSteady), emitters = effects(kSparks);
    ASSERT_EQ(glows.size(), c.glows);
    ASSERT_EQ(emitters.size(), c.emitters);
    for (const EffectInstance* e : glows) EXPECT_EQ(e->category, c.category);
    // Three emitters give points 1, 3 and 5. In area 0xc03 both lists are empty and the loops
    // check nothing.
    for (size_t i = 0; i < emitters.size(); ++i)
      EXPECT_EQ(emitters[i]->parameters[0], 2 * i + 1) << "at the odd glow points";
  }
}

TEST_F(BladeGlow, DuringAStreamPacedSceneSixMoreGlowsOfCategoryTwoAreMade) {
  // Has to be on before the blade's set-up, which then makes 6 + 6 = 12 steady glows.
  state_word_a() |= 0x40000000;
  ASSERT_NE(raised_blade(player), nullptr);
  size_t scene = 0;
  for (const EffectInstance* e : effects(kSteady)) scene += e->category == 2;
  EXPECT_EQ(effects(kSteady).size(), 12u);
  EXPECT_EQ(scene, 6u);
}

TEST_F(BladeGlow, ASteadyGlowCyclesItsColourOnItsPointAndHidesDuringTheSpecial) {
  ASSERT_NE(raised_blade(player), nullptr);
  std::vector<EffectInstance*> glows = effects(kSteady);
  ASSERT_EQ(glows.size(), 6u);
  EffectInstance* first = glows[0];
  step({first});
  // The top byte is alpha and the lower three are the table colour, here 0x1d2f1a. The same colour
  // returns at frame 32, so the cycle is 32 frames long.
  EXPECT_EQ(first->colour, 0x3f1d2f1au) << "alpha 0x3f, entry 0";
  EXPECT_EQ(first->scale, 96);
  EXPECT_EQ(first->depth_bias, -10);
  EXPECT_FLOAT_EQ(first->position.y, 100.0f);
  EXPECT_FLOAT_EQ(first->position.z, 37.0f);
  EXPECT_EQ(first->flags & kEffectVisible, kEffectVisible);
  struct Frame {
    uint32_t n;  // frames stepped so far
    uint32_t rgb;
  } frames[] = {{16, 0x232c04}, {17, 0x222c05}, {31, 0x1d2e18}, {32, 0x1d2f1a}};
  uint32_t done = 1;
  for (const Frame& f : frames) {
    // The first step above was frame 0, so reaching frame n takes n + 1 steps in total. For frame
    // 16 that is 17 - 1 = 16 more, and for frame 17 one more.
    step({first}, f.n + 1 - done);
    done = f.n + 1;
    EXPECT_EQ(first->colour & 0xffffff, f.rgb) << "frame " << f.n;
  }
  special(player, true);
  step({first});
  EXPECT_EQ(first->flags & kEffectVisible, 0) << "hidden while the special lasts";
  special(player, false);
  step({first});
  EXPECT_EQ(first->flags & kEffectVisible, kEffectVisible);
  // Scale is written by the update routine, not at creation, and differs by glow: 96 for the
  // first, 64 for the second.
  EXPECT_EQ(glows[1]->scale, 0) << "not stepped yet";
  step({glows[1]});
  EXPECT_EQ(glows[1]->scale, 64);
}

TEST_F(BladeGlow, TheBurstFadesByThreeOnceTheSpecialEndsAndItsSparksStopThirteenFramesLater) {
  PartObject* p = raised_blade(player);
  ASSERT_NE(p, nullptr);
  // The special has to be on before the burst is stepped, or the bursts would start fading in the
  // five steady frames below.
  special(player, true);
  wp28_effect_burst(p);
  const auto bursts = effects(kBurst), sparks = effects(kBurstSparks);
  ASSERT_EQ(bursts.size(), 6u);
  ASSERT_EQ(sparks.size(), 3u);
  EXPECT_EQ(bursts[0]->category, 0x40200u);
  step(bursts, 5);
  step(sparks, 5);
  EXPECT_EQ(bursts[0]->colour >> 24, 0x3fu) << "steady while the special lasts";
  auto* pool = emu::to_ptr<ParticlePool>(sparks[0]->buffer);
  ASSERT_NE(pool, nullptr);
  EXPECT_NE(pool->active_head, kParticleNone) << "it emits";
  special(player, false);
  int fade = 0;
  // Alpha starts at 0x3f = 63 and loses 3 a step, so it reaches 0 on step 63 / 3 = 21, and the
  // burst is flagged on that same step. The cap of 100 keeps a burst that never ends from hanging
  // the test.
  while (!ended(bursts[0]) && fade < 100) {
    step({bursts[0]});
    ++fade;
  }
  EXPECT_EQ(fade, 21) << "0x3f down by 3";
  int after = 0;
  // The sparks were not stepped while the burst faded, so their countdown starts here, on the
  // first step that sees the special off.
  while (!ended(sparks[0]) && after < 100) {
    step({sparks[0]});
    ++after;
  }
  EXPECT_EQ(after, 14) << "13 frames of stepping its sparks, then the end";
}

TEST_F(BladeGlow, EachFrameAnEmitterAddsASparkThatGrowsByFourAndRises) {
  ASSERT_NE(raised_blade(player), nullptr);
  const auto emitters = effects(kSparks);
  ASSERT_FALSE(emitters.empty());
  EffectInstance* e = emitters[0];
  // The first step just allocates the pool. Before it, buffer does not yet point to one.
  step({e});  // its pool
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->count, 100);
  EXPECT_EQ(pool->active_head, kParticleNone) << "no spark on the first frame";
  // Sparks whose life ran out are freed; the first one to last three frames is followed.
  SpriteParticle* s = nullptr;
  float y0 = 0.0f;
  for (int tries = 0; tries < 20 && s == nullptr; ++tries) {
    step({e});
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
      auto* c = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
      // A scale of 4 marks a spark that has grown exactly once, so it is new this step. A life of
      // at least 3 lets it survive the two further steps measured below.
      if (c->scale == 4 && c->head.life >= 3) {
        s = c;
        y0 = c->position.y;
      }
    }
  }
  ASSERT_NE(s, nullptr);
  // The spark's velocity is stored directly behind its SpriteParticle in the pool entry.
  const Vec4 v = *reinterpret_cast<const Vec4*>(s + 1);
  EXPECT_GE(v.y, 0.5f);
  EXPECT_LE(v.y, 1.0f);
  // The spark has already risen once when y0 is read, so v.y is added to the allowed spread of 10.
  EXPECT_NEAR(y0, 100.0f, 10.0f + v.y) << "within 10 of its glow point";
  step({e}, 2);
  // One growth before and two since: 4 + 2 * 4 = 12.
  EXPECT_EQ(s->scale, 12);
  EXPECT_NEAR(s->position.y, y0 + 2 * v.y, 1e-4);
}

TEST_F(BladeGlow, AnEmitterWithoutRoomForItsPoolEndsAndGlowsEndWithTheirBlade) {
  PartObject* p = raised_blade(player);
  ASSERT_NE(p, nullptr);
  // Swapped after the effects exist but before any is stepped, so it is the emitter's pool of 100
  // sparks that finds no room.
  heap_init(game_heap(), emu::console_static_bytes(256, 16), 256);
  const auto emitters = effects(kSparks);
  ASSERT_FALSE(emitters.empty());
  step({emitters[0]});
  EXPECT_EQ(emitters[0]->flags & 0xc000, 0xc000);
  const auto glows = effects(kSteady);
  ASSERT_FALSE(glows.empty());
  step({glows[0]});
  // Shows the glow alive with its blade intact, so that the end below can come from nothing but
  // the blade's flag.
  EXPECT_FALSE(ended(glows[0]));
  p->flags |= 0x10;
  step({glows[0]});
  EXPECT_TRUE(ended(glows[0]));
}

TEST_F(BladeGlow, AfterAnAreaLoadTheBladeMakesItsGlowsAgain) {
  PartObject* p = raised_blade(player);
  ASSERT_NE(p, nullptr);
  while (EffectInstance* e = g_EffectManager.active_head.get()) effect_kill(e);
  // Killing the effects stands for the load that empties the pool; the part survives it, and its
  // hook must restore the same 6 glows and 3 emitters as the set-up.
  obj_code_call(p->area_start_hook, p);
  EXPECT_EQ(effects(kSteady).size(), 6u);
  EXPECT_EQ(effects(kSparks).size(), 3u);
}

}  // namespace
