// The weapon parts of em00 and em32 on their owners: the soldier's blade landing on the player
// and telling its owner, em32's arm volumes taking turns by the action, and the thrown object's
// flight, landing, wall, strike and life.
#include <cmath>
#include <cstring>
#include <memory>

#include "class/c_model.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/kinds/em00.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/part/part.h"
#include "game/part/wpa5.h"
#include "game/player/pl_body_setup.h"
#include "game/player/pl_hit.h"
#include "game/player/player_states.h"
#include "game/player/character_records.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint8_t kEm00 = 0x00, kEm01 = 0x01, kEm32 = 0x32;
constexpr uint8_t kBlade = 0xa0, kArm = 0xa4, kThrown = 0xa5;
constexpr uint32_t kOwnerJoints = 30;
constexpr uint32_t kAttackKeys = 0x80000000;
constexpr uint16_t kTurnSlash = 0x5d;  // em00's turn-round slash: action code 7
constexpr uint32_t kStruckPlayer = 0x2;

fixture::ModelChunkSpec chain(uint32_t joints) {
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < joints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0, j == 0 ? 0.0f : 1.0f, 0});
  return spec;
}

class EnemyWeapons : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    for (uint8_t kind : {kEm00, kEm01, kEm32}) ASSERT_TRUE(class_model(2, kind, chain(kOwnerJoints)));
    ASSERT_TRUE(class_model(4, kBlade, chain(1)));
  }
  // An enemy of the kind made as an area places it (with the parts of its equipment list), its
  // model and its parts' models from their assets, through its set-up frame.
  EnemyObject* place(uint8_t kind, std::vector<MotionScript> motions = every_motion(60)) {
    const EnemyPlacement at{0, 0, 0, kind, 0, 0, 0, 0, int16_t(kEnemyAt.x), 0, int16_t(kEnemyAt.z)};
    EnemyObject* e = enemy_set_place_one(at);
    if (e == nullptr) return nullptr;
    scripted = std::make_unique<FakeMotion>(std::move(motions));
    if (!scripted->install(e)) return nullptr;
    place_player(e, 200.0f);
    frame();
    follow(e);
    return e;
  }
  // The owner's motion keys and action as its running motion would leave them.
  static void owner_action(EnemyObject* e, uint8_t code, uint32_t keys) {
    e->hit_param = code;
    e->motion_links.motion_current->prev_event = keys;
  }
  static bool on(const PartObject* p) { return p->hit_volumes[0]->active != 0; }
  static const Mat4* joint(const GameObject* o, uint32_t j) {
    return model_world_matrix(o->model.get(), j);
  }
  size_t sounds(uint32_t id) const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id && !s.stop;
    return n;
  }
  std::unique_ptr<FakeMotion> scripted;
};

TEST_F(EnemyWeapons, Em32StrikesWithTheOtherArmInActionsFiveAndSeven) {
  struct Case {
    uint8_t owner, action;
    bool key0, key1;
  } cases[] = {
      {kEm32, 0, true, false}, {kEm32, 5, false, true}, {kEm32, 6, true, false},
      {kEm32, 7, false, true}, {kEm01, 3, true, false},  // em01 has one arm volume only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << int(c.owner) << " action " << int(c.action));
    EnemyObject* e = place(c.owner);
    ASSERT_NE(e, nullptr);
    PartObject* arm = part_find(e, kArm, 0);
    PartObject* other = part_find(e, kArm, 1);
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(other != nullptr, c.owner == kEm32);
    owner_action(e, c.action, kAttackKeys);
    part_dispatch(arm);
    EXPECT_EQ(on(arm), c.key0);
    EXPECT_EQ(arm->hit_volumes[0]->frame.get(), joint(e, 24));
    if (other != nullptr) {
      part_dispatch(other);
      EXPECT_EQ(on(other), c.key1);
      EXPECT_EQ(other->hit_volumes[0]->frame.get(), joint(e, 27));
    }
    owner_action(e, c.action, 0);  // out of the attack frames both are off
    part_dispatch(arm);
    EXPECT_FALSE(on(arm));
    enemy_remove(e);
    frame(3);
  }
}

TEST_F(EnemyWeapons, BladeThatStruckThePlayerTellsItsOwnerInTheSameFrame) {
  struct Case {
    const char* what;
    uint8_t hits;
    bool player_struck;
    bool told;
  } cases[] = {
      {"struck the player", 1, true, true},
      {"struck another object", 1, false, false},
      {"no hit this frame", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyObject* e = place(kEm00);
    ASSERT_NE(e, nullptr);
    PartObject* blade = part_find(e, kBlade, 0);
    ASSERT_NE(blade, nullptr);
    ASSERT_EQ(blade->routine, kRoutineMain);
    em00_work(e)->flags = 0;
    // What the hit test and the blade's hit reaction leave.
    blade->hits_dealt = c.hits;
    blade->struck = c.player_struck ? static_cast<GameObject*>(player) : e;
    part_dispatch(blade);
    EXPECT_EQ((em00_work(e)->flags & kStruckPlayer) != 0, c.told);
    enemy_remove(e);
    frame(3);
  }
}

// The program's frame around the objects: the volume list cleared, the player's step (last
// frame's hit first, then its body volumes listed), every object stepped, the hit test and the
// hit reactions.
class SoldierBlow : public EnemyWeapons {
 protected:
  void SetUp() override {
    EnemyWeapons::SetUp();
    player->hp = player->hp_max = 5000;
    player->hit_reaction = obj_code_register(pl_hit_receive);
  }
  void game_frame() {
    hit_volume_list_clear();
    pl_damage_react(player);
    pl_hit_volumes_frame(player);
    frame();
    hit_volume_test_all();
    hit_reactions_run();
    g_System.buffer_index ^= 1u;
  }
};

TEST_F(SoldierBlow, TheSoldiersBlowInItsAttackFramesTakesThePlayersHitPoints) {
  std::vector<MotionScript> motions = every_motion(60);
  motions[kTurnSlash].keys.assign(60, kAttackKeys);
  EnemyObject* e = place(kEm00, motions);
  ASSERT_NE(e, nullptr);
  PartObject* blade = part_find(e, kBlade, 0);
  ASSERT_NE(blade, nullptr);
  ASSERT_NE(blade->model.get(), nullptr) << "the list makes the blade with its model";
  // The player's body where the blade sweeps, as the player's set-up lays its volumes.
  const Vec4 body{e->position.x, e->position.y + 40.0f, e->position.z, 1.0f};
  const PlVolumeShape shapes[2] = {{0, 150.0f, body, 0}, {0, 150.0f, body, 0}};
  ASSERT_TRUE(pl_body_volumes_setup(player, shapes));
  e->busy = 1;
  e->target = player;
  enemy_state_set(e, 2, 1);
  const int32_t hp = player->hp;
  uint32_t n = 0;
  for (; n < 60 && player->hp == hp; ++n) game_frame();
  ASSERT_LT(player->hp, hp) << "the blow never landed";
  EXPECT_EQ(e->hit_param, 7);
  EXPECT_EQ(blade->attack.id, 7u);
  // Row 7 does 250 at the blade's attack level; the player at full health takes it whole.
  EXPECT_EQ(hp - player->hp, int32_t(blade->attack_level) * 250 / 100);
  EXPECT_TRUE(em00_work(e)->flags & kStruckPlayer) << "the soldier heard of its blow";
  // The blade sweeps on through the body, but the blow's invulnerability frames keep the
  // player's volumes out of the test: one swing, one blow.
  const int32_t after = player->hp;
  for (uint32_t i = 0; i < 5; ++i) game_frame();
  EXPECT_EQ(player->hp, after);
}

// The thrown object, from em32's hand at a target.
class ThrownObject : public EnemyWeapons {
 protected:
  void SetUp() override {
    EnemyWeapons::SetUp();
    ASSERT_TRUE(class_model(4, kThrown, chain(1)));
  }
  PartObject* thrown() {
    for (ObjectNode* n = obj_manager()->head[obj_list_of(4)].get(); n; n = n->next.get())
      if (!n->removed && n->object->kind == kThrown) return static_cast<PartObject*>(n->object.get());
    return nullptr;
  }
  // One in flight at the height, moving by the step a frame.
  PartObject* flying(float height, const Vec4& step) {
    thrower = spawn(kEm32, 0, 1000.0f);
    if (thrower == nullptr) return nullptr;
    thrower->target = player;
    wpa5_spawn(thrower);
    PartObject* p = thrown();
    if (p == nullptr) return nullptr;
    p->position = Vec4{3000.0f, height, 3000.0f, 1.0f};
    p->destination = step;
    part_dispatch(p);  // its first frame
    return p;
  }
  // Walls of the third class, a square around (3000, 3000) of that half-width, on the floor.
  void third_walls(float half) {
    fixture::CollisionChunkSpec spec;
    spec.grid_exp = 10;
    auto quad = [&](std::array<std::array<float, 3>, 4> v, uint32_t flags) {
      const int16_t b = int16_t(spec.vertices.size());
      for (const auto& p : v) spec.vertices.push_back(p);
      fixture::CollisionTriSpec t0, t1;
      t0.v[0] = b, t0.v[1] = int16_t(b + 1), t0.v[2] = int16_t(b + 2), t0.flags = flags;
      t1.v[0] = b, t1.v[1] = int16_t(b + 2), t1.v[2] = int16_t(b + 3), t1.flags = flags;
      spec.triangles.push_back(t0);
      spec.triangles.push_back(t1);
    };
    quad({{{0, 0, 0}, {0, 0, 8192}, {8192, 0, 8192}, {8192, 0, 0}}}, 0x1);
    const float x0 = 3000 - half, x1 = 3000 + half, z1 = 3000 + half;
    quad({{{x0, 0, z1}, {x1, 0, z1}, {x1, 1000, z1}, {x0, 1000, z1}}}, 0x10000);
    const fixture::Bytes bytes = fixture::collision_chunk(spec);
    void* at = emu::console_static_bytes(bytes.size(), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, bytes.data(), bytes.size());
    collision_world_reset();
    collision_data_load(emu::to_addr(at), uint32_t(bytes.size()));
    ASSERT_NE(collision_world()->vertex_count, 0);
  }
  EnemyObject* thrower = nullptr;
};

TEST_F(ThrownObject, LeavesTheHandAimedAtTheTargetAtSpeed24) {
  thrower = spawn(kEm32, 0, 600.0f);
  ASSERT_NE(thrower, nullptr);
  Model* target_model = give_model(player, 4);
  ASSERT_NE(target_model, nullptr);
  player->position.y = 80.0f;
  model_compute_world_matrices(target_model, player->position, player->angles);
  thrower->target = player;
  wpa5_spawn(thrower);
  PartObject* p = thrown();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->owner.get(), p);
  const Vec4 hand = joint(thrower, 23)->row[3];
  EXPECT_NEAR(p->position.x, hand.x, 1e-3);
  EXPECT_NEAR(p->position.y, hand.y, 1e-3);
  EXPECT_NEAR(p->position.z, hand.z, 1e-3);
  const Vec4 aim = joint(player, 0)->row[3];
  const float dx = aim.x - hand.x, dy = aim.y - hand.y, dz = aim.z - hand.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  const Vec4& v = p->destination;
  EXPECT_NEAR(v.x, dx / d * 24.0f, 0.3f);
  EXPECT_NEAR(v.y, dy / d * 24.0f, 0.3f);
  EXPECT_NEAR(v.z, dz / d * 24.0f, 0.3f);
}

TEST_F(ThrownObject, GrazingTheFloorItLandsAndFadesOnlyWhenWithin20OfIt) {
  struct Case {
    float height;
    bool lands;
  } cases[] = {{15.0f, true}, {19.0f, true}, {25.0f, false}, {60.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height);
    PartObject* p = flying(c.height, Vec4{0, 0, 10, 0});
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    if (c.lands) {
      // The landing leaves the flight's state: the fade goes on from there, not from its start.
      EXPECT_EQ(p->routine, kRoutineEnd);
      EXPECT_EQ(p->state, 1);
    } else {
      EXPECT_EQ(p->routine, kRoutineMain);
    }
    EXPECT_EQ(sounds(0x28000102), 0u);
    enemy_remove(thrower);
    frame(40);
  }
}

TEST_F(ThrownObject, AWallStopsItWithItsSoundAndAStrikeEndsIt) {
  third_walls(100.0f);
  PartObject* p = flying(300.0f, Vec4{0, 0, 24, 0});
  ASSERT_NE(p, nullptr);
  uint32_t n = 0;
  while (p->routine == kRoutineMain && n++ < 10) part_dispatch(p);
  EXPECT_EQ(n, 5u) << "100 to the wall at 24 a frame";
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(p->state, 0);
  ASSERT_EQ(sounds(0x28000102), 1u);
  EXPECT_EQ(g_seams.sounds.back().param, int32_t(emu::to_addr(p)));
  enemy_remove(thrower);
  frame(40);

  PartObject* q = flying(300.0f, Vec4{0, 0, 1, 0});
  ASSERT_NE(q, nullptr);
  q->hits_dealt = 1;
  part_dispatch(q);
  EXPECT_EQ(q->routine, kRoutineEnd);
  EXPECT_FALSE(on(q));
  EXPECT_EQ(sounds(0x27000102), 1u);
}

TEST_F(ThrownObject, Flies301FramesAtMostAndEndsHidden) {
  PartObject* p = flying(500.0f, Vec4{0, 0, 0, 0});  // nothing under it within reach
  ASSERT_NE(p, nullptr);
  for (uint32_t n = 0; n < 301; ++n) part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  EXPECT_TRUE(on(p));
  EXPECT_EQ(p->attack.id, 8u);  // it strikes with row 8 all its flight
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_FALSE(p->flags & kObjVisible);
  EXPECT_FALSE(on(p));
}

}  // namespace
}  // namespace kindtest
