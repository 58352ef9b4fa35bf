// The static prop the road's object records place (class 6, kind 0x14) is made with the model
// the area's file brings under its id, set up by its kind and shown.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "demo_area_program.h"
#include "game/object/object_manager.h"

namespace {

using namespace demo_area_test;

GameObject* road_prop() {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(6)].get(); n; n = n->next.get())
    if (!n->removed && n->object->class_id == 6 && n->object->kind == 0x14) return n->object.get();
  return nullptr;
}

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

}  // namespace
