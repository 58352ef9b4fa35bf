// Area 0x406: its event set-up by the story's flags, and the phone that rides in a character's
// hand through its first event.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage4b.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"
#include "stage4b_fixture.h"

namespace {

// Loads area 0x406 under chosen story flags and reads back the two event masks, the trigger count
// and the placed objects, then drives one event controller by hand. The set-up tests go through
// enter and load. The phone test also puts two hand-made actors into slots of the shared progress
// record and steps the event by writing its frame number. Those slots outlive a test, so TearDown
// zeroes them before the base fixture cleans up.
class Crossroads : public areatest::FlagsClearedArea {
 protected:
  Crossroads() : FlagsClearedArea({291, 298, 304, 548}) {}
  void TearDown() override {
    progress().actor_slots[0] = progress().actor_slots[3] = 0;
    FlagsClearedArea::TearDown();
  }
  // An actor in the slot with a model of `joints` joints (each with a world matrix).
  static Model* actor_with_model(uint32_t slot, uint32_t joints) {
    // All four blocks come from console memory, because the model and the slot keep console
    // addresses made by to_addr, not host pointers.
    auto* o = emu::console_static<GameObject>(1);
    auto* m = emu::console_static<Model>(1);
    m->joint_count = uint16_t(joints);
    m->joints = emu::to_addr(emu::console_static<ModelJoint>(joints));
    m->world = emu::to_addr(emu::console_static<Mat4>(joints));
    o->model = m;
    progress().actor_slots[slot] = emu::to_addr(o);
    return m;
  }
  static void event_frame(uint16_t f) {
    progress().script_status = 1;
    // The frame is written directly, so a test can go from 1055 to 1533 without running the frames
    // between.
    progress().event_frame = f;
    controllers_run();
  }
};

TEST_F(Crossroads, EventSetUpByTheStorysFlags) {
  struct Case {
    bool f291, f298, f304, f548;
    uint8_t mask_a, mask_b;
  } cases[] = {{false, false, false, false, 1, 0},
               {true, true, false, false, 2, 1},
               {true, true, true, false, 0, 1},
               {true, true, true, true, 0, 0},
               {true, false, false, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f291 << c.f298 << c.f304 << c.f548);
    flag(291, c.f291);
    flag(298, c.f298);
    flag(304, c.f304);
    flag(548, c.f548);
    // Zeroed for each row, so that a mask left by the row before can't pass for this load's
    // result.
    progress().mask_a = progress().mask_b = 0;
    enter(0x406);
    load();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(progress().mask_b, c.mask_b);
    EXPECT_EQ(triggers().size(), 13u);
  }
}

// The block that wobbles away is a class-6 puzzle object; made as any other class it would never
// run the puzzle's routine.
TEST_F(Crossroads, TheLoadPlacesTheSevenClass5KindsAndTheTwoClass6Ones) {
  // The vectors are compared by order and length too, so the list stands in load order and keeps
  // 0x74 twice.
  const std::vector<std::pair<uint8_t, uint8_t>> expect = {{5, 0xb2}, {5, 0x6b}, {5, 0x98},
                                                           {5, 0x74}, {5, 0x74}, {5, 0x56},
                                                           {5, 0x14}, {6, 0xb9}, {6, 0xa1}};
  for (auto [cls, kind] : expect) stage_object_set(cls, kind);
  enter(0x406);
  load();
  std::vector<std::pair<uint8_t, uint8_t>> placed;
  for (const areatest::ObjectRow& r : objects()) placed.emplace_back(r.cls, r.kind);
  EXPECT_EQ(placed, expect);
}

TEST_F(Crossroads, ThePhoneRidesInTheHandFrom1055To1534) {
  enter(0x406);
  load();
  evop_controller_on(0);
  // 18 joints make 17 the last valid index, which is the joint the phone hangs from; the phone
  // itself needs only joint 0.
  Model* holder = actor_with_model(0, 18);
  Model* phone = actor_with_model(3, 1);
  ModelJoint* j = model_joint(phone, 0);
  event_frame(1054);
  EXPECT_EQ(j->parent_matrix, 0u);
  event_frame(1055);
  EXPECT_EQ(j->parent_matrix, emu::to_addr(model_world_matrix(holder, 17)));
  EXPECT_EQ(j->local.row[3], (Vec4{-8.2f, -1.4f, 0.1f, 1}));
  EXPECT_EQ(j->angles[0], 0x416);
  EXPECT_EQ(j->angles[1], 0xf4a);
  EXPECT_EQ(j->angles[2], 0xee);
  event_frame(1533);
  EXPECT_NE(j->parent_matrix, 0u);
  event_frame(1534);
  EXPECT_EQ(j->parent_matrix, 0u);
  // Letting go at 1534 clears the hold's angles and offset as well as the parent link, so nothing
  // of the hand's pose stays on the joint.
  EXPECT_EQ(j->angles[0], 0);
  EXPECT_EQ(j->local.row[3], (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(j->local.row[0], (Vec4{1, 0, 0, 0}));
}

}  // namespace
