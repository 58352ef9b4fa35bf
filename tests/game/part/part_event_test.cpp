/*
 * Checks what happens to parts when an event starts and ends. part_parents_sync_all takes flags
 * from a part, or sends it to its end, by looking at its owner; part_parents_check_all later gives
 * the flags back and marks the frame. The last two tests cover ending the parts of one side and
 * unlinking from an owner that is ending itself.
 */
#include <gtest/gtest.h>

#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "part_world.h"

namespace {

using parttest::kLow;
using parttest::PartWorld;

TEST_F(PartWorld, EventStartStopsOrHidesPartsAndItsEndRestoresThem) {
  constexpr uint16_t kShown = kObjActive | kObjVisible;
  // Each row gives the state before the event, during it and after it. A held part of an idle
  // owner loses only kObjActive, an enemy's part loses only kObjVisible, and a free part of an
  // enemy loses kObjActive; the restore returns the missing flag and marks the frame. Where
  // nothing was taken, nothing is marked.
  struct Case {
    const char* what;
    int owner_class;  // -1 gone, 4 the part itself
    uint16_t owner_flags;
    uint16_t part_flags;
    uint8_t owner_class_byte;  // of a free part
    uint16_t during;           // flags while the event runs
    uint8_t routine_during;
    uint16_t after;
    bool marked;  // the restore marked the frame
  } cases[] = {
      {"owner gone", -1, 0, kShown, 0, kObjActive, kRoutineEnd, kObjActive, false},
      {"held, owner idle", 3, 0, kShown | kObjEventHeld, 0, kObjVisible | kObjEventHeld,
       kRoutineMain, kShown | kObjEventHeld, true},
      {"held, owner active", 3, kObjActive, kShown | kObjEventHeld, 0, kShown | kObjEventHeld,
       kRoutineMain, kShown | kObjEventHeld, false},
      {"held, owner held", 3, kObjEventHeld, kShown | kObjEventHeld, 0, kShown | kObjEventHeld,
       kRoutineMain, kShown | kObjEventHeld, false},
      {"enemy's part", 2, 0, kShown, 0, kObjActive, kRoutineMain, kShown, true},
      {"held enemy's part", 2, kObjEventHeld, kShown, 0, kShown, kRoutineMain, kShown, false},
      {"room character's part", 3, 0, kShown, 0, kShown, kRoutineMain, kShown, false},
      {"free part of an enemy", 4, 0, kShown, 2, kObjVisible, kRoutineMain, kShown, true},
      {"free part of the player", 4, 0, kShown, 0, kShown, kRoutineMain, kShown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = part(kLow);
    GameObject* owner = nullptr;
    // A free part is its own owner, so the side has to come from its owner_class byte.
    if (c.owner_class == 4) {
      owner = p;
      p->owner_class = c.owner_class_byte;
    } else {
      owner = actor(uint8_t(c.owner_class < 0 ? 2 : c.owner_class));
      owner->flags = c.owner_flags;
    }
    p->owner = owner;
    p->routine = kRoutineMain;
    p->flags = c.part_flags;
    // The owner is removed only after the part points at it, which gives a reference to a vanished
    // object instead of a null one.
    if (c.owner_class < 0) {
      obj_destroy(owner);
      obj_remove_marked_all();
    }
    part_parents_sync_all();
    EXPECT_EQ(p->flags, c.during);
    EXPECT_EQ(p->routine, c.routine_during);
    // The part is already ending, so there is no restore to check and the last two columns of this
    // row are not read.
    if (c.owner_class < 0) {
      obj_destroy(p);
      obj_remove_marked_all();
      continue;
    }
    // Cleared so that a mark found afterwards can only come from the restore.
    p->frame_flags = 0;
    part_parents_check_all();
    EXPECT_EQ(p->flags, c.after);
    EXPECT_EQ(p->frame_flags, c.marked ? kFrameRestored : 0u);
    // Both passes go over the listed parts, so this one must be gone before the next row.
    obj_destroy(p);
    obj_remove_marked_all();
  }
}

TEST_F(PartWorld, EventStartEndsAPartWhoseJointBodiesRunAndFreesTheOwnersMotion) {
  // The table above leaves the part of a class 3 owner running, so the end seen here is due to the
  // active joint body.
  GameObject* owner = actor(3);
  auto* c = emu::console_static<MotionController>(1);
  owner->motion_links.motion_current = c;
  PartObject* p = attach(owner);
  p->routine = kRoutineMain;
  p->flags = kObjActive | kObjVisible;
  Model* m = emu::console_static<Model>(1);
  m->joint_count = 1;
  auto* set = emu::console_static<JointBodySet>(1);
  auto* record = emu::console_static<JointBodyRecord>(1);
  set->model = m;
  set->records = record;
  record->active = 1;
  p->joint_bodies = emu::cptr<JointBodySet>(emu::to_addr(set));
  // The extra bit 0x1 must survive: only the attachment is undone, so that the owner's motion no
  // longer points at the model of a part that is ending.
  c->flags = kMotionBoneAttached | 0x1;
  c->attached = m;
  part_parents_sync_all();
  EXPECT_EQ(c->flags, 0x1u);
  EXPECT_EQ(c->attached.get(), nullptr);
  EXPECT_EQ(record->active, 0);
  EXPECT_EQ(p->flags, kObjActive);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(PartWorld, EventEndSendsPartsOfVanishedOwnersToTheirEnd) {
  GameObject* owner = actor(2);
  PartObject* p = attach(owner);
  p->routine = kRoutineMain;
  p->flags = kObjActive | kObjVisible;
  part_parents_sync_all();
  EXPECT_EQ(p->flags, kObjActive);
  // The owner vanishes between the two passes, so the second must end the part instead of making
  // it visible again.
  obj_destroy(owner);
  obj_remove_marked_all();
  part_parents_check_all();
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(p->flags, kObjActive);
}

TEST_F(PartWorld, EndByFlagsEndsThePartsOfTheSideOnly) {
  PartObject* player_side = part_spawn(player, kLow, 0, 0, 0, 0);
  PartObject* enemy_side = part_spawn(actor(2), kLow, 0, 0, 0, 0);
  PartObject* fading = part_spawn(actor(2), kLow, 0, 0, 0, 0);
  for (PartObject* p : {player_side, enemy_side, fading}) p->routine = kRoutineMain;
  fading->routine = kRoutineEnd;
  fading->state = 1;
  // A state other than 0 shows that the end routine is entered from its beginning.
  enemy_side->state = 4;
  // 0x40000 is the side bit found in the hit_attr of a part spawned by an enemy.
  part_end_by_flags(0x40000);
  EXPECT_EQ(player_side->routine, kRoutineMain);
  EXPECT_EQ(enemy_side->routine, kRoutineEnd);
  EXPECT_EQ(enemy_side->state, 0);
  EXPECT_EQ(fading->state, 1);  // already ending: it goes on fading
}

TEST_F(PartWorld, UnlinkClearsTheSlotOfAnOwnerThatIsItselfEnding) {
  GameObject* owner = actor(3);
  PartObject* p = attach(owner);
  owner->routine = kRoutineEnd;  // no longer valid, but its record is still in use
  obj_ring_forget(owner);
  p->routine = kRoutineFree;
  // The first frame clears the slot although the owner no longer counts as valid; the second gives
  // up the part, so no slot is left naming it.
  part_dispatch(p);
  EXPECT_EQ(owner->children[0].get(), nullptr);
  part_dispatch(p);
  obj_remove_marked_all();
  EXPECT_EQ(part_find(owner, kLow, kPartKeyAny), nullptr);
}

}  // namespace
