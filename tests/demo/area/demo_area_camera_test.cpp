// The camera of area 0x209 under a player's walk: in each of its two zones the player walks each
// of the four ways for 120 frames, and in every frame the player's root joint projects inside
// the picture and the horizon stays level; the pictures show nothing black below the middle
// (the floor near the camera is drawn, and no view sees through the room), and the hero shows
// its own texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "class/c_model.h"
#include "demo_area_program.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
using demo_test::at;
namespace dik = input::dik;

constexpr int kLegFrames = 120;
constexpr int kPictureEvery = 12;  // the software rasteriser is most of the run's time

class DemoAreaCamera : public DemoArea {
 protected:
  // Where the root joint of the player falls on the 512 x 224 screen the built frame shows.
  static bool root_in_picture(float* sx, float* sy) {
    const Mat4* root = model_world_matrix(player().model.get(), 0);
    if (root == nullptr) return false;
    Vec4 s;
    Vu0ApplyMatrix(s, view_object()->matrices.world_to_pixel,
                   Vec4{root->row[3].x, root->row[3].y, root->row[3].z, 1.0f});
    if (s.w <= 0) return false;  // behind the eye
    *sx = s.x / s.w, *sy = s.y / s.w;
    return *sx >= 0 && *sx < 512 && *sy >= 0 && *sy < 224;
  }
  // The sine of the horizon's tilt: the view's x axis (screen right) against the world's level.
  static float horizon_tilt() {
    const Mat4& v = view_object()->matrices.world_to_view;
    const float x = v.row[0].x, y = v.row[1].x, z = v.row[2].x;
    return y / std::sqrt(x * x + y * y + z * z);
  }
  // The pixels of the hero's cloth blue (its trunk's and head's texture) round the root's place
  // on the picture: a figure drawn with another texture (the floor's) shows none.
  static int hero_blue_near(const gpu::Picture& shot, float rx, float ry) {
    const double kx = shot.width / 512.0, ky = shot.height / 224.0;
    const int cx = int(rx * kx), cy = int(ry * ky), reach = int(40 * kx);
    int n = 0;
    for (int y = cy - 2 * reach; y < cy + reach; ++y)
      for (int x = cx - reach; x < cx + reach; ++x) {
        if (x < 0 || y < 0 || x >= int(shot.width) || y >= int(shot.height)) continue;
        const demo_test::Rgb c = at(shot, uint32_t(x), uint32_t(y));
        n += c.b > c.r + 40 && c.b > c.g + 20;
      }
    return n;
  }
  // The black pixels of the picture's lower half (nothing drawn there): the room's floor and
  // walls fill everything below the horizon, and nothing on them is black.
  static int black_below_middle(const gpu::Picture& shot, int* first_y) {
    int n = 0;
    for (uint32_t y = shot.height / 2; y < shot.height; ++y)
      for (uint32_t x = 0; x < shot.width; ++x) {
        const demo_test::Rgb c = at(shot, x, y);
        if (c.r < 8 && c.g < 8 && c.b < 8 && n++ == 0) *first_y = int(y);
      }
    return n;
  }
};

TEST_F(DemoAreaCamera, WalkingEachWayInEachZoneKeepsThePlayerInALevelPictureOverTheFloor) {
  draw_frames();
  new_game();
  frames(60);
  // From the entry point on the floor (zone 1): both ways across the room, back to the near
  // wall, a step aside to the ramp's foot, forward up the ramp into zone 2 and on across the
  // platform to the far wall, both ways along it and back off its front edge.
  const struct {
    const char* what;
    uint8_t key;
    int frames;
    uint8_t zone;  // the camera's zone when the leg starts
  } legs[] = {
      {"left on the floor", dik::kLeft, kLegFrames, 1},
      {"right on the floor", dik::kRight, kLegFrames, 1},
      {"back on the floor", dik::kDown, kLegFrames, 1},
      {"left to the ramp", dik::kLeft, 40, 1},
      {"forward up the ramp", dik::kUp, kLegFrames, 1},
      {"forward on the platform", dik::kUp, kLegFrames, 2},
      {"left on the platform", dik::kLeft, kLegFrames, 2},
      {"right on the platform", dik::kRight, kLegFrames, 2},
      {"back off the platform", dik::kDown, kLegFrames, 2},
  };
  const char* keep = std::getenv("VDR3_KEEP_SHOTS");  // a folder: the pictures kept for a look
  int shot_number = 0;
  for (const auto& leg : legs) {
    ASSERT_EQ(zone(), leg.zone) << leg.what << " starts at " << position().x << " " << position().z;
    key(true, leg.key);
    for (int i = 0; i < leg.frames; ++i) {
      if (i % kPictureEvery == kPictureEvery - 1) {
        const gpu::Picture shot = shown();
        if (keep)
          std::filesystem::copy_file(
              folder_ / "shot.png",
              std::filesystem::path(keep) / ("walk_" + std::to_string(shot_number++) + ".png"),
              std::filesystem::copy_options::overwrite_existing);
        int first_y = -1;
        ASSERT_EQ(black_below_middle(shot, &first_y), 0)
            << leg.what << ", frame " << i << ", from row " << first_y;
        // The picture shows the frame built before this one, a step behind the root's place now.
        float rx = 0, ry = 0;
        root_in_picture(&rx, &ry);
        ASSERT_GT(hero_blue_near(shot, rx, ry), 40) << leg.what << ", frame " << i;
      } else {
        frame();
      }
      float sx = 0, sy = 0;
      ASSERT_TRUE(root_in_picture(&sx, &sy))
          << leg.what << ", frame " << i << ": the root at " << sx << " " << sy << ", player at "
          << position().x << " " << position().y << " " << position().z << " eye " << camera().eye.x
          << " " << camera().eye.y << " " << camera().eye.z << " target " << camera().target.x
          << " " << camera().target.y << " " << camera().target.z << " f " << camera().focal_length;
      ASSERT_LT(std::fabs(horizon_tilt()), 1e-3f) << leg.what << ", frame " << i;
    }
    key(false, leg.key);
    frames(10);
  }
}

}  // namespace
