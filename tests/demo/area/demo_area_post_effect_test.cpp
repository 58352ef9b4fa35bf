// The area's light glare, the post-effect its list names, brightens the picture round the point
// where its light projects and nowhere else: a frame drawn with the post-effects switched off
// shows the same area without it, and once they are on again the frames match those before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "demo_area_program.h"
#include "game/flow/state_words.h"
#include "game/stage/view.h"
#include "platform/gpu/texture_tools.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using demo_test::at;
using demo_test::kScreenH;
using demo_test::kScreenW;
using demo_test::Rgb;

constexpr uint32_t kPostEffectsOff = 0x2;  // state word A
// The glare's light in the made area's effect set (tools/make_image/demo_area.cpp).
constexpr Vec4 kLight{5880.0f, 1100.0f, 7200.0f, 1.0f};
// A change of colour that counts (sum of the three channels), and the reach of the glare's fan
// round its light on the screen, in GS pixels.
constexpr int kSeen = 24;
constexpr double kReach = 150;

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

TEST_F(DemoArea, TheLightGlareBrightensTheAreaRoundItsLightAndNowhereElse) {
  new_game();
  draw_from_here();
  frames(60);
  const ViewMatrices view = view_object()->matrices;
  const gpu::Picture with = shown();
  state_word_a() |= kPostEffectsOff;
  frames(2);
  const gpu::Picture without = shown();
  state_word_a() &= ~kPostEffectsOff;
  frames(2);
  const gpu::Picture again = shown();
  ASSERT_GT(with.width, 0u);
  ASSERT_EQ(with.width, without.width);

  Vec4 s;
  Vu0ApplyMatrix(s, view.world_to_pixel, kLight);
  const double scale = with.height / kScreenH;
  const double lx = s.x / s.w * with.width / kScreenW,
               ly = 2.0 * s.y / s.w * with.height / kScreenH;
  long brighter = 0, near = 0, darker = 0, changed_again = 0;
  for (uint32_t y = 0; y < with.height; ++y)
    for (uint32_t x = 0; x < with.width; ++x) {
      const int d = brightness(at(with, x, y)) - brightness(at(without, x, y));
      if (d > kSeen) {
        ++brighter;
        near += std::hypot(x - lx, y - ly) < kReach * scale;
      } else if (d < -kSeen) {
        ++darker;
      }
      changed_again += std::abs(brightness(at(again, x, y)) - brightness(at(with, x, y))) > kSeen;
    }
  const long all = long(with.width) * with.height;
  EXPECT_GT(brighter, all / 200) << "the glare brightens nothing to speak of";
  EXPECT_GT(near, brighter * 9 / 10)
      << "the glare lies away from its light at " << lx << ", " << ly;
  EXPECT_LT(darker, brighter / 20) << "the glare darkens the picture";
  EXPECT_LT(changed_again, all / 200) << "the frames after it differ from those before";
}

}  // namespace
