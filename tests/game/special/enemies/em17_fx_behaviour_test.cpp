// em17's effect behaviours: the emitters' timing and turned children, the ground wave and the
// falling debris, the charge with its orbs and their strike, the arcs and the body emitters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/special/em17.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_fx_internal.h"
#include "game/special/em17_layout.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::EffectTrace;
using specialtest::parts_fake;

constexpr uint8_t kChild = 48;  // family 3's emitter children

// Shared ground for the tests below: each starts an effect by hand, steps the effect manager with
// an EffectTrace, and reads back what was alive or born in a pass. Passes count from 1 for each
// new trace, so an expected pass number holds only if the trace starts right after the spawn.
class Em17FxRun : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({0, 2, 5, 6, 22});
    // Both are global state that changes how the body glow wave ends: the bit is event mode and
    // 3073 the defeat flag. They start cleared here, and the one test that sets them puts them
    // back.
    state_word_a() &= ~0x40000000u;
    game_flag_clear(3073);
    // The joints are spread 10 apart, from 0 for the first to 400 for the last of the 41, so
    // effects placed at different joints get different positions.
    for (uint32_t j = 0; j < 41; ++j)
      spec_.joints.push_back(
          {uint8_t(j == 0 ? 255 : 0), 2, j == 0 ? 0.0f : 10.0f * float(j), 0, 0});
    spec_.parts.assign(97, fixture::ModelPartSpec{});
  }
  // em17 past its init in a plain area, with nothing of its own on the effect list.
  EnemyObject* em17() {
    Make m{0x17};
    m.area = 0x302;
    m.position = {0, 0, 2000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    // Returns null when the enemy could not be made, so callers assert on the result before they
    // use it.
    if (e == nullptr) return nullptr;
    // One frame takes em17 through its init. The clear after it drops the effects made on the way,
    // which would otherwise be counted by the test.
    run_frames(e, 1);
    clear();
    return e;
  }
  static void clear() {
    effect_end_category(0xffffffffu);
    // The pass runs in a throwaway trace, so the caller's own trace still begins at pass 1.
    EffectTrace().step(1);
  }
  // Collects in active-list order, which the body emitter test relies on for its two emitters. The
  // pointers are raw: once an instance has ended they serve only as a key into a trace.
  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (em17fx_kind(e->id) == kind) v.push_back(e);
    return v;
  }
  // The passes (1-based) in which the trace saw kind-`kind` instances born.
  static std::vector<uint32_t> born_passes(const EffectTrace& t, uint32_t passes, uint8_t kind) {
    std::vector<uint32_t> v;
    // A pass is listed once however many instances were born in it, so this checks the timing of
    // births and not their number.
    for (uint32_t k = 1; k <= passes; ++k)
      if (t.born(k, kind) != 0) v.push_back(k);
    return v;
  }
  static std::vector<uint32_t> range(uint32_t a, uint32_t b) {
    std::vector<uint32_t> v;
    // Both ends are included: range(3, 6) gives 3, 4, 5, 6.
    for (uint32_t k = a; k <= b; ++k) v.push_back(k);
    return v;
  }
  fixture::ModelChunkSpec spec_;
};

TEST_F(Em17FxRun, BurstEmittersEmitFromTheirThirdUpdateAndEndByVariant) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  struct Case {
    uint8_t variant;
    uint32_t last_emission, end;
  };
  // Variant 0 emits in passes 3 to 10 and is gone in pass 11; variant 1 emits in 3 to 6 and is
  // gone in 7. The two passes stepped beyond the end would show a late emission.
  for (const Case& c : {Case{0, 10, 11}, Case{1, 6, 7}}) {
    clear();
    c.variant == 0 ? em17fx_spawn_a3_plain(o) : em17fx_spawn_a3(o);
    EffectTrace t;
    t.step(c.end + 2);
    EXPECT_EQ(born_passes(t, c.end + 2, kChild), range(3, c.last_emission)) << int(c.variant);
    EXPECT_EQ(t.alive(c.end - 1, 3), 1u) << int(c.variant);
    EXPECT_EQ(t.alive(c.end, 3), 0u) << int(c.variant);
  }
}

TEST_F(Em17FxRun, GridEmitterWaitsItsDelayThenStepsFortyOneTimes) {
  EffectInstance* e = em17fx::make_emitter(4, nullptr, 70, 7);
  ASSERT_NE(e, nullptr);
  // The emitter is made without an owner, so its place has to be given here.
  e->position = {2018, 1884, 1998, 1};
  EffectTrace t;
  t.step(115);
  const std::vector<specialtest::EffectRow> rows = t.of(e);
  ASSERT_EQ(rows.size(), 112u) << "alive after pass 112, killed in pass 113";
  // Rows count from 0 and passes from 1, so row 69 is pass 70. With a delay of 70, pass 71 does
  // the set-up and the 41 steps fill passes 72 to 112, which makes the 112 rows.
  EXPECT_EQ(rows[69].flags, 0) << "pass 70 still waits";
  EXPECT_EQ(rows[70].flags, 0x0800) << "pass 71 sets it up from the description";
  const std::vector<uint32_t> emitted = born_passes(t, 115, kChild);
  ASSERT_FALSE(emitted.empty());
  EXPECT_GE(emitted.front(), 72u);
  EXPECT_LE(emitted.back(), 112u);
}

// Description 1 decodes its emission count to 0: each emission still makes one child.
TEST_F(Em17FxRun, AnEmissionOfCountZeroMakesOneChild) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  em17fx_spawn_a1(o);
  EffectTrace t;
  t.step(5);
  for (uint32_t k = 3; k <= 5; ++k) EXPECT_EQ(t.born(k, kChild), 1u) << k;
  EXPECT_EQ(t.born(2, kChild), 0u);
}

// The launch direction of a child for the description's pitch and a yaw.
Vec4 launch(int32_t pitch, int32_t yaw) {
  // Angles run 4096 to the turn, so adding 2048 to a yaw faces the other way, and a pitch of 4016
  // is 80 units short of a full turn, about 7 degrees. The vector's w of 0 makes it a direction.
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{int16_t(pitch), int16_t(yaw), 0});
  Vec4 d;
  Vu0ApplyMatrix(d, m, Vec4{0, 0, 1, 0});
  return d;
}
// The manager's motion pulls the children down, so only their heading is compared.
void expect_along(const EffectInstance* c, const Vec4& d, const char* what) {
  const Vec4& v = c->velocity;
  const float len = std::sqrt(v.x * v.x + v.z * v.z);
  const float want = std::sqrt(d.x * d.x + d.z * d.z);
  // Guards the divisions below. A failed ASSERT in a helper leaves the helper and not the test, so
  // the caller goes on to its next child.
  ASSERT_GT(len, 0.0f) << what;
  EXPECT_NEAR(v.x / len, d.x / want, 1e-3f) << what;
  EXPECT_NEAR(v.z / len, d.z / want, 1e-3f) << what;
}

TEST_F(Em17FxRun, PointEmitterTurnsItsChildrenHalfATurnFromTheOwner) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  // A yaw of 0 alone could not show that the owner's facing is added. With 1000 the children must
  // head along 1000 + 2048 = 3048.
  for (int16_t yaw : {int16_t(0), int16_t(1000)}) {
    clear();
    o->angles.y = yaw;
    em17fx_spawn_a5(o, Vec4{0, 0, 0, 1});
    EffectTrace().step(6);  // its description pauses a frame or two before it emits
    const std::vector<EffectInstance*> children = of_kind(kChild);
    ASSERT_FALSE(children.empty()) << yaw;
    for (const EffectInstance* c : children) expect_along(c, launch(4016, yaw + 2048), "a5");
  }
}

TEST_F(Em17FxRun, WaveLivesByModeAndLaysSixtyFourMarks) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  struct Case {
    uint8_t mode;
    uint32_t life;
  };
  // Mode 1 lasts longest: alive in pass 73 and gone in 74, against 41 and 42 for modes 0 and 2.
  // The number of marks does not follow the life; it is 64 for each mode.
  for (const Case& c : {Case{1, 74}, Case{0, 42}, Case{2, 42}}) {
    clear();
    em17fx_spawn_b0(o, c.mode);
    EffectTrace t;
    t.step(c.life + 1);
    EXPECT_EQ(t.alive(c.life - 1, 0), 1u) << int(c.mode);
    EXPECT_EQ(t.alive(c.life, 0), 0u) << int(c.mode);
    uint32_t marks = 0;
    // Kind 3 stands for the wave's marks here but for the emitter itself in the burst test, so
    // leftovers would spoil the sum. The clear at the top of the loop prevents that.
    for (uint32_t k = 1; k <= c.life + 1; ++k) marks += t.born(k, 3);
    EXPECT_EQ(marks, 64u) << int(c.mode);
    // Dust, kind 2, comes in pairs: two in pass 1, none in pass 2, two again in pass 4.
    EXPECT_EQ(t.born(1, 2), 2u);
    EXPECT_EQ(t.born(2, 2), 0u);
    EXPECT_EQ(t.born(4, 2), 2u);
  }
}

TEST_F(Em17FxRun, DustBelowTheRiseHeightOnlySlides) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  struct Case {
    float owner_y;  // the floor the dust takes; its joints stay where the frame put them
    bool rises;
  };
  for (const Case& c : {Case{0, false}, Case{-300, true}}) {
    clear();
    o->position.y = c.owner_y;
    // The dust's pitch and yaw spread are drawn: a fixed seed keeps them off the flat and
    // straight draws, whatever the suites before left in the generator.
    specialtest::RandomScript().seed(7);
    em17fx_spawn_b0(o, 0);
    EffectTrace t;
    t.step(1);  // the wave makes its first dust
    // Picked up straight after pass 1, so it holds just the first pair. The wave makes more dust
    // during the six passes that follow, and that is not followed here.
    const std::vector<EffectInstance*> dust = of_kind(2);
    ASSERT_EQ(dust.size(), 2u);
    t.step(6);
    for (const EffectInstance* d : dust) {
      const std::vector<specialtest::EffectRow> rows = t.of(d);
      ASSERT_GE(rows.size(), 6u);
      const bool moved = rows.back().pos.y != rows.front().pos.y;
      const bool grew = rows.back().scale != rows.front().scale;
      EXPECT_EQ(moved, c.rises) << c.owner_y;
      if (!c.rises) {
        EXPECT_FALSE(grew);
      }
      EXPECT_NE(rows.back().pos.x, rows.front().pos.x) << "it always slides";
    }
  }
  o->position.y = 0;
}

TEST_F(Em17FxRun, FallingDebrisHalvesTwiceBelowTheArenaFloorThenEnds) {
  // The debris is spawned at a height of 500, already under the arena's floor, so its phase
  // changes depend on whether it still climbs.
  g_AreaState.area = 0x70b;
  em17fx_spawn_b30(Vec4{0, 500, 0, 1}, 0);
  std::vector<EffectInstance*> pieces = of_kind(30);
  ASSERT_GE(pieces.size(), 8u);
  EffectInstance* e = pieces.front();
  uint32_t pass = 0;
  Vec4 vel{};
  // Rising: nothing halves while it climbs.
  do {
    // Keeps the velocity from before the update. When the loop ends, vel is the last rising
    // velocity and the piece already holds the first halved one. A sideways speed of 8 would read
    // 4 after this update and 2 after the next.
    vel = e->velocity;
    EffectTrace().step(1);
    ++pass;
    ASSERT_LT(pass, 100u);
  } while (em17fx_phase(e) == 1);
  EXPECT_EQ(em17fx_phase(e), 2);
  EXPECT_GE(vel.y, 0.0f) << "it rose until this update";
  EXPECT_LT(e->velocity.y, 0.0f) << "the first falling update";
  EXPECT_FLOAT_EQ(e->velocity.x, vel.x * 0.5f);
  vel = e->velocity;
  EffectTrace().step(1);
  EXPECT_EQ(em17fx_phase(e), 3);
  EXPECT_FLOAT_EQ(e->velocity.x, vel.x * 0.5f);
  // A fresh trace covers just this pass, and an instance that ends during a pass leaves no row for
  // it, so an empty result means it ended here.
  EffectTrace t;
  t.step(1);
  EXPECT_TRUE(t.of(e).empty()) << "ends on the update after";
}

TEST_F(Em17FxRun, ChargeReleasesSixteenOrbsAndOnlyGroupZeroHovers) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  em17_work(o)->charge_active = 1;
  em17fx_spawn_b5(o, 0, 400.0f);
  EffectTrace t;
  t.step(1);
  uint32_t chain = 0;
  // Kind 13 is used for more than the chain, so the selector picks out the chain's own 32.
  for (EffectInstance* s : of_kind(13)) chain += em17fx_params<Em17FxB13Params>(s)->sel < 4;
  EXPECT_EQ(chain, 32u);
  t.step(399);
  const EffectInstance* charge = nullptr;
  for (const specialtest::EffectRow& r : t.rows)
    if (r.kind == 7) charge = r.instance;
  ASSERT_NE(charge, nullptr);
  const std::vector<specialtest::EffectRow> glow = t.of(charge);
  // Row 90 is the 91st update: alpha has gone from 32 to 32 + 91 = 123. Row 91 is the release.
  // Scale then drops from 384 to 320, and at 64 an update it reaches 0 on the sixth, which leaves
  // no row: 92 rows plus 5 make 97.
  ASSERT_EQ(glow.size(), 97u) << "the release on its 92nd update, then six of shrinking";
  EXPECT_EQ(glow[90].alpha, 0x20 + 91) << "one step of alpha an update";
  EXPECT_EQ(glow[90].scale, 384) << "its growth stops at 384";
  EXPECT_EQ(glow[91].phase, 2);
  EXPECT_EQ(glow[92].scale, 320);
  EXPECT_EQ(t.born(91, 12), 0u);
  EXPECT_EQ(t.born(92, 12), 16u);
  EXPECT_EQ(t.born(92, 11), 1u);
  // Hover updates of each orb that reached phase 2.
  std::vector<uint32_t> hovers;
  std::vector<const EffectInstance*> seen;
  for (const specialtest::EffectRow& r : t.rows)
    if (r.kind == 12 && r.born) seen.push_back(r.instance);
  // Counts the rows an orb spends in phase 2 and takes off the one in which it arrived, so an orb
  // that moves on at once is recorded as 0. Orbs that never reach the phase are left out. The four
  // that do leave 30 updates apart, and sorting removes any dependence on the order of birth.
  for (const EffectInstance* orb : seen) {
    uint32_t n = 0;
    for (const specialtest::EffectRow& r : t.of(orb)) n += r.phase == 2;
    if (n != 0) hovers.push_back(n - 1);  // the update it arrived in
  }
  std::sort(hovers.begin(), hovers.end());
  EXPECT_EQ(hovers, (std::vector<uint32_t>{0, 30, 60, 90}));
}

// An orb at its strike with shards about it: those of variant 0 within 150 are overloaded.
TEST_F(Em17FxRun, StrikeOverloadsNearFreeShardsAndEndsTheHoveringOrbs) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  const Vec4 at{300, 400, 2000, 1};
  struct Shard {
    float dx;
    uint8_t variant;
    bool struck;
  };
  // Shards at 100 and -140 are within reach; the one at 50 is spared by its variant and the one at
  // 160 by its distance. They lie at height 0 with the orb at 400, so the reach of 150 is measured
  // on the level and ignores height.
  const Shard shards[] = {{100, 0, true}, {-140, 0, true}, {50, 1, false}, {160, 0, false}};
  std::vector<GameObject*> made;
  for (const Shard& s : shards) {
    GameObject* p = parts_fake.part("shard", o, 0xf5, 0);
    ASSERT_NE(p, nullptr);
    p->sub = s.variant;
    p->position = {at.x + s.dx, 0, at.z, 1};
    made.push_back(p);
  }
  // Puts an orb straight into a phase, with its timer, so no charge or flight has to be run first.
  auto orb = [&](uint8_t phase, int16_t timer) {
    EffectInstance* e = em17fx::make_b(22, 12);
    e->owner = o;
    e->position = at;
    em17fx_phase(e) = phase;
    em17fx_params<Em17FxB12Params>(e)->timer = timer;
    return e;
  };
  EffectInstance* hovering = orb(2, 50);
  EffectInstance* striking = orb(3, 0);
  g_seams.sounds.clear();
  EffectTrace t;
  t.step(8);
  EXPECT_EQ(t.born(1, 16), 2u);
  EXPECT_EQ(t.born(1, 17), 16u);
  EXPECT_EQ(t.born(1, 10), 3u);
  // State 4 is what an overloaded shard is left in. Each of the two struck shards also accounts
  // for one overload sound below, while the strike itself sounds once.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->state == 4, shards[i].struck) << i;
  EXPECT_EQ(em17_work(o)->shard_struck, 1);
  uint32_t overload = 0, strike = 0;
  for (const auto& s : g_seams.sounds) {
    overload += s.id == 0x19001702;
    strike += s.id == 0x18001702;
  }
  EXPECT_EQ(overload, 2u);
  EXPECT_EQ(strike, 1u);
  EXPECT_EQ(t.of(hovering).size(), 1u) << "the hovering orb ends on the next update";
  // Six rows mean it is gone in pass 7. An orb that strikes with no shard about lasts longer: the
  // bolt test further down requires more than 10 rows.
  EXPECT_EQ(t.of(striking).size(), 6u) << "the striking orb ends in its sixth update after it";
  for (uint32_t k = 2; k <= 8; ++k) EXPECT_EQ(t.born(k, 13), 0u) << "no spark spray";
}

TEST_F(Em17FxRun, ArcWithoutRoomForItsTrailEndsWithoutMarkers) {
  // The allocator is copied by value and the copy written back after the two passes, so the tiny
  // heap serves the arc alone. Its 64 bytes are too few for the trail, which makes the allocation
  // fail.
  const HeapAllocator saved = *game_heap();
  constexpr uint32_t kTiny = 64;
  heap_init(game_heap(), emu::console_static_bytes(kTiny, 16), kTiny);
  EffectInstance* arc = em17fx::make_b(22, 17);
  ASSERT_NE(arc, nullptr);
  arc->prev_position = {500, 0, 0, 1};
  EffectTrace t;
  t.step(2);
  *game_heap() = saved;
  EXPECT_TRUE(t.of(arc).empty());
  EXPECT_EQ(t.born(1, 9), 0u);
}

TEST_F(Em17FxRun, BodyEmittersStartAtListPositionsEighteenAndTwentyThree) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  em17_work(o)->glow_active = 1;
  o->angles.y = 300;
  em17fx_spawn_b37(o);
  EffectTrace t;
  t.step(12);
  EXPECT_EQ(born_passes(t, 12, 8), (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(t.alive(9, 37), 1u);
  EXPECT_EQ(t.alive(10, 37), 0u);
  // List order puts the emitter born in pass 4 before the one from pass 5. These pointers are
  // finished with before the loop below clears the list.
  std::vector<EffectInstance*> emitters = of_kind(8);
  ASSERT_EQ(emitters.size(), 2u);
  EXPECT_EQ(em17fx_variant(emitters[0]), 18);
  EXPECT_EQ(em17fx_variant(emitters[1]), 23);
  // Their children leave at the joint's turn from em17's facing.
  const int32_t turn[2] = {1024, 3072};
  // Each emitter is made alone on a cleared list so that its children cannot be mistaken for the
  // other's. With em17 facing 300 the expected yaws are 1324 and 3372, a quarter and three
  // quarters of a turn round.
  for (int k = 0; k < 2; ++k) {
    clear();
    EffectInstance* m = em17fx::make_emitter(8, o, uint8_t(k == 0 ? 18 : 23), 10);
    ASSERT_NE(m, nullptr);
    EffectTrace().step(16);  // past its description's first pause
    const std::vector<EffectInstance*> children = of_kind(kChild);
    ASSERT_FALSE(children.empty()) << k;
    for (const EffectInstance* c : children) expect_along(c, launch(1376, 300 + turn[k]), "a8");
  }
}

}  // namespace

namespace {

TEST_F(Em17FxRun, BoltsEndWithTheirOrbAndMarkersFadeAfterIt) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  EffectInstance* orb = em17fx::make_b(22, 12);
  ASSERT_NE(orb, nullptr);
  orb->owner = o;
  orb->position = {300, 400, 2000, 1};
  em17fx_phase(orb) = 3;  // the strike, with no shard about
  EffectInstance* ground = em17fx::make_b(22, 9);
  ASSERT_NE(ground, nullptr);
  em17fx::set_parent(ground, orb);
  EffectTrace t;
  t.step(40);
  const size_t orb_life = t.of(orb).size();
  // The bounds give the comparisons below their meaning. Were the orb still alive in pass 40,
  // everything would show 40 rows and the equal lives would prove nothing.
  ASSERT_GT(orb_life, 10u);
  ASSERT_LT(orb_life, 40u);
  EXPECT_EQ(t.of(ground).size(), orb_life) << "the ground marker ends at once with it";
  uint32_t bolts = 0, fading = 0;
  for (const specialtest::EffectRow& r : t.rows) {
    if (!r.born) continue;
    const size_t life = t.of(r.instance).size();
    if (r.kind == 10) {
      ++bolts;
      EXPECT_EQ(life, orb_life) << "a bolt lives as long as its orb";
    }
    // The hand-made ground marker is of the same kind as the strike's own markers but follows the
    // opposite rule, so it is kept out of this count.
    if (r.kind == 9 && r.instance != ground) {
      ++fading;
      EXPECT_GT(life, orb_life) << "a strike marker fades after it";
    }
  }
  EXPECT_EQ(bolts, 3u);
  EXPECT_EQ(fading, 3u);
}

TEST_F(Em17FxRun, BreakingTheCoreEndsItsSparksAndGlows) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  em17fx_spawn_b23(o);
  EffectTrace t;
  t.step(30);
  EXPECT_EQ(born_passes(t, 7, 24), (std::vector<uint32_t>{1, 4, 7})) << "a spark every third";
  std::vector<EffectInstance*> glows = of_kind(27);
  ASSERT_EQ(glows.size(), 4u);
  for (EffectInstance* g : glows) {
    const uint8_t sel = em17fx_params<Em17FxB27Params>(g)->sel;
    EXPECT_EQ(em17fx::alpha(g), sel == 3 ? 4 : 16) << int(sel);
  }
  // A negative value for the first part is the broken core. The trace has run 30 passes, so the
  // emitter, its sparks and its glows must all be gone in pass 31.
  em17_work(o)->part_hp[0] = -1;
  t.step(1);
  for (uint8_t kind : {23, 24, 27}) EXPECT_EQ(t.alive(31, kind), 0u) << int(kind);
}

TEST_F(Em17FxRun, FloorGlowsFadeOneStepEverySecondUpdateOnceTheirOwnerLets) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  GameObject* shard = parts_fake.part("shard", o, 0xf5, 0);
  ASSERT_NE(shard, nullptr);
  em17fx_spawn_b15(shard, Vec4{0, 0, 0, 1});
  EffectInstance* glow = of_kind(15).front();
  EffectTrace t;
  t.step(3);
  const uint8_t lit = em17fx::alpha(glow);
  EXPECT_EQ(t.of(glow).front().alpha, lit) << "no fade while the shard lies";
  // Moving the shard on to this routine is what lets the glow fade. The first step comes in the
  // very next update: a glow lit at 100 would read 99, 99, 98, 98.
  shard->routine = 2;
  t.step(4);
  const std::vector<specialtest::EffectRow> rows = t.of(glow);
  ASSERT_EQ(rows.size(), 7u);
  const uint8_t want[4] = {uint8_t(lit - 1), uint8_t(lit - 1), uint8_t(lit - 2), uint8_t(lit - 2)};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rows[3 + k].alpha, want[k]) << k;
  // A held character's glow fades once its interaction is over (this player is in none).
  em17fx_spawn_limb_glows(player);
  EffectTrace held;
  held.step(1);
  EXPECT_EQ(held.alive(1, 26), 0u) << "the limb glows end at once";
  for (EffectInstance* g : of_kind(15))
    if (em17fx_params<Em17FxB15Params>(g)->sel == 1) EXPECT_EQ(em17fx_phase(g), 2);
}

TEST_F(Em17FxRun, BodyGlowWaveLightsOneGroupPerUpdateAndSweepsAgain) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  em17_work(o)->glow_active = 1;
  em17fx_spawn_b36(o);
  EffectTrace t;
  t.step(44);
  // Births in the first ten passes of a sweep, 46 in all. Passes 11 to 42 are quiet, so the sweep
  // repeats every 42 passes.
  const uint32_t groups[10] = {1, 3, 7, 7, 7, 5, 5, 5, 5, 1};
  for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(t.born(k + 1, 39), groups[k]) << k;
  for (uint32_t k = 11; k <= 42; ++k) EXPECT_EQ(t.born(k, 39), 0u) << k;
  EXPECT_EQ(t.born(43, 39), 1u) << "the sweep starts again";
  // Cleared after pass 44, the second of the new sweep. That sweep's tenth and last group falls in
  // pass 43 + 9 = 52, and the wave ends in the pass after.
  em17_work(o)->glow_active = 0;
  t.step(12);
  EXPECT_EQ(t.alive(52, 36), 1u) << "a sweep under way is finished";
  EXPECT_EQ(t.born(52, 39), 1u);
  EXPECT_EQ(t.alive(53, 36), 0u);
}

TEST_F(Em17FxRun, InEventModeTheWaveIgnoresTheDefeatFlagAndEndsByItsOwn) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  g_AreaState.area = 0x70b;
  game_flag_set(3073);
  game_flag_clear(3081);
  struct Case {
    bool event;
    bool ends_on_defeat;
  };
  // The defeat flag is set before either spawn. In event mode the wave outlives it and ends when
  // 3081 is set; outside event mode it is gone in its first pass.
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    clear();
    c.event ? state_word_a() |= 0x40000000u : state_word_a() &= ~0x40000000u;
    em17fx_spawn_b36(o);
    EffectTrace t;
    t.step(1);
    EXPECT_EQ(t.alive(1, 36), c.ends_on_defeat ? 0u : 1u) << c.event;
    game_flag_set(3081);
    t.step(1);
    EXPECT_EQ(t.alive(2, 36), 0u) << c.event;
    game_flag_clear(3081);
  }
  state_word_a() &= ~0x40000000u;
  game_flag_clear(3073);
}

TEST_F(Em17FxRun, BodyGlowFadesByAQuarterAndWandersWhenItsOwnerGoes) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  EffectInstance* g = em17fx::make_b(5, 39);
  ASSERT_NE(g, nullptr);
  g->colour = 0x7f497b96;
  em17fx_params<Em17FxB39Params>(g)->life = 3;
  EffectTrace t;
  t.step(9);
  const std::vector<specialtest::EffectRow> rows = t.of(g);
  ASSERT_EQ(rows.size(), 7u);
  // The colour's top byte, 0x7f, is the alpha of 127. It holds for the life of 3, then falls by a
  // quarter, 31, an update: 96, 65, 34, 3. The next step would pass zero, so the glow ends after
  // seven rows.
  const uint8_t alphas[7] = {127, 127, 127, 96, 65, 34, 3};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(rows[k].alpha, alphas[k]) << k;

  EffectInstance* w = em17fx::make_b(5, 39);
  ASSERT_NE(w, nullptr);
  w->owner = o;
  w->colour = 0x7f497b96;
  em17fx_params<Em17FxB39Params>(w)->life = 30;
  EffectTrace().step(1);
  const Vec4 stood = w->position, jitter = w->velocity;
  o->flags |= 0x10;
  EffectTrace().step(1);
  EXPECT_EQ(w->owner.get(), nullptr);
  EXPECT_EQ(w->position.x, stood.x) << "it stays where it was for that update";
  // The velocity is replaced in the update that drops the owner but is first added to the position
  // in the next one. Adding it at once would break the check that the glow stays put for that
  // update.
  const Vec4 next = w->velocity;
  EffectTrace().step(1);
  EXPECT_FLOAT_EQ(w->position.x, stood.x + next.x);
  EXPECT_FLOAT_EQ(w->position.z, stood.z + next.z);
  EXPECT_NE(next.x, jitter.x);
  o->flags &= uint16_t(~0x10);
}

}  // namespace

namespace {

TEST_F(Em17FxRun, SmokeAndDebrisKeepTheirLimits) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  // Rising smoke grows to 767 at most and its rise slows by 0.038 an update.
  em17fx_spawn_b21(Vec4{0, 0, 0, 1});
  EffectInstance* smoke = of_kind(21).front();
  EffectTrace t;
  t.step(1);
  smoke->scale = 700;  // nine updates short of the limit
  float vy = smoke->velocity.y;
  // Forty updates run well past the nine needed to reach the limit, so the final size shows that
  // it is held there. The speed is compared with the previous update's, which keeps rounding from
  // building up.
  for (int k = 0; k < 40; ++k) {
    t.step(1);
    EXPECT_NEAR(smoke->velocity.y, vy - 0.038f, 1e-4f) << k;
    vy = smoke->velocity.y;
  }
  EXPECT_EQ(smoke->scale, 767);
  // Debris from above the owner's floor bounces once below it and ends below it again.
  clear();
  o->position.y = 0;
  em17fx_spawn_b28(o, Vec4{0, 20, 2000, 1}, 1);
  EffectInstance* piece = of_kind(28).front();
  EffectTrace d;
  uint32_t bounces = 0, passes = 0;
  bool alive = true;
  while (alive && passes < 200) {
    const uint8_t before = em17fx_phase(piece);
    d.step(1);
    ++passes;
    // The trace keeps the rows of an ended instance, so having rows does not mean alive; the last
    // row must belong to the pass just run.
    alive = !d.of(piece).empty() && d.of(piece).back().pass == passes;
    if (alive && before == 1 && em17fx_phase(piece) == 2) {
      ++bounces;
      EXPECT_LT(piece->position.y, 0.0f);
      EXPECT_GT(piece->velocity.y, 0.0f) << "thrown up again";
    }
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(bounces, 1u);
  // Falling arena debris fades by 8 below 1300 and ends below 1000.
  clear();
  em17fx_spawn_b29(Vec4{0, 1305, 0, 1}, 0);
  std::vector<EffectInstance*> falling = of_kind(29);
  ASSERT_FALSE(falling.empty());
  EffectInstance* f = falling.front();
  // Ends the piece's wait, so that it starts to fall within the 40 passes traced.
  em17fx_params<Em17FxB29Params>(f)->timer = 0;
  EffectTrace r;
  r.step(40);
  const std::vector<specialtest::EffectRow> rows = r.of(f);
  ASSERT_GE(rows.size(), 2u);
  for (size_t k = 1; k < rows.size(); ++k) {
    // Both rows must be below 1300, since the update that crosses the line need not have faded
    // yet. The height check holds because a piece that drops below 1000 ends in that update and
    // leaves no row.
    if (rows[k].pos.y < 1300 && rows[k - 1].pos.y < 1300)
      EXPECT_EQ(rows[k].alpha, rows[k - 1].alpha - 8) << k;
    EXPECT_GE(rows[k].pos.y, 1000.0f) << k;
  }
  EXPECT_LT(rows.size(), 40u);
}

}  // namespace

namespace {

// With the pool full, the slot of an orb that ends is the next one handed out: its bolt must not
// take the newcomer for its orb.
TEST_F(Em17FxRun, ABoltWhoseOrbSlotWasHandedOnEnds) {
  EnemyObject* o = em17();
  ASSERT_NE(o, nullptr);
  EffectInstance* orb = em17fx::make_b(22, 12);
  ASSERT_NE(orb, nullptr);
  orb->owner = o;
  em17fx_phase(orb) = 2;
  // Long enough that the orb cannot end by itself during the test; it has to go through the kill
  // below.
  em17fx_params<Em17FxB12Params>(orb)->timer = 100;
  EffectInstance* bolt = em17fx::make_b(22, 10);
  ASSERT_NE(bolt, nullptr);
  em17fx::set_parent(bolt, orb);
  EffectTrace().step(1);
  ASSERT_EQ(em17fx_phase(bolt), 1) << "the bolt has its trail";
  ASSERT_FALSE(em17fx::ended(bolt));
  const uint32_t idle = effect_routine_id(effect_noop_update);
  while (EffectInstance* filler = effect_create(em17fx_id(0, 45), 0x40000)) filler->update = idle;
  effect_kill(orb);
  // Takes the orb's old address, so the bolt's parent pointer again leads to a live instance. The
  // bolt has to tell by more than the address that its orb is gone.
  EffectInstance* newcomer = effect_create(em17fx_id(0, 45), 0x40000);
  ASSERT_EQ(newcomer, orb) << "the freed slot is the only one";
  newcomer->update = idle;
  EffectTrace t;
  t.step(1);
  EXPECT_TRUE(t.of(bolt).empty());
}

}  // namespace
