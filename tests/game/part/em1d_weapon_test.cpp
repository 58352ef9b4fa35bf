// The arena summoner's weapon and body volumes as the program's kind table steps them: the hand's
// windows by the think sub-mode, the throw's landing point and arc, the landing and the ground
// effects of the lying weapon, the call back to the hand, and the body volumes' keys.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/em1d_parts.h"
#include "game/player/character_block.h"
#include "game/record/game_record.h"
#include "test_model.h"

namespace {

constexpr float kFloor = 10240.0f;
constexpr uint32_t kAttackKey = 0x80000000;

Vec4 joint0(const PartObject* p) { return model_world_matrix(p->model.get(), 0)->row[3]; }

class Em1dWeapon : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    difficulty_ = game_record().difficulty;
    game_record().difficulty = 1;
    summoner = static_cast<EnemyObject*>(make(2, kEm1dKind));
    ASSERT_NE(summoner, nullptr);
    summoner->position = Vec4{11800, kFloor, 11800, 1};
    summoner->flags |= kObjActive | kObjVisible;
    summoner->model = test::test_model(1, 21);
    motion_of(summoner);
    // The weapon's trail and the ground effects' banks, the persistent ones first.
    effect_tables_reset();
    const std::vector<uint8_t> blob = fixture::effect_blob(
        std::vector<std::vector<fixture::EffectFrame>>(4, {fixture::EffectFrame{0, 250}}));
    for (uint8_t bank : {0, 1, 2, 26}) {
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      ASSERT_NE(at, nullptr);
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
    }
    fields = em1d_part_fields(summoner);
    ASSERT_NE(fields, nullptr);
    work = em1d_work_of(summoner);
    ASSERT_NE(work, nullptr);
    meter_room = 5;
    ::PartWorld w = startup_world;
    w.player_meter_left = [] { return meter_room; };
    part_world_install(w);
  }
  void TearDown() override {
    game_record().difficulty = difficulty_;
    EnemyParts::TearDown();
  }
  // The weapon in the summoner's hand, through its first frame, its joint 0 at `at`.
  PartObject* weapon(const Vec4& at = Vec4{11800, 10400, 11800, 1}) {
    PartObject* p = part_create(summoner, kEm1dWeaponKind, 0, 1, 0, 0, 0);
    if (p == nullptr) return nullptr;
    p->model = test::test_model(1, 1);
    model_world_matrix(p->model.get(), 0)->row[3] = at;
    part_dispatch(p);
    return p;
  }
  // One frame of the part and its frame hook.
  static void step(PartObject* p) {
    part_dispatch(p);
    obj_code_call(p->frame_hook, p);
  }
  // Frames until the weapon's state leaves s, at most limit; the frames run.
  static int until_not(PartObject* p, uint8_t s, int limit = 400) {
    int n = 0;
    while (p->state == s && n < limit) {
      step(p);
      ++n;
    }
    return n;
  }
  // Family-6 ground effects of the pool by their type byte.
  static int ground_effects(uint8_t type) {
    int n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 16) == 6 && !(e->flags & kEffectKillAfter) && e->parameters[0] == type)
        ++n;
    return n;
  }
  EnemyObject* summoner = nullptr;
  Em1dPartFields* fields = nullptr;
  Em1dWork* work = nullptr;
  static inline int32_t meter_room = 0;

 private:
  uint8_t difficulty_ = 0;
};

TEST_F(Em1dWeapon, InTheHandItsBladeOpensOnTheKeyOnlyWhileTheThinkSubModeIsZeroOrOne) {
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->routine, kRoutineMain);
  EXPECT_EQ(p->sphere_flags & 0x8005u, 0x8005u);
  EXPECT_EQ(p->sphere_count, 1);
  struct Case {
    uint8_t think_sub;
    uint32_t keys;
    uint8_t action;
    uint32_t active;
    int32_t damage;
  } cases[] = {{0, kAttackKey, 2, 0x1, 480},
               {1, kAttackKey, 11, 0x1, 540},
               {1, 0, 2, 0x0, 0},
               {0, kAttackKey, 12, 0x0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.think_sub) * 100 + c.action);
    summoner->think_sub = c.think_sub;
    const parttest::PartFrame f = frame(p, {0, c.action});  // the window closes first
    EXPECT_EQ(f.active, 0u);
    const parttest::PartFrame g = frame(p, {c.keys, c.action});
    EXPECT_EQ(g.active, c.active);
    if (c.active != 0) EXPECT_EQ(g.damage, c.damage);
  }
  // Think sub-mode 2 leaves the blade as it is.
  summoner->think_sub = 0;
  frame(p, {0, 2});
  frame(p, {kAttackKey, 2});
  summoner->think_sub = 2;
  EXPECT_EQ(frame(p, {0, 2}).active, 0x1u);
}

TEST_F(Em1dWeapon, ItIsShownWithItsOwnerAndHiddenWhileThePlayerHoldsTheHeavyWeapon) {
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  step(p);
  EXPECT_NE(p->flags & kObjVisible, 0);
  summoner->flags &= uint16_t(~kObjVisible);
  step(p);
  EXPECT_EQ(p->flags & kObjVisible, 0);
  summoner->flags |= kObjVisible;
  pl_block_of(player)->actor_weapon_byte = 0x3a;
  summoner->think_sub = 0;
  frame(p, {kAttackKey, 2});
  obj_code_call(p->frame_hook, p);
  EXPECT_EQ(p->flags & kObjVisible, 0);
  EXPECT_EQ(active_mask(p), 0x1u) << "hidden, it still strikes";
  pl_block_of(player)->actor_weapon_byte = 0;
}

TEST_F(Em1dWeapon, ThrownItAimsAtTheFirstOfItsFourPointsWithinReachOfTheArenaCentre) {
  // Facing +z near the rim: the front and the 3072 point lie too far out, the back point is taken
  // before the 1024 one.
  Model* m = summoner->model.get();
  m->root.row[3] = Vec4{11500, kFloor, 12350, 1};
  const Vec4 back = wp98_landing_point(summoner);
  EXPECT_NEAR(back.x, 11500, 1e-2f);
  EXPECT_NEAR(back.z, 12150, 1e-2f);
  // Turned a quarter, the front point (toward +x) now comes first.
  calc_rot_matrix_y(m->root, 1024);
  m->root.row[3] = Vec4{11500, kFloor, 11800, 1};
  const Vec4 front = wp98_landing_point(summoner);
  EXPECT_NEAR(front.x, 11700, 1e-2f);
  EXPECT_NEAR(front.z, 11800, 1e-2f);
  // None within reach: the centre.
  Vu0IdentityMatrix(m->root);
  m->root.row[3] = Vec4{14000, kFloor, 14000, 1};
  const Vec4 centre = wp98_landing_point(summoner);
  EXPECT_FLOAT_EQ(centre.x, 11799);
  EXPECT_FLOAT_EQ(centre.z, 11803);

  // The weapon thrown from (11500, 10400, 12350) flies to the back point and lands there.
  Vu0IdentityMatrix(m->root);
  m->root.row[3] = Vec4{11500, kFloor, 12350, 1};
  PartObject* p = weapon(Vec4{11500, 10400, 12350, 1});
  ASSERT_NE(p, nullptr);
  fields->command_flags = kEm1dThrow;
  step(p);
  step(p);
  ASSERT_EQ(p->state, 1);
  const float up = std::sqrt(2 * 1.2f * (10672 - 10400)), down = std::sqrt(2 * 1.2f * 437);
  const float t = (up + down) / 1.2f;
  EXPECT_NEAR(p->destination.z, -200 / t, 1e-3f);
  EXPECT_NEAR(p->destination.x, 0, 1e-3f);
  const int frames = until_not(p, 1);
  // The arc's step adds half a frame's gravity on top of the speed: it comes down a little early.
  EXPECT_NEAR(frames, t, 3.0f);
  EXPECT_EQ(p->state, 2);
  const Vec4 at = joint0(p);
  EXPECT_NEAR(at.z, 12150, 30.0f);
  EXPECT_FLOAT_EQ(at.y, 10300) << "no floor under it: it stands at 10300";
  EXPECT_EQ(sounds(0x06001d02), 1u);
  // Upright, its length down into the floor.
  EXPECT_FLOAT_EQ(model_world_matrix(p->model.get(), 0)->row[2].y, -1.0f);
}

TEST_F(Em1dWeapon, AThrowFromAboveTheApexOnlyFallsAndStillLands) {
  const Vec4 v =
      wp98_throw_arc(Vec4{11800, 10800, 11800, 1}, Vec4{11800, 0, 12000, 1}, 10672.0f, -1.2f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_TRUE(std::isfinite(v.z));
  EXPECT_GT(v.z, 0.0f);
  PartObject* p = weapon(Vec4{11800, 10800, 11800, 1});
  ASSERT_NE(p, nullptr);
  fields->command_flags = kEm1dThrow;
  step(p);
  until_not(p, 1, 200);
  EXPECT_EQ(p->state, 2) << "it came down";
}

TEST_F(Em1dWeapon, LyingItSendsGroundEffectsByTheDifficultyAndItsBigWavesLeft) {
  struct Case {
    uint8_t difficulty;
    int32_t waves;
    int variant, big, small;
    int32_t waves_after;
  } cases[] = {{2, 0, 8, 0, 0, 0}, {3, 5, 8, 2, 0, 3}, {1, 0, 8, 0, 2, 0}, {0, 1, 8, 1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.difficulty));
    effects_clear();
    game_record().difficulty = c.difficulty;
    PartObject* p = weapon();
    ASSERT_NE(p, nullptr);
    fields->command_flags = kEm1dThrow;
    fields->waves_left = c.waves;
    until_not(p, 0);
    until_not(p, 1);
    ASSERT_EQ(p->state, 2);
    step(p);  // settles in the floor
    fields->command_flags = 0;
    for (int i = 0; i < 8; ++i) step(p);
    EXPECT_EQ(ground_effects(5), c.variant);
    EXPECT_EQ(ground_effects(0), c.big);
    EXPECT_EQ(ground_effects(2), c.small);
    EXPECT_EQ(fields->waves_left, c.waves_after);
  }
  // No room on the player's meter: it stays in the floor for good.
  PartObject* p = parts_of(kEm1dWeaponKind).back();
  meter_room = 0;
  step(p);
  EXPECT_EQ(p->state, 4);
  EXPECT_NE(p->sphere_flags & kSphereOff, 0u);
  work->em1d_flags = kEm1dRecall;
  step(p);
  EXPECT_EQ(p->state, 4);
}

TEST_F(Em1dWeapon, CalledBackItRisesHoversAndBlendsIntoTheHand) {
  PartObject* p = weapon();
  ASSERT_NE(p, nullptr);
  fields->command_flags = kEm1dThrow;
  until_not(p, 0);
  until_not(p, 1);
  step(p);
  const float lying = joint0(p).y;
  work->em1d_flags = kEm1dRecall;
  step(p);
  ASSERT_EQ(p->state, 3);
  fields->command_flags = 0;
  work->em1d_flags = 0;
  step(p);  // the return's set-up
  for (int i = 0; i < 6; ++i) step(p);
  EXPECT_NEAR(joint0(p).y, lying + 35 + 30 + 25 + 20 + 15 + 10, 1e-2f) << "risen while fast";
  const int frames = until_not(p, 3);
  EXPECT_EQ(p->state, 0);
  // 37 hover frames (56 a frame past 2048) and 12 blend frames, then the catch.
  EXPECT_EQ(frames, 37 + 12 + 1);
  EXPECT_EQ(test::joint_hung_on(p->model.get(), 0, summoner->model.get()), 16);
  EXPECT_EQ(p->model->flags & kModelFlagWorldFrozen, 0u);
  EXPECT_EQ(sounds(0x63001d02), 1u);
}

TEST_F(Em1dWeapon, TheBodyVolumesOpenOnTheirKeysInTheirActionsOnlyInThinkSubModeTwo) {
  struct Case {
    uint8_t number;
    uint32_t keys;
    uint8_t action;
    bool open;
  } cases[] = {
      {0, kAttackKey, 1, true},  {0, kAttackKey, 3, false}, {0, kAttackKey, 5, false},
      {1, 0x08000000, 3, true},  {1, kAttackKey, 1, false}, {2, kAttackKey, 3, true},
      {2, kAttackKey, 1, false}, {3, kAttackKey, 5, true},  {3, kAttackKey, 3, false},
  };
  summoner->think_sub = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.number) * 100 + c.action);
    PartObject* p = part_create(summoner, kEm1dBodyKind, 0, 1, 0, 0, 0);
    ASSERT_NE(p, nullptr);
    p->number = c.number;
    part_dispatch(p);
    EXPECT_EQ(frame(p, {c.keys, c.action}).active, c.open ? 1u : 0u);
    part_remove(summoner, kEm1dBodyKind, kPartKeyAny);
  }
  PartObject* p = part_create(summoner, kEm1dBodyKind, 0, 1, 0, 0, 0);
  part_dispatch(p);
  frame(p, {kAttackKey, 1});
  summoner->think_sub = 1;
  EXPECT_EQ(frame(p, {0, 1}).active, 1u) << "outside mode 2 it is left as it is";
}

TEST_F(Em1dWeapon, ABodyVolumeThatStrikesMarksItsOwner) {
  PartObject* p = part_create(summoner, kEm1dBodyKind, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  auto* target = static_cast<PartObject*>(make(4, 0x9c));
  ASSERT_NE(target, nullptr);
  part_dispatch(target);
  work->em1d_flags = 0;
  obj_code_call(p->hit_reaction, p);
  EXPECT_EQ(work->em1d_flags, 0u) << "no strike";
  HitVolume* own = p->hit_volumes[0].get();
  own->record_count = 1;
  own->partners[0] = target->hit_volumes[0];
  p->hits_dealt = 1;
  obj_code_call(p->hit_reaction, p);
  EXPECT_EQ(work->em1d_flags, kEm1dBodyStruck);
}

}  // namespace
