// The made area's opening event on a new game: the area asks for it on entry, its block in the
// made event file plays (its camera slides along the near wall looking at the player), and its
// end hands the player back to the area's camera and controls, never to be asked for again.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_area_program.h"
#include "game/sound/sound_manager.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
namespace dik = input::dik;

TEST_F(DemoArea, TheOpeningEventPlaysItsCameraAndHandsThePlayerBack) {
  testing::internal::CaptureStderr();
  reach_area();
  for (int i = 0; i < 60 && progress().player_state != kEventRunning; ++i) frame();
  ASSERT_EQ(progress().player_state, kEventRunning) << "the area's opening event never started";
  EXPECT_EQ(std::string(progress().event_name), "E209A");

  // The cut's eye: at its height and depth, sliding from one end of the wall to the other.
  float first_x = 0, last_x = 0;
  int running = 0;
  for (; running < 2 * kEventFrames && progress().player_state == kEventRunning; ++running) {
    frame();
    if (progress().player_state != kEventRunning) break;
    const Vec4 eye = camera().eye;
    ASSERT_NEAR(eye.y, kEventEyeY, 1.0f) << "frame " << running;
    ASSERT_NEAR(eye.z, kEventEyeZ, 1.0f) << "frame " << running;
    ASSERT_GE(eye.x, kEventEyeX0 - 1.0f) << "frame " << running;
    ASSERT_LE(eye.x, kEventEyeX1 + 1.0f) << "frame " << running;
    if (running == 0) first_x = eye.x;
    ASSERT_GE(eye.x, last_x - 0.01f) << "the eye slides one way: frame " << running;
    last_x = eye.x;
  }
  EXPECT_GE(running, kEventFrames - 10);
  EXPECT_GT(last_x - first_x, 0.8f * (kEventEyeX1 - kEventEyeX0));

  for (int i = 0; i < 60 && !opening_event_over(); ++i) frame();
  ASSERT_TRUE(opening_event_over());
  // The player is free and the event is not asked for again.
  const Vec4 before = position();
  key(true, dik::kUp);
  frames(90);
  key(false, dik::kUp);
  EXPECT_EQ(progress().player_state, kEventIdle);
  EXPECT_GT(std::hypot(position().x - before.x, position().z - before.z), 100.0f);
  EXPECT_NE(camera().eye.y, kEventEyeY) << "the area's camera took the view back";
  EXPECT_EQ(sound_manager().pause_flags & 0x1, 0u) << "the event's sound pause outlived it";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[box: "), std::string::npos) << err;
}

}  // namespace
