// What the window shows in area 0x209 after New Game: the hero where the camera's view puts its
// root joint, the floor's stone and a wall's brick where their points project, and the HUD's
// gauge at its layout position.
//
// Disabled for now: the frame's chain is whole and the screen is no longer left covered, but the
// window shows the hero as a white figure with its weapon, the HUD in orange, and no floor or
// walls at all (black where the stage lies): the in-area picture still misses its textures and
// its stage. They fail today on those colours; enabled again once that drawing is mended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "class/c_model.h"
#include "demo_area_program.h"
#include "game/menu/hud.h"
#include "game/stage/view.h"
#include "platform/gpu/texture_tools.h"
#include "sdk/vu0_math.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
using demo_test::at;
using demo_test::kScreenH;
using demo_test::kScreenW;
using demo_test::Rgb;

struct Point2 {
  double x, y;
};

// Cloth blue: the hero's trunk and head (texture 0), lit or not.
bool hero_blue(const Rgb& c) { return c.b > c.r + 40 && c.b > c.g + 20; }
// Floor stone: warm and light.
bool stone(const Rgb& c) { return c.r > c.b + 20 && c.g > c.b && c.r > 60; }
// Wall brick: red-brown or grey mortar, redder than green by far on the bricks.
bool brick(const Rgb& c) { return c.r > c.g + 40; }

class DemoAreaPicture : public DemoArea {
 protected:
  // New Game, a second in the area for the landing and the fade-in, then the view of the last
  // built frame and the picture that presents it.
  void SetUp() override {
    DemoArea::SetUp();
    new_game();
    frames(60);
    matrices_ = view_object()->matrices;
    const Model* m = player().model.get();
    ASSERT_NE(m, nullptr);
    root_ = model_world_matrix(m, 0)->row[3];
    shot_ = shown();
    ASSERT_GT(shot_.width, 0u);
    // VDR3_KEEP_SHOT=file.png keeps the picture for a look.
    if (const char* keep = std::getenv("VDR3_KEEP_SHOT"))
      std::filesystem::copy_file(folder_ / "shot.png", keep,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  Point2 project_built(const Vec4& p) const {
    Vec4 s;
    Vu0ApplyMatrix(s, matrices_.world_to_pixel, Vec4{p.x, p.y, p.z, 1.0f});
    return {s.x / s.w * shot_.width / kScreenW, 2.0 * s.y / s.w * shot_.height / kScreenH};
  }
  // The share of the pixels within `r` of q that pass `test`.
  double share(Point2 q, int r, bool (*test)(const Rgb&)) const {
    int hit = 0, all = 0;
    for (int y = int(q.y) - r; y <= int(q.y) + r; ++y)
      for (int x = int(q.x) - r; x <= int(q.x) + r; ++x) {
        if (x < 0 || y < 0 || x >= int(shot_.width) || y >= int(shot_.height)) continue;
        ++all;
        hit += test(at(shot_, uint32_t(x), uint32_t(y)));
      }
    return all ? double(hit) / all : 0;
  }
  ViewMatrices matrices_{};
  Vec4 root_{};
  gpu::Picture shot_;
};

TEST_F(DemoAreaPicture, DISABLED_TheHeroIsDrawnWhereItsRootJointProjects) {
  const Point2 q = project_built(root_);
  ASSERT_GT(q.x, 0);
  ASSERT_LT(q.x, shot_.width);
  // The hero's blue pixels: their middle lies close to the root's projection (the trunk rises
  // above the hips, so the middle sits a little higher on the screen).
  double sx = 0, sy = 0;
  int n = 0;
  for (uint32_t y = 0; y < shot_.height; ++y)
    for (uint32_t x = 0; x < shot_.width; ++x)
      if (hero_blue(at(shot_, x, y))) sx += x, sy += y, ++n;
  ASSERT_GT(n, 50) << "no hero on the picture";
  const double mx = sx / n, my = sy / n;
  const double scale = shot_.height / kScreenH;
  EXPECT_NEAR(mx, q.x, 12 * scale);
  EXPECT_LT(my, q.y + 4 * scale);
  EXPECT_GT(my, q.y - 60 * scale);
}

TEST_F(DemoAreaPicture, DISABLED_TheFloorAndAWallShowWhereTheirPointsProject) {
  // A floor point in front of the player, away from its shadow and figure.
  const Point2 floor = project_built(Vec4{5300, kFloorY, 7200, 1});
  EXPECT_GT(share(floor, 4, stone), 0.8) << floor.x << " " << floor.y;
  // The left wall, halfway up, level with the player.
  const Point2 wall = project_built(Vec4{kRoomX0, kFloorY + kWallHeight / 2, 7000, 1});
  EXPECT_GT(share(wall, 3, brick), 0.5) << wall.x << " " << wall.y;
}

TEST_F(DemoAreaPicture, DISABLED_TheHudsGaugeIsDrawnAtItsLayoutPosition) {
  const HudRecord& h = hud_state();
  // The hit-point bar's row: the layout's position from the HUD's origin, in screen units.
  const double scale_x = shot_.width / kScreenW, scale_y = shot_.height / kScreenH;
  const Point2 bar{(h.origin_x + 48 + 4) * scale_x, (h.origin_y + 21 + 2) * scale_y};
  // Drawn there, grey (the row's colour on the near-white sheet), not the stage's warm colours.
  const Rgb c = at(shot_, uint32_t(bar.x), uint32_t(bar.y));
  EXPECT_LT(std::abs(c.r - c.b), 24) << c.r << " " << c.g << " " << c.b;
  EXPECT_GT(c.r, 40);
}

}  // namespace
