// A screen shake moves the shown picture: the frames it runs in show the area moved by the
// shake's offset in both axes, with black where the move uncovers the window, and the frames
// after it show the area where it stood before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "class/c_system.h"
#include "demo_area_program.h"
#include "game/screenfx/screenfx_services.h"
#include "platform/gpu/texture_tools.h"

namespace {

using namespace demo_area_test;
using demo_test::at;
using demo_test::kScreenH;
using demo_test::kScreenW;
using demo_test::Rgb;

// An endless shake of 16 GS pixels across and 8 rows down (amplitudes in 1/256 units).
constexpr uint16_t kShakeX = 16 << 8, kShakeY = 8 << 8;
constexpr int kMoveX = 16, kMoveY = 8;

// The mean colour difference between `a` at (x, y) and `b` at (x - dx, y - dy) over the middle
// of the picture (a margin wider than any move on every side), dx and dy in window pixels.
double difference(const gpu::Picture& a, const gpu::Picture& b, int dx, int dy) {
  const int margin_x = int(a.width) / 8, margin_y = int(a.height) / 8;
  double sum = 0;
  int n = 0;
  for (int y = margin_y; y < int(a.height) - margin_y; y += 2)
    for (int x = margin_x; x < int(a.width) - margin_x; x += 2) {
      const Rgb p = at(a, uint32_t(x), uint32_t(y)), q = at(b, uint32_t(x - dx), uint32_t(y - dy));
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      ++n;
    }
  return sum / n;
}

bool black(const Rgb& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

class DemoAreaShake : public DemoArea {};

TEST_F(DemoAreaShake, TheShakenFrameIsTheAreaMovedByTheShakesOffset) {
  new_game();
  draw_from_here();
  frames(60);
  const gpu::Picture still = shown();
  ASSERT_GT(still.width, 0u);
  const double sx = still.width / kScreenW, sy = still.height / kScreenH;

  screfc_shake_request(0, kShakeX, kShakeY, 0);
  frames(3);
  const gpu::Picture shaken = shown();
  // The shake alternates its sign: find which of the four moves the picture shows.
  double best = std::numeric_limits<double>::max();
  int best_x = 0, best_y = 0;
  for (int ix : {-1, 1})
    for (int iy : {-1, 1}) {
      const int dx = int(ix * kMoveX * sx), dy = int(iy * kMoveY * sy);
      const double d = difference(shaken, still, dx, dy);
      if (d < best) best = d, best_x = dx, best_y = dy;
    }
  const double unmoved = difference(shaken, still, 0, 0);
  EXPECT_LT(best, unmoved / 4) << "moved " << best << ", unmoved " << unmoved;
  EXPECT_LT(best, 2.0);
  // The uncovered band is black.
  const uint32_t band_x = best_x > 0 ? 1 : shaken.width - 2;
  const uint32_t band_y = best_y > 0 ? 1 : shaken.height - 2;
  EXPECT_TRUE(black(at(shaken, band_x, shaken.height / 2))) << "the side the move uncovers";
  EXPECT_TRUE(black(at(shaken, shaken.width / 2, band_y))) << "the edge the move uncovers";

  screfc_shake_stop();
  frames(3);
  const gpu::Picture calm = shown();
  EXPECT_LT(difference(calm, still, 0, 0), 2.0) << "the picture is back where it stood";
}

}  // namespace
