// The props the road's object records place are made with the models the area's file brings
// under their ids and set up by their kinds: the static prop (class 6, kind 0x14) stands, the
// hand prop (class 5, kind 0x2a) rides the hero's hand.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "demo_area_program.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "test_model.h"

namespace {

using namespace demo_area_test;

GameObject* placed(uint8_t cls, uint8_t kind) {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(cls)].get(); n; n = n->next.get())
    if (!n->removed && n->object->class_id == cls && n->object->kind == kind)
      return n->object.get();
  return nullptr;
}
GameObject* road_prop() { return placed(6, 0x14); }

TEST_F(DemoArea, TheRoadsStaticPropStandsWithItsModel) {
  new_game();
  frames(30);
  GameObject* o = road_prop();
  ASSERT_NE(o, nullptr);
  const Model* m = o->model.get();
  ASSERT_NE(m, nullptr);
  // Built from the area file's model under the prop's own id.
  const uint32_t own = asset_find_data(6, 0x14, 0, 0);
  ASSERT_NE(own, 0u);
  EXPECT_EQ(o->model_data, own);
  EXPECT_GE(m->part_count, 1);
  EXPECT_EQ(o->routine, 1);
  EXPECT_EQ(o->flags & 0x6, 0x6);
  EXPECT_FALSE(m->flags & kModelFlagHidden);
  EXPECT_NEAR(o->position.x, 4238.5f, 0.01f);
}

TEST_F(DemoArea, TheHandPropRidesTheHerosHandUntilTheEventTakesIt) {
  new_game();
  frames(30);
  GameObject* o = placed(5, 0x2a);
  ASSERT_NE(o, nullptr);
  const Model* m = o->model.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(o->model_data, asset_find_data(5, 0x2a, 0, 0));
  ASSERT_NE(obj_player(), nullptr);
  EXPECT_EQ(test::joint_hung_on(m, 0, obj_player()->model.get()), 12);
  EXPECT_FALSE(m->flags & kModelFlagHidden);
  game_flag_set(3073);
  frames(2);
  EXPECT_TRUE(m->flags & kModelFlagHidden);
}

}  // namespace
