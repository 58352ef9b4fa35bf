/*
 * Builds the family's weapon rows, segment points and colour ramps in one console memory block and
 * answers lookups into them. fx14_tables is the way in: it makes the block on first use and builds
 * it anew when the console memory generation changes. The row and ramp lookups go through it, and
 * ramps and points are handed out as console addresses that fx14_ramp_entry and fx14_row_point
 * check and read back. When the block is missing, those lookups answer null or 0. Colours, hand
 * points and scales are constants outside the block.
 */
#include "game/effect/fx14_tables.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/fx14_world.h"

namespace {

// The source form of one WeaponRow. When table is false no points are laid, segment_table stays 0
// and fx14_row_point answers the origin for that row.
struct RowSpec {
  uint8_t segments, joint, pool_factor, size_class;
  bool table;
  float spacing;
  uint8_t first_chain, last_chain, flags;
};

// An entry's position is the row number that fx14_weapon_row packs into its answer, so inserting
// or reordering entries shifts the rows of the weapon types after it.
constexpr RowSpec kRows[kFx14WeaponRows] = {
    {2, 0, 26, 0, true, 0, 0, 0, 0},       {2, 0, 28, 1, true, 0, 0, 0, 0},
    {2, 0, 30, 2, true, 0, 0, 0, 0},       {2, 1, 26, 0, true, 0, 0, 0, 0},
    {2, 1, 28, 1, true, 0, 0, 0, 0},       {2, 1, 30, 2, true, 0, 0, 0, 0},
    {4, 0, 50, 2, true, 0, 0, 0, 0},       {4, 0, 50, 2, true, 0, 0, 0, 0},
    {4, 0, 55, 2, true, 0, 0, 0, 0},       {2, 0, 40, 0, true, 0, 0, 0, 0},
    {2, 0, 40, 1, true, 0, 0, 0, 0},       {2, 0, 40, 2, true, 0, 0, 0, 0},
    {3, 0, 40, 2, true, 0, 0, 0, 0},       {1, 0, 25, 2, true, 0, 0, 0, 0},
    {3, 0, 40, 2, true, 0, 0, 0, 0},       {1, 0, 16, 0, true, 4.0f, 0, 9, 0},
    {1, 0, 16, 0, true, 4.0f, 0, 9, 0},    {1, 0, 16, 1, true, 4.0f, 0, 9, 0},
    {1, 0, 20, 0, true, 5.0f, 1, 4, 0},    {1, 0, 20, 0, true, 5.0f, 1, 4, 0},
    {1, 0, 20, 1, true, 5.0f, 1, 4, 0},    {1, 0, 20, 0, true, 5.0f, 2, 11, 0},
    {1, 0, 20, 1, true, 5.0f, 2, 11, 0},   {1, 0, 20, 2, true, 5.0f, 2, 11, 0},
    {2, 0, 25, 0, true, 0, 0, 0, 0},       {1, 0, 16, 0, true, 4.0f, 2, 17, 0},
    {1, 4, 20, 0, true, 0, 0, 0, 0},       {1, 4, 20, 0, true, 0, 0, 0, 0},
    {3, 4, 40, 1, true, 0, 0, 0, 0},       {1, 14, 20, 0, true, 0, 0, 0, 0},
    {1, 14, 20, 0, true, 0, 0, 0, 0},      {3, 14, 40, 1, true, 0, 0, 0, 0},
    {1, 0, 20, 0, false, 5.0f, 11, 14, 0}, {1, 0, 20, 0, false, 5.0f, 11, 14, 0},
    {1, 0, 20, 0, false, 5.0f, 11, 14, 0}, {12, 11, 75, 0, true, 0, 0, 0, 3},
    {12, 11, 75, 1, true, 0, 0, 0, 3},     {12, 11, 75, 2, true, 0, 0, 0, 3},
    {1, 0, 30, 1, true, 0, 0, 0, 0},       {1, 0, 30, 1, true, 4.0f, 2, 17, 0},
    {1, 0, 30, 4, true, 0, 0, 0, 0},       {1, 0, 30, 3, true, 0, 0, 0, 0},
};

// Channel-wise line from a to b over n entries (a first, b last).
void ramp(uint32_t* out, uint32_t n, uint32_t a, uint32_t b) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t c = 0;
    for (uint32_t s = 0; s < 24; s += 8) {
      const int32_t x = int32_t((a >> s) & 0xff), y = int32_t((b >> s) & 0xff);
      // Signed arithmetic lets a channel fall as well as rise, and the division rounds toward the
      // start colour. From 0x10 to 0x1F over 32 entries, entry 16 is 16 + 15 * 16 / 31 = 23. The n
      // > 1 test avoids a division by zero.
      const int32_t v = n > 1 ? x + (y - x) * int32_t(i) / int32_t(n - 1) : x;
      c |= uint32_t(v) << s;
    }
    out[i] = c;
  }
}

// Ramps through the given stops, `per` entries a leg; the last stop closes the table.
void ramp_stops(uint32_t* out, const uint32_t* stops, uint32_t legs, uint32_t per) {
  for (uint32_t l = 0; l < legs; ++l) {
    // Room for 16 entries and the closing stop, so per may be at most 16.
    uint32_t leg[17];
    ramp(leg, per + 1, stops[l], stops[l + 1]);
    // The closing stop of each leg is not copied, because the next leg starts with it. The table's
    // final entry is therefore one step short of the last stop, and a cyclic reader continues
    // smoothly when the first and last stops are equal, as in kPulse.
    std::memcpy(out + l * per, leg, per * sizeof(uint32_t));
  }
}

// Segments run along the joint's y axis, longer for a larger size class; the tip stands just
// past the last segment.
uint32_t lay_points(Fx14Tables& t, WeaponRow& row, uint32_t at) {
  // A size class of 2 gives segments of 40, so a row of two has the pairs 0 to 40 and 40 to 80 and
  // its tip at 85.
  const float length = 20.0f + 10.0f * float(row.size_class);
  for (uint32_t s = 0; s < row.segments; ++s) {
    t.points[at + 2 * s] = Vec4{0, length * float(s), 0, 1};
    t.points[at + 2 * s + 1] = Vec4{0, length * float(s + 1), 0, 1};
  }
  t.points[at + 2 * row.segments] = Vec4{0, length * float(row.segments) + 5.0f, 0, 1};
  row.segment_table = emu::to_addr(&t.points[at]);
  // Each row takes two points a segment and one for the tip. The answer is the first free index,
  // where the next row with a table begins.
  return at + 2 * row.segments + 1;
}

void build(Fx14Tables& t) {
  t = Fx14Tables{};
  uint32_t at = 0;
  for (uint32_t i = 0; i < kFx14WeaponRows; ++i) {
    const RowSpec& s = kRows[i];
    WeaponRow& r = t.rows[i];
    r = WeaponRow{s.segments, s.joint,       s.pool_factor, s.size_class, 0,
                  s.spacing,  s.first_chain, s.last_chain,  s.flags,      0};
    if (s.table) at = lay_points(t, r, at);
  }
  static constexpr uint32_t kLevelEnds[3] = {0x2A0F05, 0x270A11, 0x1D0C1F};
  for (uint32_t l = 0; l < 3; ++l) {
    // Entries 0 to 8 hold the level's plain colour. The ramp below starts at entry 8 with that
    // same colour and fills the remaining 24 entries, up to 31.
    for (uint32_t i = 0; i < 9; ++i) t.level_ramps[l][i] = kFx14LevelColours[l + 1];
    ramp(&t.level_ramps[l][8], 24, kFx14LevelColours[l + 1], kLevelEnds[l]);
  }
  ramp(t.set_ramp_violet, 32, 0x100E2E, 0x1F0025);
  ramp(t.set_ramp_teal, 32, 0x1A2626, 0x0F1E1D);
  static constexpr uint32_t kPulse[3] = {0x321F20, 0x270D18, 0x321F20};
  ramp_stops(t.pulse, kPulse, 2, 16);
  ramp(t.fleck1, 32, 0x321F20, 0x0F0012);
  ramp(t.fleck2, 16, 0xAFA8A8, 0x0B010B);
  ramp(t.white, 32, 0xE0B4D0, 0x040001);
  ramp(t.pink, 32, 0xE0B4D0, 0xC36E89);
  static constexpr uint32_t kSwing[5] = {0xFCA271, 0xF06030, 0x60E040, 0xA0F080, 0xF4A471};
  ramp_stops(t.swing, kSwing, 4, 16);
}

Fx14Tables* g_tables = nullptr;
uint32_t g_generation = 0;

}  // namespace

// Four entries, so that the level & 3 used by the spawners cannot index past the end.
const uint32_t kFx14LevelColours[4] = {0x1F292A, 0x1D2417, 0x292018, 0x2E1E1F};

// The columns follow the order in which fx14_spawn_player_set makes its kinds: 0, 1, then 2.
const uint32_t kFx14SetColours[kFx14SetRows][3] = {
    {0x804640, 0xC06960, 0x402320}, {0x201C5C, 0x302A8A, 0x100E2E}, {0x408020, 0x60C030, 0x204010},
    {0x344C4C, 0x4E7272, 0x1A2626}, {0x204080, 0x3060C0, 0x102040}, {0x808050, 0xC0C078, 0x404028},
    {0x201C5C, 0x302A8A, 0x100E2E}, {0x804640, 0xC06960, 0x402320}, {0x803850, 0xC05478, 0x401C28},
    {0x8060A0, 0x301C26, 0x402633}, {0x403050, 0x301C26, 0x402633},
};

Fx14Tables* fx14_tables() {
  // A new generation means the kept pointer no longer refers to a valid block. If the allocation
  // gives null, the next call tries again, because the pointer is tested as well.
  if (!g_tables || g_generation != emu::console_static_generation()) {
    g_tables = emu::console_static<Fx14Tables>(1);
    g_generation = emu::console_static_generation();
    if (g_tables) build(*g_tables);
  }
  return g_tables;
}

const WeaponRow* fx14_row(uint32_t row) {
  Fx14Tables* t = fx14_tables();
  return t && row < kFx14WeaponRows ? &t->rows[row] : nullptr;
}

Vec4 fx14_row_point(const WeaponRow& row, uint32_t i) {
  const uint32_t at = row.segment_table + i * uint32_t(sizeof(Vec4));
  // i must stay within 0 to 2 * segments, where the last is the tip, as a larger one lands in the
  // points of a later row. A row without a table gives the origin.
  if (!row.segment_table || !emu::mem_range_ok(at, sizeof(Vec4))) return Vec4{0, 0, 0, 1};
  return *emu::to_ptr<Vec4>(at);
}

uint32_t fx14_level_ramp(uint32_t level) {
  Fx14Tables* t = fx14_tables();
  // Levels count from 1 but the ramps from 0. The answer 0 stands for no ramp, which spark_step
  // takes as leaving the colour alone.
  return t && level >= 1 && level <= 3 ? emu::to_addr(t->level_ramps[level - 1]) : 0;
}

uint32_t fx14_set_ramp(uint32_t row) {
  Fx14Tables* t = fx14_tables();
  if (!t) return 0;
  // Rows 1 and 6 have the same three colours and so share one ramp.
  if (row == 1 || row == 6) return emu::to_addr(t->set_ramp_violet);
  if (row == 3) return emu::to_addr(t->set_ramp_teal);
  return 0;
}

uint32_t fx14_ramp(Fx14Ramp ramp) {
  Fx14Tables* t = fx14_tables();
  if (!t) return 0;
  switch (ramp) {
    case Fx14Ramp::kPulse:
      return emu::to_addr(t->pulse);
    case Fx14Ramp::kFleck1:
      return emu::to_addr(t->fleck1);
    case Fx14Ramp::kFleck2:
      return emu::to_addr(t->fleck2);
    case Fx14Ramp::kWhite:
      return emu::to_addr(t->white);
    case Fx14Ramp::kPink:
      return emu::to_addr(t->pink);
    case Fx14Ramp::kSwing:
      return emu::to_addr(t->swing);
  }
  return 0;
}

uint32_t fx14_ramp_entry(uint32_t ramp, uint32_t i) {
  const uint32_t at = ramp + 4 * i;
  return ramp && emu::mem_range_ok(at, 4) ? *emu::to_ptr<uint32_t>(at) : 0;
}

Vec4 fx14_hand_point(uint32_t row, uint32_t which) {
  static constexpr Vec4 kRow0[3] = {{-40, 6, 0, 1}, {12, 9, 0, 1}, {-33, 9, -1, 1}};
  static constexpr Vec4 kRow3[3] = {{-35, 5, 0, 1}, {4, 7, 0, 1}, {-32, 6, 0.5f, 1}};
  // Points 0 and 1 are the ends of the line along which glows and sparks are placed, and 2 is
  // where drift particles start. Any other index gives point 0.
  return (row == 3 ? kRow3 : kRow0)[which < 3 ? which : 0];
}

uint16_t fx14_scale(uint32_t index, bool second) {
  static constexpr uint16_t kFirst[10] = {500, 440, 440, 260, 200, 440, 440, 260, 200, 0};
  const uint16_t first = index < 10 ? kFirst[index] : 400;
  return second ? uint16_t(first / 2) : first;
}

int32_t fx14_weapon_row(GameObject* character) {
  Fx14CharacterView c;
  Fx14ObjectView o;
  if (!fx14_character(character, &c) || !fx14_object(character, &o)) return -1;
  struct Entry {
    int16_t part_kind;
    int16_t row;  // from the sub-number when negative: sub + (-row - 1)
    uint8_t part_index;
  };
  // A negative row encodes a base to which the sub-number is added: -7 means base 6, so weapon
  // type 5 with sub-number 2 uses row 8.
  static constexpr Entry kTypes[14] = {
      {0, 24, 0},   {13, 12, 0},  {14, 13, 0},  {15, 14, 0}, {1, -1, 0},  {3, -7, 1},  {2, -10, 0},
      {17, -16, 0}, {21, -19, 0}, {18, -22, 0}, {4, 38, 0},  {27, 39, 0}, {57, 40, 0}, {58, 41, 0}};
  if (c.weapon_type >= 14) return -1;
  const Entry& e = kTypes[c.weapon_type];
  int32_t kind = e.part_kind, row = e.row;
  if (c.weapon_type == 0 && o.kind != 0) {
    kind = 16;
    row = 25;
  }
  if (row < 0) row = int32_t(c.weapon_sub) + (-row - 1);
  // The sub-number comes from saved data: a row past the table makes no effect.
  if (row >= int32_t(kFx14WeaponRows)) return -1;
  // Kind fills the low 16 bits, the row starts at bit 16 and the part index at bit 24. Kind 3, row
  // 8 and part 1 give 0x01080003. The packed values are never negative, which keeps -1 free to
  // mean no effect.
  return int32_t(uint32_t(kind) | uint32_t(row) << 16 | uint32_t(e.part_index) << 24);
}
