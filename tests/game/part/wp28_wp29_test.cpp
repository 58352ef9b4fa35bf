// The twin blade: which of its five volumes strike by the holder's keys and action, and the
// value set its companion holder strikes with; and sb05's two hit carriers.
#include <gtest/gtest.h>

#include "game/stage/area_state.h"
#include "twin_blade_world.h"

namespace {

// Key bits of the holder's motion: the first turns on volume 0 (mask 0x01), the second volume 1
// (mask 0x02).
constexpr uint32_t kBladeA = 0x80000000, kBladeB = 0x4000000;

// Keeps the area number around each case, because the value set cases overwrite that global.
class TwinBlade : public parttest::TwinBladeWorld {
 protected:
  void SetUp() override {
    TwinBladeWorld::SetUp();
    area = g_AreaState.area;
  }
  void TearDown() override {
    g_AreaState.area = area;
    TwinBladeWorld::TearDown();
  }
  uint16_t area = 0;
};

// The attack found depends on three inputs together. Row 0x59 gives variant 1 a damage of 70 in
// area 0x101 but 80 in area 0x907, and row 0x1a changes from 30 to 50 between the same areas.
TEST_F(TwinBlade, TheCompanionStrikesWithTheValueSetOfItsVariantAndArea) {
  struct Case {
    uint8_t variant;
    uint16_t area;
    uint8_t row;
    int32_t damage;
    uint32_t flags;
    uint8_t attr3;
  } cases[] = {
      {1, 0x101, 0x59, 70, 0x4000, 0},   {1, 0x907, 0x59, 80, 0x4000, 0},
      {0, 0x907, 0x59, 80, 0x4000, 0},   {0, 0x101, 0x4a, 200, 0x4010, 16},
      {1, 0x101, 0x1e, 120, 0x4010, 16}, {1, 0x907, 0x1a, 50, 0x4000, 0},
      {1, 0x101, 0x1a, 30, 0x4000, 1},   {1, 0x907, 0x24, 60, 0x60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "variant " << int(c.variant) << " area " << c.area << " row " << int(c.row));
    GameObject* holder = make(1, 3);
    ASSERT_NE(holder, nullptr);
    // Variant and area are set before the blade is made: its set-up already reads the variant to
    // choose the volumes' kind, 2 for a nonzero variant and 5 for zero.
    holder->sub = c.variant;
    g_AreaState.area = c.area;
    PartObject* p = blade(holder);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hit_volumes[0]->kind, c.variant != 0 ? 2 : 5);
    // The holder's action code selects the attack row, and a blade key is needed for the lookup to
    // happen on a striking frame.
    frame(p, parttest::OwnerFrame{.keys = kBladeA, .action_code = c.row});
    ASSERT_TRUE(p->attack_found);
    EXPECT_EQ(p->attack.damage, c.damage);
    EXPECT_EQ(p->attack.attack_flags, c.flags);
    EXPECT_EQ(p->attack.param19, c.attr3);
  }
}

// In the volume masks bits 0 and 1 are the blades, bits 2 and 3 the sweeps and bit 4 the body. So
// 0x0d is blade A with both sweeps, and 0x11 is blade A with the body.
TEST_F(TwinBlade, EachVolumeStrikesOnlyWithItsKeyItsRowOrTheBodyAction) {
  struct Case {
    uint32_t keys;
    uint8_t action;
    uint32_t volumes;
    float blade_radius;
  } cases[] = {
      {0, 0x59, 0x00, 28},
      {kBladeA, 0x59, 0x01, 28},
      {kBladeB, 0x59, 0x02, 28},
      {kBladeA | kBladeB, 0x5a, 0x03, 28},
      {kBladeA, 0x52, 0x11, 28},  // the body volume with the body action
      {kBladeA, 0x74, 0x0d, 28},  // the sweeps with a row that lets them
      {kBladeA | kBladeB, 0xa3, 0x03, 50},
      {kBladeB, 0xa5, 0x02, 50},
  };
  PartObject* p = blade(player);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->hit_volume_count, 5u);
  // The body volume follows joint 18 of the holder's model, not a joint of the blade.
  EXPECT_EQ(p->hit_volumes[4]->frame.get(), emu::to_ptr<Mat4>(player->model->world) + 18);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.keys << " action " << int(c.action));
    // One blade serves all cases, so a frame without keys comes first and no case inherits the
    // strike of the one before.
    frame(p, parttest::OwnerFrame{.keys = 0, .action_code = c.action});
    frame(p, parttest::OwnerFrame{.keys = c.keys, .action_code = c.action});
    EXPECT_EQ(active_mask(p), c.volumes);
    // The radius goes with the action, not the keys: 50 for 0xa3 and 0xa5, 28 for the other
    // actions here.
    EXPECT_FLOAT_EQ(p->hit_volumes[0]->start_radius, c.blade_radius);
    EXPECT_FLOAT_EQ(p->hit_volumes[1]->end_radius, c.blade_radius);
  }
}

TEST_F(TwinBlade, SbFivesCarriersStrikeByTheOwnersActionOrTheirState) {
  GameObject* owner = make(1, 5);
  ASSERT_NE(owner, nullptr);
  owner->model = posed_model(14);
  motion_of(owner);
  PartObject* carriers[2] = {};
  for (uint8_t key = 0; key < 2; ++key) {
    carriers[key] = part_create(owner, 0x29, 0, 9, 255, 0, 0);
    ASSERT_NE(carriers[key], nullptr);
    // The key must be set between creation and the first dispatch, because the set-up reads it to
    // pick joint and radius: joint 13 with 13 for key 0, joint 3 with 15 for key 1.
    carriers[key]->part_key = key;
    part_dispatch(carriers[key]);
    ASSERT_EQ(carriers[key]->routine, kRoutineMain);
  }
  const Mat4* world = emu::to_ptr<Mat4>(owner->model->world);
  EXPECT_EQ(carriers[0]->hit_volumes[0]->frame.get(), world + 13);
  EXPECT_FLOAT_EQ(carriers[0]->hit_volumes[0]->start_radius, 13.0f);
  EXPECT_EQ(carriers[1]->hit_volumes[0]->frame.get(), world + 3);
  EXPECT_FLOAT_EQ(carriers[1]->hit_volumes[0]->start_radius, 15.0f);
  // Key 0 finds its row only while the owner's action is 0.
  frame(carriers[0], parttest::OwnerFrame{.keys = kBladeA, .action_code = 0x20});
  EXPECT_EQ(active_mask(carriers[0]), 0u);
  // Releases the key for a frame, so the strike checked next starts fresh with action 0.
  frame(carriers[0], parttest::OwnerFrame{.keys = 0, .action_code = 0});
  frame(carriers[0], parttest::OwnerFrame{.keys = kBladeA, .action_code = 0});
  EXPECT_EQ(active_mask(carriers[0]), 1u);
  // Key 1 strikes while the owner's code holds its state at 1.
  carriers[1]->state = 1;
  part_dispatch(carriers[1]);
  EXPECT_EQ(active_mask(carriers[1]), 1u);
  EXPECT_EQ(carriers[1]->attack.stun, 1);
  carriers[1]->state = 0;
  part_dispatch(carriers[1]);
  EXPECT_EQ(active_mask(carriers[1]), 0u);
}

}  // namespace
