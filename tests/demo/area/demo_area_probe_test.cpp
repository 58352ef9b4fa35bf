/*
 * Plays the area for 2400 frames after New Game, tapping a key at intervals, and prints the first
 * live enemy's state beside the player's for reading by eye; the fight itself is not asserted on.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "demo_area_program.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
namespace {
using namespace demo_area_test;
GameObject* first_enemy() {
  // A node can still be linked after it is marked removed, so those are passed over.
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed) return n->object.get();
  return nullptr;
}
TEST_F(DemoArea, ProbeFight) {
  testing::internal::CaptureStderr();
  new_game();
  namespace dik = input::dik;
  for (int i = 0; i < 2400; ++i) {
    // The first press comes at frame 325, then one every 25 frames.
    if (i > 300 && i % 25 == 0) press_in_next_frame(dik::kJ);
    frame();
    GameObject* o = first_enemy();
    if (i % 25 == 0 && o) {
      EnemyObject* e = enemy_of(o);
      std::printf("%d enemy st %d/%d pos %.0f %.0f %.0f hp %d guard? yaw %d | player %.0f %.0f hp %d yaw %d\n", i, o->state, o->sub_state,
                  o->position.x, o->position.y, o->position.z, e->hp, o->angles.y, position().x, position().z,
                  static_cast<ActorObject&>(player()).hp, player().angles.y);
    } else if (i % 100 == 0 && !o) std::printf("%d no enemy\n", i);
  }
  std::string err = testing::internal::GetCapturedStderr();
  // Keeps the last 3000 characters: 5000 start at 2000, and the size test stops a shorter text
  // from wrapping the unsigned subtraction.
  std::printf("%s\n", err.substr(err.size() > 3000 ? err.size() - 3000 : 0).c_str());
}
}  // namespace
