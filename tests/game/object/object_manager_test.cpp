#include <gtest/gtest.h>

#include "game/object/object_code.h"
#include "object_world.h"

namespace {

using objtest::ObjectWorld;

TEST_F(ObjectWorld, DescriptorRowsComeFromTheOwnTableThenTheSharedOne) {
  const ObjectDescriptor parts[] = {objtest::test_row(4, 0x10, 5), objtest::test_row(4, 0x20, 3),
                                    objtest::end_row()};
  obj_descriptor_install(kDescriptorShared, parts);
  struct Case {
    uint8_t cls, kind;
    bool found;
    uint8_t volumes, spheres;
  } cases[] = {
      {4, 0x10, true, 2, 0},   // own table first, though the shared one has the kind too
      {4, 0x20, true, 3, 0},   // only in the shared table
      {2, 0x17, true, 10, 2},  // enemies have only the shared rows
      {2, 0x0d, true, 3, 3},  {2, 0x27, true, 0, 0},
      {2, 0x33, false, 0, 0},  // past the 51 enemy rows
      {3, 0x09, false, 0, 0},  // class 3 lists no 0x09
      {1, 0x05, true, 1, 1},  {9, 0x00, false, 0, 0},
  };
  for (const Case& c : cases) {
    const ObjectDescriptor* d = obj_descriptor_find(c.cls, c.kind);
    ASSERT_EQ(d != nullptr, c.found) << int(c.cls) << " " << int(c.kind);
    if (!d) continue;
    EXPECT_EQ(d->hit_volumes, c.volumes) << int(c.cls) << " " << int(c.kind);
    EXPECT_EQ(d->spheres, c.spheres) << int(c.cls) << " " << int(c.kind);
  }
  GameObject* shared_part = make(4, 0x20);
  ASSERT_NE(shared_part, nullptr);
  EXPECT_EQ(shared_part->hit_volume_count, 3);
}

TEST_F(ObjectWorld, APairWithoutARowCreatesNothing) {
  const uint32_t heap = heap_free_bytes();
  EXPECT_EQ(make(3, 0x09), nullptr);
  EXPECT_EQ(make(0, 0x00), nullptr);
  EXPECT_EQ(obj_create(ObjectCreateParams{7, 0, 0, 1, 0, 8, 0}), nullptr);  // no pool 8
  EXPECT_EQ(heap_free_bytes(), heap);
  EXPECT_EQ(obj_first(3), nullptr);
}

TEST_F(ObjectWorld, CreatedObjectsHaveTheirHeadAndTheirNodeInFront) {
  GameObject* o = make(3, 0x17, 4);
  ASSERT_NE(o, nullptr);
  ObjectNode* node = obj_node_of(o);
  EXPECT_EQ(node->object.get(), o);
  EXPECT_EQ(node->pool, 0);
  EXPECT_EQ(o->alive, 1);
  EXPECT_EQ(o->class_id, 3);
  EXPECT_EQ(o->sub, 4);
  EXPECT_EQ(o->flags, kObjActive);
  EXPECT_EQ(o->target_class, 3);
  EXPECT_EQ(o->hit_volume_count, 1);
  EXPECT_EQ(o->hit_volumes[0]->owner.get(), o);
  EXPECT_EQ(o->extra_work.addr % 16, 0u);
  ASSERT_TRUE(o->motion_links.motion);
  EXPECT_EQ(o->motion_links.motion.addr % 64, 0u);
  EXPECT_EQ(o->motion_links.motion_current, o->motion_links.motion);
  EXPECT_TRUE(o->spheres);
  EXPECT_TRUE(o->shadow_records);
  // Everything lies inside the block the size asked for.
  const uint32_t end = emu::to_addr(node) + obj_size_of(3, 0x17, 4, 0, 0);
  EXPECT_LT(o->motion_links.motion.addr, end);
}

TEST_F(ObjectWorld, FindCountAndWalkFollowTheirClassRules) {
  GameObject* s5 = make(5, 1, 2);
  GameObject* s6 = make(6, 1, 2);
  GameObject* c1 = make(1, 4, 7);
  GameObject* c1b = make(1, 4, 8);
  c1b->number = 3;
  ASSERT_TRUE(s5 && s6 && c1 && c1b);
  EXPECT_EQ(obj_count(5, 1, kObjMatchAny), 2u);  // class 6 counts on class 5
  EXPECT_EQ(obj_count(6, kObjMatchAny, 2), 2u);
  EXPECT_EQ(obj_count(5, 1, 3), 0u);
  obj_destroy(s5);
  EXPECT_EQ(obj_find(5, 1, 2), s5);  // marked objects are found too
  obj_remove_marked_all();
  EXPECT_EQ(obj_find(5, 1, 2), nullptr);  // never the class-6 object
  EXPECT_EQ(obj_find(6, 1, 2), s6);
  EXPECT_EQ(obj_find(1, 4, 99), c1);  // class 1 ignores the sub
  EXPECT_EQ(obj_find_numbered(1, 4, 7, 3), nullptr);
  EXPECT_EQ(obj_find_numbered(1, 4, 8, 3), c1b);
  EXPECT_EQ(obj_find(8, 1, 2), nullptr);
  EXPECT_EQ(obj_count(0, kObjMatchAny, kObjMatchAny), 0u);
  EXPECT_EQ(obj_first(1), c1);
  EXPECT_EQ(obj_next(), c1b);
  EXPECT_EQ(obj_next(), nullptr);
}

TEST_F(ObjectWorld, ClassesStepInTheirOrderAndNewObjectsBehindTheCurrentOneInTheSamePass) {
  GameObject* p4 = make(4, 0x11);
  GameObject* a7 = make(7, 0);
  GameObject* a6 = make(6, 1);
  GameObject* a3 = make(3, 0x17);
  GameObject* a2 = make(2, 0x27);
  GameObject* a1 = make(1, 4);
  GameObject* b1 = make(1, 4, 1);
  GameObject* late3 = nullptr;  // made by the class-1 step: class 3 is still to come
  GameObject* late1 = nullptr;  // made by b1, behind the current node of list 1
  GameObject* past1 = nullptr;  // made by the class-7 step: list 1 is passed
  GameObject* next7 = nullptr;  // made by the tail of list 7, whose next link was read before
  recorder.on_step = [&](GameObject* o) {
    if (o == a1 && !late1) late1 = make(1, 4, 2);  // a1 is not the tail: reached this pass
    if (o == b1 && !late3) late3 = make(3, 0x17, 1);
    if (o == a7 && !past1) past1 = make(1, 4, 3), next7 = make(7, 0, 1);
  };
  obj_update_all();
  const std::vector<GameObject*> first = {a1, b1, late1, a2, a3, late3, a6, a7, p4};
  EXPECT_EQ(recorder.stepped, first);
  recorder.stepped.clear();
  obj_update_all();
  const std::vector<GameObject*> second = {a1, b1, late1, past1, a2, a3, late3, a6, a7, next7, p4};
  EXPECT_EQ(recorder.stepped, second);
}

TEST_F(ObjectWorld, AnObjectDestroyedInItsRoutineIsValidForTheFrameAndInvalidOnceFreed) {
  GameObject* o = make(3, 0x17);
  int hook_calls = 0;
  static int* hook_counter = nullptr;
  hook_counter = &hook_calls;
  o->frame_hook = obj_code_register([](GameObject*) { ++*hook_counter; });
  obj_snapshot();
  recorder.on_step = [&](GameObject* s) { obj_destroy(s); };
  EXPECT_TRUE(obj_is_valid(o));  // now in the ring
  obj_update_all();
  EXPECT_EQ(hook_calls, 0);  // the rest of the step is skipped
  EXPECT_TRUE(obj_is_valid(o));
  recorder.on_step = nullptr;
  obj_update_all();
  EXPECT_EQ(recorder.stepped.size(), 1u);  // a marked node is not stepped again
  const uint32_t volumes = volumes_free();
  obj_remove_marked_all();
  EXPECT_FALSE(obj_is_valid(o));           // its ring entry went with it
  EXPECT_EQ(volumes_free(), volumes + 1);  // freed without its free routine: volumes go back
  EXPECT_EQ(obj_destroy(o), 0);
}

TEST_F(ObjectWorld, TheRingAnswersForObjectsThatEndedInTheFrame) {
  GameObject* o = make(7, 0);
  GameObject* ended = make(7, 0, 1);
  obj_snapshot();
  EXPECT_TRUE(obj_is_valid(o));
  o->routine = kRoutineEnd;
  ended->routine = kRoutineFree;
  EXPECT_TRUE(obj_is_valid(o));       // found valid before it ended: the ring answers
  EXPECT_FALSE(obj_is_valid(ended));  // never found valid: the list search sees routine 3
  EXPECT_FALSE(obj_is_valid(nullptr));
  obj_snapshot();
  EXPECT_FALSE(obj_is_valid(o));
  GameObject* player = emu::console_static<GameObject>(1);
  obj_player_set(player);
  EXPECT_TRUE(obj_is_valid(player));
  player->routine = kRoutineEnd;
  EXPECT_TRUE(obj_is_valid(player));  // the ring again
  obj_snapshot();
  EXPECT_FALSE(obj_is_valid(player));
  obj_player_set(nullptr);
}

TEST_F(ObjectWorld, SnapshotHoldsTheListsAsTheFrameBegan) {
  GameObject* a = make(3, 0x17);
  GameObject* b = make(3, 0x17, 1);
  obj_snapshot();
  const ObjectManager* m = obj_manager();
  EXPECT_EQ(m->snapshot_count[0], 0u);
  EXPECT_FALSE(m->snapshot[0]);
  ASSERT_EQ(m->snapshot_count[2], 2u);
  EXPECT_EQ(m->snapshot[2].get()[0].get(), a);
  EXPECT_EQ(m->snapshot[2].get()[1].get(), b);
  make(3, 0x17, 2);
  EXPECT_EQ(m->snapshot_count[2], 2u);
}

TEST_F(ObjectWorld, EndClassPutsLiveObjectsIntoTheEndRoutine) {
  GameObject* e = make(2, 0x27);
  GameObject* r = make(3, 0x17);
  e->state = 5, e->sub_state = 6, e->parameter = 7, e->step = 8, e->routine = kRoutineMain;
  r->state = 5, r->step = 8, r->routine = kRoutineMain;
  obj_end_class(2);
  obj_end_class(3);
  EXPECT_EQ(e->routine, kRoutineEnd);
  EXPECT_EQ(e->state, 1);  // enemies
  EXPECT_EQ(e->sub_state + e->parameter + e->step, 0);
  EXPECT_EQ(r->routine, kRoutineEnd);
  EXPECT_EQ(r->state + r->step, 0);
}

TEST_F(ObjectWorld, FreezeBitsStopTheRoutineButNotTheHook) {
  GameObject* o = make(3, 0x17);
  static int hooks = 0;
  hooks = 0;
  o->frame_hook = obj_code_register([](GameObject*) { ++hooks; });
  o->frame_flags = 0x55;
  g_System.freeze[0] = obj_freeze_bits(3).logic;
  obj_update_all();
  EXPECT_TRUE(recorder.stepped.empty());
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(o->frame_flags, 0x55u);
  g_System.freeze[0] = obj_freeze_bits(2).logic;  // another class's bit
  obj_update_all();
  EXPECT_EQ(recorder.stepped.size(), 1u);
  EXPECT_EQ(o->prev_frame_flags, 0x55u);
  EXPECT_EQ(o->frame_flags, 0u);
  o->flags = 0;  // inactive: neither routine nor hook
  obj_update_all();
  EXPECT_EQ(recorder.stepped.size(), 1u);
  EXPECT_EQ(hooks, 2);
}

TEST_F(ObjectWorld, AreaStartHooksRunForObjectsInTheirMainRoutineOfListsOneFourFiveSeven) {
  static std::vector<GameObject*> started;
  started.clear();
  const ObjCode hook = obj_code_register([](GameObject* o) { started.push_back(o); });
  GameObject* objects[] = {make(1, 4), make(2, 0x27), make(3, 0x17), make(4, 0x11),
                           make(6, 1), make(7, 0),    make(7, 0, 1)};
  for (GameObject* o : objects) o->area_start_hook = hook, o->routine = kRoutineMain;
  objects[6]->routine = kRoutineInit;
  obj_post_update_all();
  const std::vector<GameObject*> want = {objects[0], objects[3], objects[4], objects[5]};
  EXPECT_EQ(started, want);
}

}  // namespace
