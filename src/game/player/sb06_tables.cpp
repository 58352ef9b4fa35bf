// Kind sb06's tables: where it hovers at each kind of target, its colours by mode and the spring
// rewards of area 0x70c.
#include <array>

#include "game/player/sb06.h"

namespace {

// Fills the fourth component with 1, so table rows only spell out the offset and the joint.
constexpr HoverPoint hp(float x, float y, float z, uint8_t joint) {
  return HoverPoint{x, y, z, 1.0f, joint};
}

// Spreads a short list of kinds into a table indexed directly by kind. It is evaluated at compile
// time, so a kind beyond kHoverStageRows breaks the build instead of writing past the array.
constexpr std::array<HoverPoint, kHoverStageRows> stage_rows() {
  std::array<HoverPoint, kHoverStageRows> t{};
  for (HoverPoint& p : t) p = hp(0, 0, 0, 0);
  struct Row {
    uint8_t kind;
    float x, y, z;
  };
  constexpr Row rows[] = {
      {20, 0, 60, 0},    {21, 0, 64, 0},    {22, 0, 126, 0},   {23, 0, 126, 0},
      {24, 0, 188, 0},   {30, 0, 41, 0},    {31, 0, 143, 0},   {40, 0, 157, 0},
      {50, 0, 85, 0},    {62, 0, 0, 52},    {105, 0, 166, 0},  {106, 0, 110, 0},
      {108, 0, 24, 0},   {116, 0, 126, 0},  {117, 0, -100, 36}, {119, 0, -100, 36},
      {121, 0, -100, 36}, {128, 0, 160, 0}, {163, 0, -10, 0},  {176, -5, 121, 0},
      {238, 0, -88, 0},
  };
  // A kind listed twice keeps its last row, and the loop below overrides any row for 136 to 143.
  // Kind 20 ends up as (0, 60, 0) and kind 140 as (0, 0, 52), both on joint 0.
  for (const Row& r : rows) t[r.kind] = hp(r.x, r.y, r.z, 0);
  for (uint32_t k = 136; k <= 143; ++k) t[k] = hp(0, 0, 52, 0);
  return t;
}
constexpr std::array<HoverPoint, kHoverStageRows> kStage = stage_rows();

}  // namespace

// A row is found by its position, so inserting one shifts all those after it: row 9 is (0, 80, 0)
// on joint 22. If kHoverRows were larger than the list, the extra rows would be all zero, even in
// the fourth component.
const HoverPoint kHoverPointTable[kHoverRows] = {
    hp(-27, 29, 0, 13), hp(-20, 29, 0, 14), hp(-9, 10, 0, 14),  hp(0, 43, 3, 12),
    hp(0, 24, 0, 13),   hp(0, 27, 0, 13),   hp(0, 28, 0, 12),   hp(0, 20, 0, 12),
    hp(0, 29, 0, 12),   hp(0, 80, 0, 22),   hp(0, 27, 0, 13),   hp(0, 42, 0, 12),
    hp(0, 25, 0, 10),   hp(0, 41, 0, 10),   hp(0, 63, 0, 11),   hp(0, -35, -33, 0),
    hp(0, 145, 0, 9),   hp(0, 42, 0, 7),    hp(0, 83, 0, 8),    hp(0, 69, 0, 12),
    hp(0, 69, 0, 0),    hp(0, 0, 0, 0),     hp(0, 46, 0, 11),   hp(0, 46, 0, 11),
    hp(0, 39, 0, 8),    hp(0, 40, 0, 8),    hp(0, 131, 27, 10), hp(0, 131, 27, 10),
    hp(0, 63, 0, 11),   hp(0, 40, 0, 10),   hp(0, 40, 0, 12),   hp(0, 47, 0, 11),
    hp(0, 67, 0, 11),   hp(0, 49, 0, 12),   hp(0, 53, 0, 11),   hp(0, 29, 0, 12),
    hp(0, 51, 0, 9),    hp(0, 51, 0, 9),    hp(0, 49, 0, 9),    hp(0, 49, 0, 9),
    hp(0, 46, 0, 0),    hp(0, 0, 41, 5),    hp(0, -34, 0, 2),   hp(0, 62, -21, 12),
    hp(0, 54, 0, 12),   hp(0, 0, 0, 0),     hp(0, 46, 0, 11),   hp(0, 0, 0, 0),
    hp(0, 85, -22, 22), hp(0, 46, 0, 11),   hp(0, 49, 0, 9),    hp(0, 90, 0, 0),
    hp(0, 40, 0, 12),   hp(0, 47, 0, 12),   hp(0, 48, 0, 12),   hp(0, 19, 146, 5),
};
const HoverPoint kHoverPointRestTable[3] = {hp(0, 30, 0, 12), hp(0, 30, 0, 12),
                                            hp(0, 20, 0, 12)};
const HoverPoint kHoverPointAlt = hp(28, 5, 25, 0);
// The kind is not checked and must be below kHoverStageRows. A kind without a row of its own
// yields a zero offset on joint 0, which callers cannot tell from a listed one.
const HoverPoint& sb06_stage_hover(uint8_t kind) { return kStage[kind]; }
const HoverPoint kHoverPoint160 = hp(-119, 0, 0, 0);

// The row number is the mode, so the order matters and a new mode needs its row at the matching
// place.
const Sb06Colours kSb06ColourTable[kSb06Modes] = {
    {{112, 141, 158}, {41, 36, 59}, {72, 108, 144}},
    {{127, 79, 23}, {31, 5, 5}, {144, 64, 0}},
    {{2, 105, 158}, {8, 18, 30}, {0, 0, 144}},
    {{121, 25, 47}, {21, 5, 25}, {144, 0, 0}},
    {{220, 220, 220}, {40, 20, 41}, {144, 144, 144}},
    {{54, 121, 75}, {5, 25, 22}, {0, 144, 0}},
    {{120, 120, 12}, {9, 25, 5}, {144, 144, 0}},
    {{93, 50, 120}, {5, 10, 26}, {144, 0, 144}},
    {{10, 10, 10}, {55, 60, 80}, {32, 32, 32}},
};

const SpringRewardRow kSpringRewardTable[3] = {{569, 300, 0x160}, {570, 480, 0x162},
                                               {571, 600, 0x164}};
