// What the window shows in area 0x209 after New Game: the hero where the camera's view puts its
// root joint, the floor's stone and the walls' brick where their points project, and the HUD's
// bars at their layout positions in their rows' colours on the sheet. Every check reads texture
// colours: a draw that lost its texture shows its vertex or light colour alone and fails them.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "class/c_model.h"
#include "demo_area_program.h"
#include "demo_hud.h"
#include "game/menu/hud.h"
#include "game/menu/hud_internal.h"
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
// Wall brick: red-brown bricks, far redder than green, or their light grey mortar (a grey far
// below white).
bool brick(const Rgb& c) {
  const bool mortar =
      std::abs(c.r - c.g) < 12 && c.r >= c.b && c.r - c.b < 25 && c.r > 100 && c.r < 200;
  return c.r > c.g + 40 || mortar;
}

class DemoAreaPicture : public DemoArea {
 protected:
  // New Game, a second in the area for the landing and the fade-in, then the view of the last
  // built frame and the picture that presents it.
  void SetUp() override {
    DemoArea::SetUp();
    new_game();
    draw_from_here();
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

TEST_F(DemoAreaPicture, TheHeroIsDrawnWhereItsRootJointProjects) {
  const Point2 q = project_built(root_);
  ASSERT_GT(q.x, 0);
  ASSERT_LT(q.x, shot_.width);
  ASSERT_GT(q.y, 0);
  ASSERT_LT(q.y, shot_.height);
  // The hero's blue pixels near the root's projection (the HUD and whatever else the area shows
  // lie farther off): their middle lies close to it (the trunk rises above the hips, so the
  // middle sits a little higher on the screen).
  const double scale = shot_.height / kScreenH;
  const double reach = 100 * scale;
  double sx = 0, sy = 0;
  int n = 0;
  for (uint32_t y = 0; y < shot_.height; ++y)
    for (uint32_t x = 0; x < shot_.width; ++x)
      if (std::fabs(x - q.x) < reach && std::fabs(y - q.y) < reach && hero_blue(at(shot_, x, y)))
        sx += x, sy += y, ++n;
  ASSERT_GT(n, 50) << "no hero on the picture";
  const double mx = sx / n, my = sy / n;
  EXPECT_NEAR(mx, q.x, 12 * scale);
  EXPECT_LT(my, q.y + 4 * scale);
  EXPECT_GT(my, q.y - 60 * scale);
}

TEST_F(DemoAreaPicture, TheFloorAndTheWallsShowWhereTheirPointsProject) {
  // The brick rows run a quarter of a tile high from the walls' top down, each with its mortar
  // line at its top: 140 above the floor is the middle of a brick.
  const float wall_low = kFloorY + 0.35f * kTile;
  const struct {
    const char* what;
    Vec4 point;
    bool (*test)(const Rgb&);
  } cases[] = {
      // Floor tiles on either side of the player, ahead of it and clear of its figure.
      {"floor left", {5300, kFloorY, 7000, 1}, stone},
      {"floor right", {6100, kFloorY, 7400, 1}, stone},
      // The side walls low above the floor, ahead of the player, and the platform's front beside
      // the ramp.
      {"left wall", {kRoomX0, wall_low, 6400, 1}, brick},
      {"right wall", {kRoomX1, wall_low, 6400, 1}, brick},
      {"platform front",
       {(kRoomX0 + kRampX0) / 2, (kFloorY + kPlatformY) / 2, kPlatformZ1, 1},
       brick},
  };
  for (const auto& c : cases) {
    const Point2 q = project_built(c.point);
    EXPECT_GT(share(q, 3, c.test), 0.8) << c.what << " at " << q.x << " " << q.y;
  }
}

// The mean brightness (r + g + b) of the pixels within r of q.
double brightness(const gpu::Picture& shot, Point2 q, int r) {
  double sum = 0;
  int n = 0;
  for (int y = int(q.y) - r; y <= int(q.y) + r; ++y)
    for (int x = int(q.x) - r; x <= int(q.x) + r; ++x) {
      if (x < 0 || y < 0 || x >= int(shot.width) || y >= int(shot.height)) continue;
      const Rgb c = at(shot, uint32_t(x), uint32_t(y));
      sum += c.r + c.g + c.b, ++n;
    }
  return n ? sum / n : 0;
}

TEST_F(DemoAreaPicture, TheHerosShadowIsASoftDarkeningOfTheFloorUnderItsFeet) {
  // The ground midway between the feet, which the shadows of the feet and the legs cover,
  // against the same floor tile a little aside, clear of the figure and its shadow.
  const Model* m = player().model.get();
  const Vec4 a = model_world_matrix(m, 11)->row[3], b = model_world_matrix(m, 14)->row[3];
  const float x = (a.x + b.x) / 2, z = (a.z + b.z) / 2;
  const Point2 feet = project_built({x, ground_height(x, z), z, 1});
  const double lit =
      brightness(shot_, project_built({x + 120, ground_height(x + 120, z), z, 1}), 3);
  ASSERT_GT(lit, 200) << "the floor aside is not lit stone";
  const double shaded = brightness(shot_, feet, 1);
  EXPECT_LT(shaded, 0.92 * lit) << "no shadow between the feet: " << shaded << " against " << lit;
  // The floor shows through the shadow everywhere round the figure: no patch of black (the
  // figure, its weapon and the floor's joints are all far from it).
  const int reach = int(40 * shot_.height / kScreenH);
  for (int py = int(feet.y) - reach; py <= int(feet.y) + reach; ++py)
    for (int px = int(feet.x) - reach; px <= int(feet.x) + reach; ++px) {
      if (px < 0 || py < 0 || px >= int(shot_.width) || py >= int(shot_.height)) continue;
      const Rgb c = at(shot_, uint32_t(px), uint32_t(py));
      ASSERT_FALSE(c.r < 30 && c.g < 30 && c.b < 30) << "black at " << px << " " << py;
    }
}

// A HUD point (from the HUD's origin) to the picture's pixel that shows it.
struct HudSpot {
  const gpu::Picture& shot;
  const HudRecord& h = hud_state();
  Rgb operator()(double x, double y) const {
    return at(shot, uint32_t((h.origin_x + x) * shot.width / kScreenW),
              uint32_t((h.origin_y + y) * shot.height / kScreenH));
  }
};

TEST_F(DemoAreaPicture, TheHudsBarsAreDrawnAtTheirLayoutPositions) {
  const HudRecord& h = hud_state();
  const HudSpot spot{shot_};
  // A bar's middle shows its row's colour on the sheet's full texel: 4 x texel x colour, the
  // channels taken from 0 to 1.
  const int texel = demo_image::hud_palette_colour(0, demo_image::kHudFull)[0];
  auto on_sheet = [&](uint32_t colour, int shift) {
    return std::min(255, int(4.0 * texel / 255 * int((colour >> shift) & 0xff) / 255 * 255 + 0.5));
  };
  const struct {
    const char* what;
    int x, y, height;  // the row's position from the HUD's origin and its height
    uint32_t colour;
  } cases[] = {
      {"hit points", 48, 21, 5, 0x606060},
      {"gauge", 48, 29, 3, hud::gauge_colour(h.gauge_kind)},
  };
  for (const auto& c : cases) {
    // A little inside the row's start, where the bar is drawn whatever its value.
    const Rgb got = spot(c.x + 4, c.y + c.height / 2.0);
    EXPECT_NEAR(got.r, on_sheet(c.colour, 0), 12) << c.what;
    EXPECT_NEAR(got.g, on_sheet(c.colour, 8), 12) << c.what;
    EXPECT_NEAR(got.b, on_sheet(c.colour, 16), 12) << c.what;
  }
}

// The HUD draws its own pictures: the frame's steel-blue metal, its black outlines, and bars
// shaded from a light top to a dark bottom (a flat sheet shows none of them).
TEST_F(DemoAreaPicture, TheHudShowsItsSheetsPictures) {
  const HudRecord& h = hud_state();
  ASSERT_EQ(h.character, 0) << "the made hero's frame is the main frame";
  const HudSpot spot{shot_};
  const Rgb metal = spot(150, 41);  // the plate beside the points' tube
  EXPECT_GT(metal.b, metal.r + 30) << metal.r << " " << metal.g << " " << metal.b;
  EXPECT_LT(metal.r, 150);
  // Down a column across a border: the darkest pixel is the outline.
  const double step = kScreenH / shot_.height;
  auto darkest = [&](double x, double y0, double y1) {
    int least = 3 * 255;
    for (double y = y0; y <= y1; y += step) {
      const Rgb c = spot(x, y);
      least = std::min(least, c.r + c.g + c.b);
    }
    return least;
  };
  const struct {
    const char* what;
    double x, y0, y1;
  } borders[] = {
      {"the gauge tube's foot and the plate's head", 150, 31.5, 36.5},
      {"the hit-point tube's head", 100, 16.5, 20},
  };
  for (const auto& b : borders) EXPECT_LT(darkest(b.x, b.y0, b.y1), 3 * 40) << b.what;
  // The hit-point bar, top to bottom (rows 21-25).
  const Rgb top = spot(56, 21.5), middle = spot(56, 23.5), foot = spot(56, 25.5);
  EXPECT_GT(top.g, middle.g + 20);
  EXPECT_GT(middle.g, foot.g + 20);
}

}  // namespace
