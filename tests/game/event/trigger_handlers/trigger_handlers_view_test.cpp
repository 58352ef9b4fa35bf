// A talk with a trigger view over several lines: the view hides and pauses while it is shown,
// and the game camera comes back when the last line closes.
#include "game/camera/camera.h"
#include "game/camera/trigger_view.h"
#include "game/effect/effect_services.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

TEST_F(TriggerWorld, ATalkWithAViewGivesTheGameCameraBackAfterItsLastLine) {
  g_EffectManager = EffectManager{};
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  cam_reset(camera);
  camera->eye = Vec4{10, 20, 30, 1};
  auto* views = emu::console_static<TriggerView>(2);
  views[1].eye[0] = 500;
  views[1].focal = 300;
  list.views = views;
  list.view_count = 2;
  ActorObject* npc = actor(3, 1);
  node->object = npc;
  set(12, {7, 0, 0, 0, 0, 3}, 1);
  call();
  trig::talk_byte(npc) = 2;
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(call(), 0);  // the line opens with the view
    EXPECT_EQ(camera->eye.x, 500);
    EXPECT_NE(g_EffectManager.hidden_categories & kTriggerViewHiddenEffects, 0u);
    EXPECT_EQ(pause_source(kPauseV) & kTriggerViewPauseBits, kTriggerViewPauseBits);
    EXPECT_NE(pause_source(kPauseE) & 0x1000000, 0u);
    window().active = false;
    EXPECT_EQ(call(), line < 2 ? 0 : 1);
  }
  EXPECT_EQ(camera->eye.x, 10);
  EXPECT_EQ(list.view_shown, 0);
  EXPECT_EQ(g_EffectManager.hidden_categories, 0u);
  EXPECT_EQ(pause_source(kPauseV), 0u);
  EXPECT_EQ(pause_source(kPauseE), 0u);
  g_EffectManager = EffectManager{};
}

}  // namespace
}  // namespace trigtest
