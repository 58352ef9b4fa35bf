// em0d's effect set: what the spawners make, the casings' bounces and the muzzle fire's end.
#include "game/special/em0d_fx.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy_object.h"
#include "game/special/em0d.h"
#include "special_harness.h"

namespace {

using specialtest::EffectTrace;

// Calls em0d's effect spawners directly and checks the live EffectInstance list and its particle
// pools step by step. The fixture gives the enemy three scripted motions, and tests switch between
// them because the effects react to the current motion or its event bit; EffectTrace::step then
// advances the effects. make() clears the effects before it returns, so later counts cover what
// the test spawned. Ids hold the bank in the low byte, 0xff in bits 16 to 23 and the kind in the
// top byte, so id(2, 5) is 0x05ff0002.
constexpr uint32_t id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | 0xffu << 16 | uint32_t(kind) << 24;
}

// Matches the kind and the 0xff marker but not the bank. An empty result tells the tests that an
// effect has ended, so they check for it before reading a pointer kept from an earlier call.
std::vector<const EffectInstance*> of_kind(uint8_t kind) {
  std::vector<const EffectInstance*> v;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if ((e->id >> 24) == kind && ((e->id >> 16) & 0xff) == 0xff) v.push_back(e);
  return v;
}

class Em0dFx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({0, 2, 6, 16});
    // Every joint 300 above the root: the vents stand high over the ground.
    for (uint32_t j = 0; j < kEm0dJoints; ++j) spec_.joints.push_back({255, 2, 0, 300, 0});
    spec_.parts.assign(54, fixture::ModelPartSpec{});
  }
  EnemyObject* make() {
    Make m{0x0d};
    m.area = 0x208;
    m.position = {0, 0, 2000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e == nullptr) return nullptr;
    run_frames(e, 1);
    // Motion 43 alone carries the event bit 0x10 that opens the vents; 86 is the firing motion and
    // 85 stands for neither.
    std::vector<enemytest::MotionScript> scripts{{85, 400, {}}, {86, 400, {}}, {43, 400, {0x10}}};
    motion_ = std::make_unique<enemytest::FakeMotion>(std::move(scripts));
    EXPECT_TRUE(motion_->install(e));
    // The mask has every category bit set. The step that follows lets the request take effect, so
    // effects from the first frame stay out of the counts.
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    return e;
  }
  // The heights of the live particles of the instance's pool, by entry index.
  static std::vector<std::pair<uint16_t, float>> heights(const EffectInstance* e) {
    std::vector<std::pair<uint16_t, float>> v;
    // The tests pass only kind 0 instances, and the cast below relies on their entries being
    // SpriteParticle. An instance without a buffer gives an empty list.
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    if (pool == nullptr) return v;
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      ParticleEntry* entry = particle_entry(pool, i);
      v.push_back({i, reinterpret_cast<const SpriteParticle*>(entry)->position.y});
      i = entry->next;
    }
    return v;
  }
  fixture::ModelChunkSpec spec_;
  std::unique_ptr<enemytest::FakeMotion> motion_;
};

TEST_F(Em0dFx, SpawnersMakeTheirKindsBanksAndCategories) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  struct Case {
    void (*call)(EnemyObject*);
    std::vector<uint32_t> ids;
    uint32_t category;
  } cases[] = {
      {[](EnemyObject* o) { em0d_fx_muzzle_spawn(o, 1); }, {id(16, 0), id(16, 1)}, 0x40200},
      {em0d_fx_smoke_spawn, {id(2, 5)}, 0x40000},
      {[](EnemyObject* o) { em0d_fx_break_spawn(o, 3); }, {id(2, 6)}, 0x40400},
      {[](EnemyObject* o) { em0d_fx_break_spawn(o, 6); }, {id(2, 7)}, 0x40400},
      {[](EnemyObject* o) { em0d_fx_dust_spawn(o, 0); }, {id(6, 8)}, 0x40200},
      {em0d_fx_sparks_spawn, {id(0, 9)}, 0x40200},
  };
  for (const Case& c : cases) {
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    c.call(e);
    std::vector<uint32_t> made;
    for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      if (((i->id >> 16) & 0xff) == 0xff) {
        made.push_back(i->id);
        EXPECT_EQ(i->category, c.category) << std::hex << i->id;
        EXPECT_EQ(effect_routine(i->update), em0d_fx_update);
        EXPECT_EQ(i->owner.get(), e);
      }
    // List order counts here: the muzzle case needs kind 0 before kind 1.
    EXPECT_EQ(made, c.ids);
  }
}

TEST_F(Em0dFx, CasingsBounceTwoToFiveTimes) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  std::set<uint32_t> seen;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    // The product spreads small seeds over the whole word: 1 gives 0x9e3779b9 and 2 wraps to
    // 0x3c6ef372.
    g_System.fast_random[0] = seed * 0x9e3779b9u;
    motion_->start(e, 86);
    em0d_fx_muzzle_spawn(e, 0);
    EffectTrace trace;
    trace.step(1);  // one casing
    // Leaving motion 86 after one update stops further casings, so entry 0 below stays the same
    // particle.
    motion_->start(e, 85);
    const std::vector<const EffectInstance*> c = of_kind(0);
    ASSERT_EQ(c.size(), 1u);
    const float floor = e->position.y;
    uint32_t landings = 0;
    float last = heights(c[0]).at(0).second;
    for (int n = 0; n < 400 && !of_kind(0).empty(); ++n) {
      const auto h = heights(c[0]);
      if (h.empty()) break;
      // Counts a crossing from above the floor to it or below. With the floor at 0, heights 3, 0,
      // 0 count once, because the second 0 does not come from above.
      if (h[0].second <= floor && last > floor) ++landings;
      last = h[0].second;
      trace.step(1);
    }
    EXPECT_GE(landings, 2u) << seed;
    EXPECT_LE(landings, 5u) << seed;
    seen.insert(landings);
  }
  // Two to five allows four different counts; three of them among 24 seeds rule out a fixed
  // number.
  EXPECT_GE(seen.size(), 3u) << "the count comes from the draw";
}

TEST_F(Em0dFx, MuzzleFireEndsWithTheFiringMotionLeavingOneAfterSmoke) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  motion_->start(e, 86);
  em0d_fx_muzzle_spawn(e, 1);
  EffectTrace trace;
  trace.step(6);
  ASSERT_EQ(of_kind(1).size(), 1u);
  EXPECT_EQ(of_kind(3).size(), 0u);
  const EffectInstance* casings = of_kind(0).at(0);
  const int32_t flying = EffectTrace::live_particles(casings);
  // With no casing in flight the equal counts below would prove nothing.
  ASSERT_GT(flying, 0);
  motion_->start(e, 85);
  trace.step(1);
  EXPECT_TRUE(of_kind(1).empty()) << "the fire ends in the first update without motion 86";
  EXPECT_EQ(trace.born(7, 3), 1u);
  ASSERT_EQ(of_kind(0).size(), 1u);
  EXPECT_EQ(EffectTrace::live_particles(casings), flying) << "no new casings, none dropped";
  const auto before = heights(casings);
  trace.step(1);
  const auto after = heights(casings);
  ASSERT_EQ(after.size(), before.size());
  bool moved = false;
  for (size_t i = 0; i < after.size(); ++i) moved = moved || after[i].second != before[i].second;
  EXPECT_TRUE(moved) << "the casings in flight go on";
}

// The vent jets wait for the motion's vent bit, emit four particles every second update while it
// lasts and end with their last particle once it goes.
TEST_F(Em0dFx, VentJetsRunWhileTheVentBitLasts) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  motion_->start(e, 85);
  em0d_fx_smoke_spawn(e);
  EffectTrace trace;
  trace.step(3);
  ASSERT_EQ(of_kind(5).size(), 1u);
  const EffectInstance* jets = of_kind(5)[0];
  EXPECT_EQ(EffectTrace::live_particles(jets), 0) << "no jets before the vents open";
  motion_->start(e, 43);
  trace.step(4);
  // Four updates with the bit set emit twice, four particles each time: 2 * 4 = 8.
  EXPECT_EQ(EffectTrace::live_particles(jets), 8);
  motion_->start(e, 85);
  int32_t last = EffectTrace::live_particles(jets);
  uint32_t n = 0;
  for (; n < 100 && !of_kind(5).empty(); ++n) {
    trace.step(1);
    // The step may have ended the instance, so `jets` is read only after this check.
    if (of_kind(5).empty()) break;
    const int32_t now = EffectTrace::live_particles(jets);
    EXPECT_LE(now, last) << "no new jets once the bit has gone";
    last = now;
  }
  EXPECT_TRUE(of_kind(5).empty());
  // n counts the steps by which the jets outlived the bit; 0 would mean they were cut off at once.
  EXPECT_GT(n, 0u);
}

}  // namespace
