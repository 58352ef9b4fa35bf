// The player-side characters' kick and body volumes: the rows their owner's action loads, the
// volumes its keys and action flags switch on, and the frames they hang in.
#include <gtest/gtest.h>

#include "game/object/hit_volume.h"
#include "part_world.h"

namespace {

using parttest::OwnerFrame;

constexpr uint32_t kLeg0 = 0x4000000, kLeg1 = 0x80000000;

class BodyParts : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    player->model = posed_model(8);
  }
  // The owner's part of kind, through its first frame.
  PartObject* body_part(GameObject* owner, uint8_t kind) {
    PartObject* p = part_create(owner, kind, 0, 9, 2, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) part_dispatch(p);
    return p;
  }
  // The owner's earlier parts taken away, as their free routine does.
  static void empty_hands(GameObject* owner) {
    for (auto& slot : owner->children) {
      if (GameObject* o = slot.get()) {
        hit_volume_detach_all(o);
        obj_destroy(o);
      }
      slot = nullptr;
    }
    obj_remove_marked_all();
  }
  GameObject* companion(uint8_t kind, uint8_t variant = 0) {
    GameObject* o = make(1, kind);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->sub = variant;
    o->model = posed_model(8);
    return o;
  }
  static const Mat4* joint(const GameObject* o, uint32_t j) {
    return emu::to_ptr<Mat4>(o->model->world) + j;
  }
};

TEST_F(BodyParts, KickRowsByActionCodeOnlyInTheKickStep) {
  struct Case {
    uint8_t step, code;
    bool loaded;
    int32_t damage;
  } cases[] = {
      {2, 0x70, true, 0x32}, {2, 0x46, true, 5},  {2, 0x47, true, 5},  {2, 0x48, true, 5},
      {2, 0x49, true, 5},    {2, 0x45, false, 0}, {3, 0x70, false, 0}, {29, 0x46, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " code " << int(c.code));
    PartObject* p = body_part(player, 0x0b);
    ASSERT_NE(p, nullptr);
    const auto f =
        frame(p, OwnerFrame{.keys = kLeg0, .action_code = c.code, .action_step = c.step});
    EXPECT_EQ(f.row_loaded, c.loaded);
    EXPECT_EQ(f.active, c.loaded ? 1u : 0u);
    if (c.loaded) {
      EXPECT_EQ(f.row, c.code);
      EXPECT_EQ(f.damage, c.damage);
    }
    empty_hands(player);
  }
}

TEST_F(BodyParts, KickKeysChooseTheLegAndTheDoubleKickPutsBothOnOneLeg) {
  GameObject* chain = companion(1);  // the chain character's kind kicks with both at step 29
  PartObject* p = body_part(chain, 0x0b);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 2u);
  HitVolume* leg1 = p->hit_volumes[1].get();
  EXPECT_EQ(leg1->frame.get(), joint(chain, 6));
  EXPECT_EQ(frame(p, {.keys = kLeg1, .action_code = 0x46, .action_step = 2}).active, 0b10u);
  EXPECT_EQ(frame(p, {.keys = kLeg0, .action_code = 0x46, .action_step = 2}).active, 0b01u);
  leg1->flags |= 0x200000;
  EXPECT_EQ(frame(p, {.keys = kLeg0, .action_code = 0x46, .action_step = 29}).active, 0b11u);
  EXPECT_EQ(leg1->frame.get(), joint(chain, 2));
  EXPECT_EQ(leg1->flags & 0x200000, 0u);
  EXPECT_EQ(frame(p, {.keys = kLeg1, .action_code = 0x46, .action_step = 29}).active, 0b10u);
  EXPECT_EQ(leg1->frame.get(), joint(chain, 6));
  EXPECT_EQ(frame(p, {.keys = 0, .action_code = 0x46, .action_step = 29}).active, 0u);
}

TEST_F(BodyParts, KickVolumesAndTablesByOwner) {
  struct Case {
    const char* name;
    uint8_t cls, kind, variant;
    float radius;
    uint8_t hit_kind;
    bool strikes_0x70;
    uint16_t stun_0x46;
  } cases[] = {
      {"hero", 0, 0, 0, 30, 5, true, 0x14},
      {"type 4", 0, 4, 0, 40, 5, true, 0x14},
      {"chain kind", 1, 1, 0, 30, 5, true, 0x14},
      {"companion 3, variant 1", 1, 3, 1, 30, 2, false, 0},
      {"companion 0", 1, 0, 0, 30, 5, false, 0},
      {"companion 7", 1, 7, 0, 30, 5, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* owner = player;
    if (c.cls == 0) {
      player->kind = c.kind;
    } else {
      owner = companion(c.kind, c.variant);
      ASSERT_NE(owner, nullptr);
    }
    empty_hands(owner);
    PartObject* p = body_part(owner, 0x0b);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, c.radius);
    EXPECT_EQ(p->hit_volumes[0]->kind, c.hit_kind);
    EXPECT_EQ(p->hit_volumes[0]->frame.get(), joint(owner, 2));
    EXPECT_EQ(frame(p, {.keys = kLeg0, .action_code = 0x70, .action_step = 2}).row_loaded,
              c.strikes_0x70);
    frame(p, {});
    const auto f = frame(p, {.keys = kLeg0, .action_code = 0x46, .action_step = 2});
    EXPECT_TRUE(f.row_loaded);
    EXPECT_EQ(p->attack.stun, c.stun_0x46);
  }
}

TEST_F(BodyParts, BodyModeByActionFlagsChargeWinsOverSpin) {
  struct Case {
    uint32_t flags;
    uint32_t active;
    bool loaded;
    uint8_t row;
  } cases[] = {
      {0x40000000 | 0x80000, 0b00100, true, 0x45},
      {0x40000000, 0b00100, true, 0x45},
      {0x80000, 0b00010, true, 0x44},
      {0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
    empty_hands(player);
    PartObject* p = body_part(player, 0x0c);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->hit_volume_count, 5u);
    pl_block_of(player)->action_flags[0] = c.flags;
    const auto f = frame(p, {});
    EXPECT_EQ(f.active, c.active);
    EXPECT_EQ(f.row_loaded, c.loaded);
    if (c.loaded) EXPECT_EQ(f.row, c.row);
  }
}

TEST_F(BodyParts, BodyInWeaponModeStrikesWithTheWeaponsRowAndHitKind) {
  PartObject* weapon = part_create(player, 0x02, 0, 9, 3, 1, 0);
  ASSERT_NE(weapon, nullptr);
  ASSERT_GT(weapon->hit_volume_count, 0u);
  pl_block_of(player)->actor_weapon_byte = 0x02;
  weapon->hit_volumes[0]->kind = 7;
  weapon->attack = AttackRecord{0x4a, 5, 321, 8, 10, 2, 3, 4, 5, 0x1234, 0x2, 0x10};
  weapon->attack_found = 1;
  PartObject* p = body_part(player, 0x0c);
  ASSERT_NE(p, nullptr);
  pl_block_of(player)->action_flags[0] = 0;

  auto f = frame(p, {.action_code = 0x4a});
  EXPECT_EQ(f.active, 0b00001u);  // the forward volume only
  EXPECT_EQ(f.damage, 321);
  EXPECT_EQ(p->attack.param20, 0x1234u);
  for (uint32_t i = 0; i < p->hit_volume_count; ++i) EXPECT_EQ(p->hit_volumes[i]->kind, 7);
  // The side strike of the hero's action 113 adds a side volume.
  EXPECT_EQ(frame(p, {.action_code = 113}).active, 0b10001u);
  // The weapon's row without its wide volume: no mode.
  weapon->attack.attack_flags = 0;
  EXPECT_EQ(frame(p, {.action_code = 0x4a}).active, 0u);
}

TEST_F(BodyParts, AnEndingCompanionTakesItsBodyPartsWithIt) {
  GameObject* owner = companion(0);
  PartObject* kick = body_part(owner, 0x0b);
  PartObject* body = body_part(owner, 0x0c);
  ASSERT_TRUE(kick && body);
  owner->routine = kRoutineEnd;
  EXPECT_EQ(frame(kick, {}).routine, kRoutineEnd);
  EXPECT_EQ(frame(body, {}).routine, kRoutineEnd);
  PartObject* late = body_part(owner, 0x0b);  // made for an ending owner
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->routine, kRoutineEnd);
}

}  // namespace
