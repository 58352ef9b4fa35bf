// The arena minion's beam and shot as the program's kind table steps them: the beam's reach, its
// stop at a wall and at the arena's rim height, the volume near its end and its end with the
// firing; the shot's speed, life, floor burst, bounce off a guard and its turn when struck.
#include <gtest/gtest.h>

#include <cmath>

#include "../object/collision_probe_world.h"
#include "enemy_parts_world.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/hit_volume.h"
#include "game/part/em1d_parts.h"
#include "game/part/wp9e_wp9f.h"
#include "test_model.h"

namespace {

constexpr uint32_t kLaunchSound = 0x2b00f105, kFloorBurstSound = 0x2a00f105;

float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float distance(const Vec4& a, const Vec4& b) {
  return length(Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0});
}

class MinionParts : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    minion = static_cast<EnemyObject*>(make(2, 0x30));
    ASSERT_NE(minion, nullptr);
    minion->model = test::test_model(1, 1);
    aim(Vec4{500, 11000, 500, 1}, Vec4{0, 0, 1, 0}, Vec4{0, 1, 0, 0});
  }
  // The minion's joint 0 at `at`, facing `forward` with `up` as its second row.
  void aim(const Vec4& at, const Vec4& forward, const Vec4& up) {
    Mat4* j = model_world_matrix(minion->model.get(), 0);
    j->row[2] = forward;
    j->row[1] = up;
    j->row[0] = Vec4{up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                     up.x * forward.y - up.y * forward.x, 0};
    j->row[3] = at;
    minion->position = at;
  }
  Vec4 muzzle() const {
    const Mat4* j = model_world_matrix(minion->model.get(), 0);
    Vec4 out{};
    Vu0ApplyMatrix(out, *j, Vec4{0, 3, 36, 1});
    return out;
  }
  // The beam through its first frame, its firer firing.
  PartObject* beam() {
    minion->signal_flags = 0x1;
    auto* p = static_cast<PartObject*>(wp9e_spawn(minion));
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  PartObject* shot(uint32_t range, float speed) {
    sounds_clear();
    auto* p = static_cast<PartObject*>(wp9f_launch(minion, range, speed));
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  static MinionBeamWork* beam_work(PartObject* p) {
    return reinterpret_cast<MinionBeamWork*>(p->extra_work.get());
  }
  // The struck object's volume as the hit test leaves it on the part's first volume.
  void struck(PartObject* p, uint32_t partner_flags) {
    auto* target = static_cast<PartObject*>(make(4, 0x9c));
    ASSERT_NE(target, nullptr);
    part_dispatch(target);
    target->hit_volumes[0]->flags = partner_flags;
    p->hit_volumes[0]->record_count = 1;
    p->hit_volumes[0]->partners[0] = target->hit_volumes[0];
    p->hits_dealt = 1;
  }
  EnemyObject* minion = nullptr;
};

TEST_F(MinionParts, ABeamThatMeetsNothingEnds1800FromTheMuzzleAndHurtsOnlyNearItsEnd) {
  PartObject* p = beam();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->routine, kRoutineMain);
  part_dispatch(p);
  EXPECT_NEAR(distance(p->position, muzzle()), 1800.0f, 0.05f);
  EXPECT_NEAR(p->position.z, 500 + 1836, 0.05f);
  EXPECT_EQ(beam_work(p)->wall_hit, 0);
  EXPECT_EQ(p->attack.damage, 420);
  // The volume runs from 60 to 210 back from the end, radius 30: the muzzle's side of the beam
  // holds nothing that can be struck.
  const HitVolume* v = p->hit_volumes[0].get();
  EXPECT_EQ(v->active, 1);
  EXPECT_NEAR(distance(v->world_start, p->position), 60.0f, 0.05f);
  EXPECT_NEAR(distance(v->world_end, p->position), 210.0f, 0.05f);
  EXPECT_LT(distance(v->world_end, muzzle()), distance(v->world_start, muzzle()));
  EXPECT_FLOAT_EQ(v->start_radius, 30.0f);
  EXPECT_NEAR(distance(v->world_end, muzzle()), 1590.0f, 0.05f) << "nothing nearer the muzzle";
}

TEST_F(MinionParts, ABeamStopsAtAWallOrWhereItComesDownToTheRimHeight) {
  // Down and forward from above the arena's rim height.
  aim(Vec4{500, 10400, 500, 1}, Vec4{0, -0.6f, 0.8f, 0}, Vec4{0, 0.8f, 0.6f, 0});
  PartObject* down = beam();
  ASSERT_NE(down, nullptr);
  EXPECT_NEAR(down->position.y, 10262.38f, 0.01f);
  const Vec4 s = muzzle();
  // On the line from the muzzle.
  EXPECT_NEAR((down->position.z - s.z) / (down->position.y - s.y), 0.8f / -0.6f, 1e-3f);
  // Level toward the wall across x = 610.
  stage();
  aim(Vec4{100, 300, 500, 1}, Vec4{1, 0, 0, 0}, Vec4{0, 1, 0, 0});
  PartObject* wall = beam();
  ASSERT_NE(wall, nullptr);
  EXPECT_NEAR(wall->position.x, parttest::kWallX, 0.5f);
  EXPECT_EQ(beam_work(wall)->wall_hit, 1);
}

TEST_F(MinionParts, ABeamLastsWhileItsFirerFiresOrIsHeldInHitStop) {
  PartObject* p = beam();
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  minion->signal_flags = 0;
  minion->hit_stop = 3;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain) << "held in hit-stop";
  minion->hit_stop = 0;
  minion->hit_stop_prev = 0;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  // A hidden firer fires no beam at all.
  minion->flags |= kObjHidden;
  PartObject* none = beam();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->routine, kRoutineEnd);
}

TEST_F(MinionParts, AShotFliesAtItsSpeedFor180FramesOrBurstsOnTheFloor) {
  for (const uint32_t range : {0u, 6u}) {
    SCOPED_TRACE(range);
    PartObject* p = shot(range, 18.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(length(p->destination), 18.0f - 1e-3f);
    EXPECT_LT(length(p->destination), 18.0f + (range ? range : 1));
    EXPECT_NEAR(distance(p->position, muzzle()), 0.0f, 1e-3f);
    EXPECT_EQ(sounds(kLaunchSound), 1u);
    // Its launch frame, 180 frames of flight, the frame it stops and the frame it ends.
    EXPECT_EQ(run_out(p, 400), 183);
  }
  stage();
  aim(Vec4{300, 300, 300, 1}, Vec4{0, -1, 0, 0}, Vec4{0, 0, 1, 0});
  PartObject* p = shot(0, 20.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(run_out(p, 400), 1 + 14 + 1) << "it meets the floor on its 14th step of 20";
  EXPECT_EQ(sounds(kFloorBurstSound), 1u);
}

TEST_F(MinionParts, AGuardThrowsTheShotBackAndAStrikeOnItTurnsItOnItsThrower) {
  PartObject* p = shot(0, 20.0f);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  part_dispatch(p);
  struck(p, 0x8);
  part_dispatch(p);
  EXPECT_EQ(p->state, 1) << "still in flight";
  EXPECT_NEAR(p->destination.z, -20.0f, 1e-3f);
  EXPECT_NEAR(p->destination.x, 0.0f, 1e-3f);
  // Struck by the player: at its thrower at 50, as the player's attack.
  p->position = Vec4{500, 11000, 900, 1};
  p->hits_taken = 1;
  part_dispatch(p);
  EXPECT_NEAR(length(p->destination), 50.0f, 1e-3f);
  EXPECT_NEAR(p->destination.z, -50.0f, 1e-3f);
  EXPECT_EQ(p->hit_volumes[0]->kind, 5);
  EXPECT_EQ(p->attack.damage, 1000);

  // A struck shot that met no guard ends.
  PartObject* q = shot(0, 20.0f);
  part_dispatch(q);
  struck(q, 0);
  part_dispatch(q);
  EXPECT_EQ(q->state, 2);
}

TEST_F(MinionParts, WithItsThrowerGoneAStruckShotFliesAtTheSummonerElseStraightBack) {
  GameObject* summoner = make(2, kEm1dKind);
  ASSERT_NE(summoner, nullptr);
  summoner->model = test::test_model(1, 11);  // joint 10 at (100, 200, 300)
  PartObject* p = shot(0, 20.0f);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  obj_destroy(minion);
  obj_remove_marked_all();
  // Beside the summoner's joint 10, across its own flight.
  p->position = Vec4{600, 200, 280, 1};  // it moves on 20 first
  p->hits_taken = 1;
  part_dispatch(p);
  EXPECT_NEAR(p->destination.x, -50.0f, 1e-3f);
  EXPECT_NEAR(p->destination.z, 0.0f, 1e-3f);
  obj_destroy(summoner);
  obj_remove_marked_all();
  p->hits_taken = 1;
  const Vec4 before = p->destination;
  part_dispatch(p);
  EXPECT_NEAR(p->destination.x, -before.x, 1e-3f) << "no one to fly at: it reverses";
}

}  // namespace

namespace {

class MinionEffects : public MinionParts {
 protected:
  void SetUp() override {
    MinionParts::SetUp();
    // The beam's bank beside the persistent ones the part world lays.
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(16, {fixture::EffectFrame{0, 250}}));
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    ASSERT_NE(at, nullptr);
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), 0x1a, 0, uint32_t(blob.size()));
  }
  static uint32_t particles(EffectInstance* e) {
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool != nullptr ? pool->active_head : kParticleNone; i != kParticleNone;
         i = particle_entry(pool, i)->next)
      ++n;
    return n;
  }
};

TEST_F(MinionEffects, TheLaunchBurstSpraysItsParticlesAndTheGlowsOutliveTheShotOnlyAsAFade) {
  PartObject* p = shot(0, 20.0f);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);  // the launch burst
  ASSERT_EQ(effects(kWp9fBurstId).size(), 1u);
  EffectInstance* burst = effects(kWp9fBurstId)[0];
  EXPECT_EQ(effects(kWp9fGlowId).size(), 1u);
  EXPECT_EQ(effects(kWp9fGlowId2).size(), 1u);
  EXPECT_EQ(effects(kWp9fTrailId).size(), 1u);
  effects_step();
  const uint32_t n = particles(burst);
  EXPECT_GE(n, 48u);
  EXPECT_LE(n, 55u);
  for (int i = 0; i < 60 && !effects(kWp9fBurstId).empty(); ++i) effects_step();
  EXPECT_TRUE(effects(kWp9fBurstId).empty()) << "it ends with its last particle";
  // The shot gone, the glows fade out within their alpha over their steps.
  p->routine = kRoutineEnd;
  for (int i = 0; i < 20; ++i) effects_step();
  EXPECT_TRUE(effects(kWp9fGlowId).empty());
  EXPECT_TRUE(effects(kWp9fGlowId2).empty());
}

TEST_F(MinionEffects, TheBeamScorchesTheFloorAlongItsEndsPathUpToTheArenaEdge) {
  // Down onto the arena floor from above its centre, sweeping toward +x.
  aim(Vec4{11800, 10500, 11400, 1}, Vec4{0, -0.6f, 0.8f, 0}, Vec4{0, 0.8f, 0.6f, 0});
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 10900, 10900, 1800, 10240);
  probetest::load_chunk(spec, 11);
  PartObject* p = beam();
  ASSERT_NE(p, nullptr);
  effects_step();  // the beam's line is made
  ASSERT_EQ(effects(kWp9eBeamId).size(), 1u);
  const size_t first = effects(kWp9eScorchId).size();
  EXPECT_EQ(first, 1u) << "one mark while the end stands still";
  // The end moves 70 a frame: ten marks a frame.
  for (int f = 0; f < 3; ++f) {
    Mat4* j = model_world_matrix(minion->model.get(), 0);
    j->row[3].x += 70.0f;
    minion->signal_flags = 0x1;
    part_dispatch(p);
    effects_step();
  }
  EXPECT_GE(effects(kWp9eScorchId).size(), first + 30u);
  // Swept out past the rim, no marks are laid.
  Mat4* j = model_world_matrix(minion->model.get(), 0);
  j->row[3].x = 11800 + 1200;
  minion->signal_flags = 0x1;
  part_dispatch(p);
  effects_step();
  j->row[3].x += 70;
  minion->signal_flags = 0x1;
  part_dispatch(p);
  effects_step();
  for (const EffectInstance* e : effects(kWp9eScorchId)) {
    const float dx = e->position.x - 11800, dz = e->position.z - 11800;
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), 817.0f) << "a mark beyond the rim";
  }
}

}  // namespace
