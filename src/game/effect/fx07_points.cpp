// PartPointTable: per gun type, the flash point, the point cases fly out of and the extra flash
// lines, all in the frame of joint 0 of the part's model.
#include "emu/memory/console_memory.h"
#include "game/effect/fx07_gun.h"

namespace fx07 {
namespace {

constexpr uint32_t kMaxPairs = 6;

struct PointRows {
  PartPointRow rows[kPartPointRows];
  Vec4 points[kPartPointRows][2 * kMaxPairs];
};

struct Source {
  uint8_t extra_lines, pairs;
  Vec4 v[2 * kMaxPairs];
};

constexpr Source kRows[kPartPointRows] = {
    {0, 2, {{0, 4.5f, 20, 1}, {0, 0, 1, 0}, {-2, 5, 5, 1}, {-1, 1, 0, 0}}},
    {2,
     4,
     {{0, 2.2f, 26.8f, 1},
      {0, 0, 1, 0},
      {0, -6, -8.2f, 1},
      {0, -1, 0, 0},
      {-1, 2.9f, 24.5f, 1},
      {-0.74f, 0.71f, 0, 0},
      {1, 2.9f, 24.5f, 1},
      {0.71f, 0.71f, 0, 0}}},
    {4,
     6,
     {{0, 1, 43, 1},
      {0, 0, 1, 0},
      {0, 2, -15, 1},
      {-1, 0, 0, 0},
      {-1, 1, 41.4f, 1},
      {-0.71f, 0.71f, 0, 0},
      {1, 1, 41.4f, 1},
      {0.71f, 0.71f, 0, 0},
      {-1, 1, 41.4f, 1},
      {-0.71f, -0.71f, 0, 0},
      {1, 1, 41.4f, 1},
      {0.71f, -0.71f, 0, 0}}},
    {0, 2, {{0, 0.5f, 58, 1}, {0, 0, 1, 0}, {0, 1, 12, 1}, {-1, 0, 0, 0}}},
    {0, 2, {{0, 0.5f, 71, 1}, {0, 0, 1, 0}, {0, 1, 12, 1}, {-1, 0, 0, 0}}},
};

PointRows* g_rows = nullptr;
uint32_t g_generation = 0;

PointRows* rows() {
  if (!g_rows || g_generation != emu::console_static_generation()) {
    g_rows = emu::console_static<PointRows>(1);
    g_generation = emu::console_static_generation();
    if (g_rows) {
      for (uint32_t r = 0; r < kPartPointRows; ++r) {
        for (uint32_t i = 0; i < 2 * kMaxPairs; ++i) g_rows->points[r][i] = kRows[r].v[i];
        g_rows->rows[r] = {kRows[r].extra_lines, kRows[r].pairs, 0,
                           emu::to_addr(g_rows->points[r])};
      }
    }
  }
  return g_rows;
}

}  // namespace

const PartPointRow* part_point_row(uint32_t row) {
  PointRows* t = rows();
  return t && row < kPartPointRows ? &t->rows[row] : nullptr;
}

bool part_pair(uint32_t row, uint32_t k, Vec4* point, Vec4* direction) {
  const PartPointRow* r = part_point_row(row);
  if (!r || k >= r->pairs) return false;
  const Vec4* v = emu::to_ptr<Vec4>(r->points);
  *point = v[2 * k];
  *direction = v[2 * k + 1];
  return true;
}

}  // namespace fx07
