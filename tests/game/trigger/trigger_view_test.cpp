// The trigger camera view with the real camera: the game camera is saved, shown from the view and
// put back with the pause and effect bits lifted.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/camera/camera.h"
#include "game/camera/trigger_view.h"
#include "game/effect/effect_services.h"
#include "game/flow/state_words.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

class TriggerViewTest : public TriggerWorld {
 protected:
  void SetUp() override {
    TriggerWorld::SetUp();
    g_EffectManager = EffectManager{};
    camera = cam_game_camera();
    cam_reset(camera);
    camera->eye = Vec4{10, 20, 30, 1};
    camera->target = Vec4{10, 20, 530, 1};
    camera->focal_length = 300;
    cam_set_mode(camera, 0);
    game = *camera;
  }
  void TearDown() override {
    g_EffectManager = EffectManager{};
    TriggerWorld::TearDown();
  }
  // A handler's start of a view: hide and pause first.
  void start(const TriggerView& view) {
    g_EffectManager.hidden_categories |= kTriggerViewHiddenEffects;
    pause_source_set(kPauseV, kTriggerViewPauseBits);
    cam_trigger_view(&g_MapTriggers, &view);
  }
  static void expect_same(const Camera& a, const Camera& b) {
    EXPECT_EQ(std::memcmp(&a.eye, &b.eye, sizeof a.eye), 0);
    EXPECT_EQ(std::memcmp(&a.target, &b.target, sizeof a.target), 0);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.yaw, b.yaw);
    EXPECT_EQ(a.roll, b.roll);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.focal_length, b.focal_length);
  }
  Camera* camera = nullptr;
  Camera game{};
};

const TriggerView kView{{100, 200, 300}, 0x100, 0x400, 0x10, {}, 450};
const TriggerView kOther{{-5, -6, -7}, 0, 0x800, 0, {}, 250};

TEST_F(TriggerViewTest, AViewShowsTheFixedCameraAndItsEndPutsTheGameCameraBack) {
  const uint32_t other_effects = 0x10000000;
  g_EffectManager.hidden_categories = other_effects;
  pause_source_set(kPauseV, 0x1);
  start(kView);

  EXPECT_EQ(g_MapTriggers.view_shown, 1);
  EXPECT_NE(state_word_a() & kSAFilterPassOff, 0u);
  EXPECT_EQ(camera->eye.x, 100);
  EXPECT_EQ(camera->eye.y, 200);
  EXPECT_EQ(camera->eye.z, 300);
  EXPECT_EQ(camera->pitch, 0x100);
  EXPECT_EQ(camera->yaw, 0x400);
  EXPECT_EQ(camera->roll, 0x10);
  EXPECT_EQ(camera->focal_length, 450);
  EXPECT_EQ(camera->mode, 3);
  // Mode 3 derives the target from the eye and the angles: the view looks somewhere else.
  EXPECT_NE(std::memcmp(&camera->target, &game.target, sizeof game.target), 0);
  EXPECT_EQ(state_word_b() & kTriggerViewPauseBits, kTriggerViewPauseBits);

  cam_trigger_view_end(&g_MapTriggers);
  EXPECT_EQ(g_MapTriggers.view_shown, 0);
  expect_same(*camera, game);
  EXPECT_EQ(pause_source(kPauseV), 0x1u);
  EXPECT_EQ(state_word_b(), 0x1u);
  EXPECT_EQ(g_EffectManager.hidden_categories, other_effects);
}

// A handler that shows a view per line starts the view again while it is shown: the game
// camera saved by the first start is what the end puts back.
TEST_F(TriggerViewTest, ASecondViewKeepsTheGameCameraSaved) {
  start(kView);
  start(kOther);
  EXPECT_EQ(camera->eye.x, -5);
  EXPECT_EQ(camera->yaw, 0x800);
  cam_trigger_view_end(&g_MapTriggers);
  expect_same(*camera, game);
}

TEST_F(TriggerViewTest, EndingWithoutAViewChangesNothing) {
  pause_source_set(kPauseV, kTriggerViewPauseBits);
  g_EffectManager.hidden_categories = kTriggerViewHiddenEffects;
  camera->eye.x = 77;
  cam_trigger_view_end(&g_MapTriggers);
  EXPECT_EQ(camera->eye.x, 77);
  EXPECT_EQ(pause_source(kPauseV), kTriggerViewPauseBits);
  EXPECT_EQ(g_EffectManager.hidden_categories, kTriggerViewHiddenEffects);
  cam_trigger_view(&g_MapTriggers, nullptr);
  EXPECT_EQ(g_MapTriggers.view_shown, 0);
  EXPECT_EQ(camera->eye.x, 77);
}

}  // namespace
}  // namespace trigtest
