/*
 * Exercises what object pools do when they are full, when a request cannot be met and when a whole
 * pool is destroyed. Objects come from make() or part(), and the checks compare pool use, list
 * counts, free heap and free hit volumes before and after. A full pool may still serve a request
 * by taking over the slot of an object that is going away or of a part that has not run.
 */
#include <gtest/gtest.h>

#include "object_world.h"

namespace {

using objtest::ObjectWorld;

class ObjectPools : public ObjectWorld {
 protected:
  PartObject* part(uint32_t pool, bool has_run) {
    auto* p = static_cast<PartObject*>(make(4, 0x10, 0, pool));
    if (p) {
      p->routine = kRoutineMain;
      if (has_run) p->part_flags |= kPartHasRun;
    }
    return p;
  }
};

TEST_F(ObjectPools, AFullPoolOfRunningPartsRefusesAThird) {
  ASSERT_NE(part(1, true), nullptr);
  ASSERT_NE(part(1, true), nullptr);
  const uint32_t volumes = volumes_free();
  EXPECT_EQ(part(1, true), nullptr);
  EXPECT_EQ(volumes_free(), volumes);
  EXPECT_EQ(obj_pool_used(1), 2u);
  EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 2u);
}

TEST_F(ObjectPools, TakeOverFreesTheVictimFromItsOwnListAndItsOwner) {
  GameObject* owner = make(3, 0x17);
  GameObject* stage = make(5, 2, 0, 2);  // a stage object with a hit volume, going away
  // Its routine is already kRoutineMain through part(); the clear kPartHasRun flag is what sets it
  // apart from the running parts that are refused replacement above.
  PartObject* fresh = part(2, false);    // not yet in its main routine
  ASSERT_TRUE(owner && stage && fresh);
  owner->children[3] = fresh;
  fresh->owner = owner;
  obj_snapshot();
  ASSERT_TRUE(obj_is_valid(stage));
  stage->routine = kRoutineFree;
  const uint32_t volumes = volumes_free();

  GameObject* first = make(5, 1, 0, 2);  // takes the stage object's slot
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(obj_node_of(first), obj_node_of(stage));
  EXPECT_EQ(obj_count(5, kObjMatchAny, kObjMatchAny), 1u);  // unlinked from list 5/6
  EXPECT_EQ(volumes_free(), volumes + 1);
  // The new object sits at the same address, so the old pointer may test as valid; only together
  // with a successful search for kind 2 would it mean the stage object survived.
  EXPECT_FALSE(obj_is_valid(stage) && obj_find(5, 2, 0));

  GameObject* second = make(5, 1, 1, 2);  // takes the part's slot
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(owner->children[3].get(), nullptr);
  EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 0u);
  // One volume came back from the stage object and two from the part, while the kind 1 newcomers
  // take none: 1 + 2 = 3.
  EXPECT_EQ(volumes_free(), volumes + 3);
  EXPECT_EQ(obj_pool_used(2), 2u);
}

TEST_F(ObjectPools, ARequestLargerThanTheSlotFailsEvenWhenItCouldTakeOneOver) {
  GameObject* a = make(5, 1, 0, 2);
  GameObject* b = make(5, 1, 1, 2);
  ASSERT_TRUE(a && b);
  // This makes a a candidate for take-over, so the size has to be checked before any victim is
  // released, or a would be lost for nothing.
  a->routine = kRoutineFree;
  EXPECT_EQ(make(5, 3, 0, 2), nullptr);  // 50000 bytes of extra work in a 40 KB slot
  EXPECT_EQ(a->alive, 1);
  EXPECT_EQ(obj_find(5, 1, 0), a);
}

TEST_F(ObjectPools, FailedCreationsAllocateNothingAndKeepEveryVolume) {
  enum Short { Heap, Pool, Volumes, Model };
  for (Short s : {Heap, Pool, Volumes, Model}) {
    SCOPED_TRACE(int(s));
    // Each shortage starts from a rebuilt world, so a full pool or drained volumes cannot leak
    // into the next case.
    TearDown();
    SetUp();
    uint32_t pool = 0;
    void* filler = nullptr;
    if (s == Heap) filler = heap_alloc(game_heap(), heap_free_bytes() - 2048, 16);
    if (s == Pool) {
      pool = 7;
      for (int i = 0; i < 6; ++i) {
        ASSERT_NE(make(3, 0x17, 0, pool), nullptr);
      }
    }
    if (s == Volumes) {
      // Taking every free volume in one allocation leaves none for the object, which needs one.
      ASSERT_NE(hit_volume_alloc(hit_volume_pool()->free_count), nullptr);
    }
    const uint32_t heap = heap_free_bytes();
    const uint32_t used = obj_pool_used(pool);
    const uint32_t volumes = volumes_free();
    const uint32_t listed = obj_count(3, kObjMatchAny, kObjMatchAny);
    // A model is asked for but the kind has no asset set.
    const uint32_t flags = s == Model ? kCreateBuildModel : 0;
    EXPECT_EQ(obj_create(ObjectCreateParams{3, 0x17, 0, 1, 0, pool, flags}), nullptr);
    EXPECT_EQ(heap_free_bytes(), heap);
    EXPECT_EQ(obj_pool_used(pool), used);
    EXPECT_EQ(volumes_free(), volumes);
    EXPECT_EQ(obj_count(3, kObjMatchAny, kObjMatchAny), listed);
    if (filler) heap_free(game_heap(), filler);
  }
}

TEST_F(ObjectPools, DestroyingTheWorkHeapReleasesEachHeapObjectOnceAndLeavesPoolObjects) {
  GameObject* h1 = make(3, 0x17);
  GameObject* h2 = make(4, 0x10);
  GameObject* p = make(4, 0x10, 1, 7);
  ASSERT_TRUE(h1 && h2 && p);
  obj_snapshot();
  ASSERT_TRUE(obj_is_valid(h1));
  const uint32_t volumes = volumes_free();
  obj_destroy_pool(0);
  // Comparing whole vectors checks the order as well as a single release per object.
  const std::vector<GameObject*> want = {h1, h2};
  EXPECT_EQ(recorder.released, want);
  EXPECT_FALSE(obj_is_valid(h1));  // invalid at once, ring or not
  EXPECT_TRUE(obj_is_valid(p));
  // One volume from h1 and two from h2; the two held by p stay taken.
  EXPECT_EQ(volumes_free(), volumes + 3);
  EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), 1u);
  obj_destroy_pool(7);
  EXPECT_EQ(obj_pool_used(7), 0u);
  EXPECT_EQ(obj_manager()->tail[3].get(), nullptr);
}

}  // namespace
