/*
 * Checks the queries that the physics code makes of the game, first with nothing installed, when
 * the area code and event frame are 0, and then bound to the game's records. The records are
 * filled before physics_scene_bind, and each query must return the value from its own record.
 */
#include <gtest/gtest.h>

#include "class/c_physics_scene.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/record/physics_scene_bind.h"
#include "game/stage/area_state.h"
#include "game/stage/camera.h"

namespace {

// The game layer's answers reach the chains, the cloth and the trails once bound.
TEST(PhysicsScene, BindingAnswersFromTheGameRecords) {
  physics_scene_install(nullptr);
  EXPECT_EQ(scene_area_code(), 0);
  EXPECT_EQ(scene_event_clock().frame, 0);

  g_AreaState.area = 0x80b;
  emu::mem_clear_all();
  game_player().kind = 2;
  game_player().sub = 7;
  game_record().options[0] = 5;
  game_record().options[1] = 3;
  progress_init();
  progress().event_kind = 5;  // any non-zero kind is the 'T' list
  progress().event_letter = 6;
  progress().event_frame = 0x1234;
  g_Camera.focal_length = 430.3f;
  physics_scene_bind();

  EXPECT_EQ(scene_area_code(), 0x80b);
  EXPECT_EQ(scene_costume_variant(1), 3);
  EXPECT_EQ(scene_costume_variant(0), 5);
  const EventClock e = scene_event_clock();
  EXPECT_EQ(e.list, 1);
  EXPECT_EQ(e.number, 6);
  EXPECT_EQ(e.frame, 0x1234);
  EXPECT_FLOAT_EQ(scene_focal_length(), 430.3f);
  // The kind, 2, is the low byte and sub, 7, the high one.
  EXPECT_EQ(scene_player_character_bytes(), 0x0702);
  uint32_t status = 99;
  EXPECT_EQ(scene_object_model(2, 29, 0, &status), 0u);  // no object list yet
  // With no model to give, the caller's status is left untouched.
  EXPECT_EQ(status, 99u);

  progress().event_kind = 0;
  EXPECT_EQ(scene_event_clock().list, 0);
  // The binding and these globals outlive the test, so they are put back for whichever test runs
  // next.
  physics_scene_install(nullptr);
  g_AreaState = AreaState{};
  g_Camera = Camera{};
}

}  // namespace
