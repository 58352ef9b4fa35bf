// The special kinds from the program's start-up: the list it installs, the selection made by
// data-file requests, the binding of the selected kind's row at creation, and what becomes of a
// special enemy left without routines.
#include <gtest/gtest.h>

#include <string>

#include "box_recorder.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/resource/c_resource.h"
#include "game/special/special_enemy_list.h"
#include "game/stage/area_state.h"
#include "special_harness.h"

namespace {

using specialtest::SpecialWorld;

// Routines are plain function pointers and cannot reach the fixture, so their calls are counted in
// globals that SetUp sets back to 0.
int g_inits = 0;
int g_mains = 0;
void test_init(GameObject*) { ++g_inits; }
void test_main(GameObject*) { ++g_mains; }
void test_extra(GameObject*) {}

// Kind 0x17 with routines, kind 0x18 with none, as a kind's row before and after its code lands.
const SpecialEnemyRecord kTestList[] = {
    {0x17, test_init, test_main, test_extra},
    {0x18, nullptr, nullptr, nullptr},
    {kSpecialListEnd, nullptr, nullptr, nullptr},
};

// Asks for a kind's data file in class 2, the enemy class. For a kind in the installed list this
// also makes it the selected one.
void request(uint8_t kind) { res_request_by_kind(2, kind, nullptr); }

bool listed(const GameObject* o) { return obj_list_find(uint32_t(obj_list_of(2)), o, nullptr); }

class SpecialSelect : public SpecialWorld {
 protected:
  // The counters outlive a test, so a count left by an earlier one would spoil the exact numbers
  // expected here.
  void SetUp() override {
    SpecialWorld::SetUp();
    g_inits = g_mains = 0;
  }
  // Several tests install kTestList. The program's own list goes back before the base class tears
  // down, so that later suites do not find the short one.
  void TearDown() override {
    special_enemy_list_install(SpecialEnemyList);
    SpecialWorld::TearDown();
  }
};

TEST_F(SpecialSelect, StartUpInstallsTheTenKindsInOrder) {
  const uint8_t kinds[kSpecialEnemyKinds] = {0x0a, 0x0d, 0x17, 0x18, 0x19,
                                             0x1a, 0x1b, 0x1c, 0x1d, 0x2b};
  for (uint32_t i = 0; i < kSpecialEnemyKinds; ++i) {
    EXPECT_EQ(SpecialEnemyList[i].kind, kinds[i]);
    EXPECT_EQ(special_enemy_row(kinds[i]), &SpecialEnemyList[i]) << "kind " << int(kinds[i]);
    // Kind 0x19 is left out because the extra routine is not pinned for it; the other kinds must
    // have none.
    if (kinds[i] != 0x19) {
      EXPECT_EQ(SpecialEnemyList[i].extra, nullptr) << "kind " << int(kinds[i]);
    }
  }
  // The end mark sits right behind the last row, and the search for an unlisted kind such as 0x02
  // comes back null.
  EXPECT_EQ(SpecialEnemyList[kSpecialEnemyKinds].kind, kSpecialListEnd);
  EXPECT_EQ(special_enemy_row(0x02), nullptr);
}

TEST_F(SpecialSelect, RequestsOfListedKindsSelectAndOthersLeaveTheSelection) {
  request(0x17);
  // Kind 0x02 is not in the list, so 0x17 must stay selected.
  request(0x02);
  EXPECT_EQ(selected_special_kind(), 0x17);
  ASSERT_NE(enemy_override_selected(), nullptr);
  // The answer is a byte pointer to the selected row, whose first byte is the kind.
  EXPECT_EQ(enemy_override_selected()[0], 0x17) << "the row read as its kind byte";
  request(0x18);
  EXPECT_EQ(selected_special_kind(), 0x18);
  request(0x34);
  request(0x00);
  EXPECT_EQ(selected_special_kind(), 0x18);
  EXPECT_EQ(enemy_override_select(0x2b)[0], 0x2b) << "the answer is the new selection";
}

TEST_F(SpecialSelect, OnlyTheSelectedKindBindsItsRow) {
  special_enemy_list_install(kTestList);
  request(0x17);
  request(0x02);
  EnemyKindCodes codes{};
  ASSERT_TRUE(enemy_kind_routine(0x17, &codes));
  // Registering the same function again gives the same code, so the expected value can be made on
  // the spot.
  EXPECT_EQ(codes.init, obj_code_register(test_init));
  EXPECT_EQ(codes.main, obj_code_register(test_main));
  EXPECT_EQ(codes.extra, obj_code_register(test_extra));
  // Not selected: the main table's row, empty for the special kinds.
  const EnemyKindRoutines& ordinary = enemy_kind_table()[0x18];
  EXPECT_EQ(ordinary.init, nullptr);
  EXPECT_EQ(ordinary.main, nullptr);
  EXPECT_FALSE(enemy_kind_routine(0x18, &codes));
  // codes still holds the routines of 0x17 from the call above, so zeros here show that a failing
  // lookup clears its output.
  EXPECT_EQ(codes.init | codes.main | codes.extra, 0u);

  // Selecting a kind that has no routines still takes the place of the earlier selection, and 0x17
  // can no longer be bound.
  request(0x18);
  EXPECT_FALSE(enemy_kind_routine(0x17, &codes)) << "no longer selected";
}

TEST_F(SpecialSelect, AnUnselectedSpecialKindIsReportedOnceAndFreed) {
  special_enemy_list_install(kTestList);
  // Making this enemy selects kind 0x17, so the two of kind 0x18 placed next find no row of their
  // own.
  EnemyObject* em17 = make_special({.kind = 0x17});
  ASSERT_NE(em17, nullptr) << "the set's creator refused kind 0x17";
  // Placed by the set while kind 0x17 is the one selected.
  EnemyObject* first = place({.kind = 0x18});
  // Two enemies of the same kind are needed to tell one report per kind from one report per enemy.
  EnemyObject* second = place({.kind = 0x18});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->first_call | first->per_frame | first->post_hook, 0u);
  test::BoxRecorder boxes;
  // The first frame runs init and the second main, hence one call of each.
  run_frames(em17, 2);
  EXPECT_EQ(g_inits, 1);
  EXPECT_EQ(g_mains, 1);
  EXPECT_EQ(first->routine, kRoutineFree);
  EXPECT_EQ(second->routine, kRoutineFree);
  // Counts the boxes whose text begins with the message; rfind with position 0 matches at the
  // start alone. The 24 in it is kind 0x18 in decimal.
  size_t reports = 0;
  for (const test::Box& b : boxes.boxes())
    reports += b.text.rfind("Error enemy kind without routines:24", 0) == 0;
  EXPECT_EQ(reports, 1u);
  // Being marked free and leaving the list are separate steps, so more frames pass before the list
  // is asked.
  run_frames(em17, 2);
  EXPECT_FALSE(listed(first));
  EXPECT_FALSE(listed(second));
  EXPECT_TRUE(listed(em17));
}

TEST_F(SpecialSelect, MadeTheProgramsWayInItsAreaDifficultyAndMode) {
  special_enemy_list_install(kTestList);
  EnemyObject* e = make_special({.kind = 0x17, .area = 0x70b, .difficulty = 2, .spawn_mode = 3});
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(selected_special_kind(), 0x17);
  EXPECT_EQ(e->spawn_mode, 3);
  // Checked before any frame has run, so the routine must have been bound at creation.
  EXPECT_EQ(e->first_call, obj_code_register(test_init)) << "bound by the creator";
  ASSERT_NE(e->children[0].get(), nullptr) << "the kind's weapon part";
  EXPECT_EQ(e->children[0]->kind, 0xf4);
  run_frames(e);
  EXPECT_EQ(g_inits, 1);
  EXPECT_EQ(e->hp, 13000) << "the difficulty's hit points";
  EXPECT_EQ(area_current_code(), 0x70b);
}

TEST_F(SpecialSelect, SpecialLayerRowsReplaceTheCommonRow) {
  const ObjectDescriptor* rows = obj_descriptor_find(2, 0x1d);
  ASSERT_NE(rows, nullptr);
  // A copy, because the row this pointer leads to may be the one replaced below.
  const ObjectDescriptor before = *rows;
  // The destructor puts the row back even when an ASSERT leaves the test early; the table is
  // shared with other tests.
  struct Restore {
    ObjectDescriptor row;
    ~Restore() { enemy_class_row_set(row); }
  } restore{before};
  ObjectDescriptor own = before;
  own.hit_volumes = 6;
  own.extra_size = 1024;
  // Deliberately different from the old row: the work size must be ignored, and the check below
  // finds the old value still there.
  own.work_size = 0;
  ASSERT_TRUE(enemy_class_row_set(own));
  const ObjectDescriptor* now = obj_descriptor_find(2, 0x1d);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->hit_volumes, 6);
  EXPECT_EQ(now->extra_size, 1024u);
  EXPECT_EQ(now->work_size, before.work_size) << "the record stays class 2's";
  // Creation has to read the replaced row: the new object gets 6 hit volumes and a block of extra
  // work.
  GameObject* o = obj_create(ObjectCreateParams{2, 0x1d, 0, 1, 0, 0, 0});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->hit_volume_count, 6);
  EXPECT_NE(o->extra_work.get(), nullptr);
  ObjectDescriptor other = own;
  other.cls = 5;
  EXPECT_FALSE(enemy_class_row_set(other));
  // The class is made valid again so that the second refusal can come from the kind alone.
  other.cls = 2;
  other.kind = kEnemyKinds;
  EXPECT_FALSE(enemy_class_row_set(other));
}

}  // namespace
