#include <gtest/gtest.h>

#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/object_services.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;

TEST_F(StageObjWorld, EventResetByClass) {
  struct Case {
    uint8_t cls, kind;
    uint16_t flags;
    uint8_t routine;  // after the reset, from routine 4
    int8_t lod;       // from near (0)
  };
  const Case cases[] = {
      {5, 1, 0x0020, kRoutineMain, 1},
      {5, 1, 0x00a0, kRoutinePassive, 1},  // flag 0x0080 keeps the routine
      {3, 1, 0x0020, kRoutineMain, 1},
      {3, 4, 0x00a0, kRoutinePassive, 1},
      {7, 1, 0x0020, kRoutinePassive, 0},  // class 7: nothing beyond the frame flag
  };
  std::vector<ObjectDescriptor> rows7 = {objtest::test_row(7, 1), objtest::end_row()};
  obj_descriptor_install(7, rows7.data());
  for (const Case& c : cases) {
    auto* a = static_cast<ActorObject*>(make(c.cls, c.kind));
    ASSERT_NE(a, nullptr);
    a->routine = kRoutinePassive;
    a->state = 3;
    a->flags = c.flags;
    a->lod = 0;
    obj_event_reset(a);
    EXPECT_TRUE(a->frame_flags & 0x40000000u);
    EXPECT_EQ(a->routine, c.routine) << int(c.cls) << "/" << int(c.kind);
    EXPECT_EQ(a->lod, c.lod) << int(c.cls);
    if (c.cls != 7) {
      EXPECT_FALSE(a->flags & kObjEventHeld) << int(c.cls);
      EXPECT_EQ(a->state, c.routine == kRoutineMain ? 0 : 3) << int(c.cls);
    }
  }
}

int g_hook = 0;
TEST_F(StageObjWorld, EventResetLeavesSwitchedOffDetailAloneButSetsFar) {
  auto* a = static_cast<ActorObject*>(make(5, 1));
  a->lod = -1;
  a->lod_hook = obj_code_register([](GameObject*) { ++g_hook; });
  obj_event_reset(a);
  EXPECT_EQ(g_hook, 0);
  EXPECT_EQ(a->lod, 1);
}

TEST_F(StageObjWorld, DropMakesThePlainPickupOrNothingOutsideTheTable) {
  DropRow rows[4] = {};
  rows[3].story_flag = 2310;
  rows[3].item = 371;
  rows[3].count = 2;
  drop_table_install(rows, 4);
  auto* a = static_cast<ActorObject*>(make(3, 1));
  a->position = Vec4{5.0f, 1.0f, 2.0f, 1.0f};
  a->angles.y = 1024;
  a->drop_index = 3;
  obj_drop_item(a);
  auto* p = static_cast<ActorObject*>(obj_find(5, 0x58, 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->position.x, 5.0f);
  EXPECT_EQ(p->angles.y, 1024);
  EXPECT_EQ(p->story_flag, 2310);
  EXPECT_EQ(p->think_words[0], 371u);
  EXPECT_EQ(p->think_words[1], 2u);

  a->drop_index = 4;  // past the table
  obj_drop_item(a);
  EXPECT_EQ(obj_count(5, 0x58, kObjMatchAny), 1u);
  drop_table_install(nullptr, 0);
}

}  // namespace
