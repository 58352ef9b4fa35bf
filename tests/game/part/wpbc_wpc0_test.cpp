// The swords hung on joints: where kinds 0xbc and 0xc0 hang on their owner, which owner arms the
// first, the refused joint records, and the second's trail coming back after it was hidden.
#include <cstring>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/trail_buffer.h"
#include "game/part/wpbc_wpc0.h"
#include "part_world.h"
#include "test_model.h"

namespace {

using parttest::PartWorld;
using test::test_model;
constexpr auto hung_on = test::joint_hung_on;

constexpr uint32_t kOwnerJoints = 24;

Vec4 offset_of(const Model* part, uint32_t j) { return model_joint(part, j)->local.row[3]; }

class HungSwords : public PartWorld {
 protected:
  PartObject* sword_on(uint8_t cls, uint8_t kind, uint8_t part_kind) {
    GameObject* owner = make(cls, kind);
    EXPECT_NE(owner, nullptr);
    if (owner == nullptr) return nullptr;
    owner->model = test_model(1, kOwnerJoints);
    PartObject* p = attach(owner, part_kind);
    if (p != nullptr) p->model = test_model(1, 2);
    return p;
  }
};

TEST_F(HungSwords, SwordHangsAtTheSideAndStrikesOnlyInTheHandsOfItsOneOwner) {
  struct Case {
    const char* what;
    uint8_t cls, kind, part_kind;
    int bone;
    Vec4 offset;
    bool armed;
  } cases[] = {
      {"room figure", 3, 0x06, 0xbc, 0, {14.0f, 0.0f, 9.0f, 1.0f}, false},
      {"the enemy of kind 0x2b", 2, 0x2b, 0xbc, 17, {-6.0f, -2.0f, 10.0f, 1.0f}, true},
      {"the twin kind, same routines", 2, 0x2b, 0xbd, 17, {-6.0f, -2.0f, 10.0f, 1.0f}, true},
      {"another enemy", 2, 0x27, 0xbc, 0, {14.0f, 0.0f, 9.0f, 1.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = sword_on(c.cls, c.kind, c.part_kind);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    EXPECT_EQ(p->flags & (kObjVisible | kObjCameraTest), kObjVisible | kObjCameraTest);
    const Model* om = p->owner->model.get();
    EXPECT_EQ(hung_on(p->model.get(), 0, om), c.bone);
    const Vec4 at = offset_of(p->model.get(), 0);
    EXPECT_NEAR(at.x, c.offset.x, 1e-4f);
    EXPECT_NEAR(at.y, c.offset.y, 1e-4f);
    EXPECT_NEAR(at.z, c.offset.z, 1e-4f);
    EXPECT_EQ(p->attack_table.get() != nullptr, c.armed);
    if (c.armed) {
      ASSERT_GE(p->hit_volume_count, 1u);
      EXPECT_EQ(p->attack_table.get()[10].damage, 100);
      EXPECT_EQ(p->attack_table.get()[11].id & 0xff, kAttackTableEnd);
    }
  }
}

TEST_F(HungSwords, AJointRecordPastTheTableIsRefusedAndTheSwordStaysWhereItHangs) {
  PartObject* p = sword_on(3, 0x06, 0xbc);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  const Model* om = p->owner->model.get();
  struct Case {
    uint8_t row, column;
    int bone;  // after the call
  } cases[] = {{2, 1, 17}, {3, 0, 17}, {0, 2, 17}, {255, 255, 17}, {1, 1, 16}, {2, 0, 0}};
  for (const Case& c : cases) {
    wpbc_attach_joint(p, c.row, c.column);
    EXPECT_EQ(hung_on(p->model.get(), 0, om), c.bone) << int(c.row) << "/" << int(c.column);
  }
}

TEST_F(HungSwords, HandSwordVanishesWithItsOwnerWithoutFading) {
  PartObject* p = sword_on(3, 0x0a, 0xc0);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  ASSERT_EQ(p->routine, kRoutineMain);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain);
  p->owner->routine = kRoutineEnd;
  part_dispatch(p);  // main: the end
  EXPECT_EQ(p->routine, kRoutineEnd);
  part_dispatch(p);  // no fade: straight on to the unlink
  EXPECT_EQ(p->routine, kRoutineFree);
}

// The trail follows the sword's tip; once the sword was hidden it shows again only on the 11th
// frame after the sword shows, while the trail goes on recording.
TEST_F(HungSwords, TrailComesBackOnTheEleventhFrameAfterTheSwordShowsAgain) {
  PartObject* p = sword_on(3, 0x0a, 0xc0);
  ASSERT_NE(p, nullptr);
  p->flags |= kObjVisible;
  auto* e = emu::console_static<EffectInstance>(1);
  std::memset(e, 0, sizeof *e);
  e->owner2 = p;
  wpc0_fx_update(e);
  ASSERT_NE(e->buffer, 0u) << "no trail buffer";
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(e->colour, 0x3f3f3f7fu);
  const Vec4 tip = e->position;  // joint 0 of the sword stands at the origin
  EXPECT_FLOAT_EQ(tip.y, 68.0f);
  EXPECT_FLOAT_EQ(e->prev_position.y, 65.0f);
  Model* m = p->model.get();
  m->flags |= kModelFlagHidden;
  wpc0_fx_update(e);
  EXPECT_FALSE(e->flags & kEffectVisible);
  m->flags &= ~kModelFlagHidden;
  const auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  for (int frame = 1; frame <= 11; ++frame) {
    const uint8_t filled = trail->filled;
    wpc0_fx_update(e);
    EXPECT_EQ(bool(e->flags & kEffectVisible), frame == 11) << frame;
    EXPECT_GE(trail->filled, filled) << frame;
  }
}

}  // namespace
