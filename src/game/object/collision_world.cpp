/*
 * Keeps the single collision world record and supplies the small calculations that building and
 * querying it rely on. The record is fetched through collision_world_get, which carves it when
 * needed; collision_data_load stores a chunk's address and size in it and then starts the grid
 * build, which reads them from there. World positions become bits of a 64-bit cell mask by way of
 * the area state's grid size. The chunk readers at the end turn raw bytes into the header,
 * vertices and triangles used by the build.
 */
#include "game/object/collision_world.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "game/object/object_services.h"
#include "game/stage/area_state.h"

namespace {

CollisionWorld* g_world = nullptr;
uint32_t g_world_generation = 0;

// Area codes whose cells differ from the default 1024 units, by exponent.
constexpr uint16_t kExp7[] = {0x052, 0x055, 0x05b, 0x502, 0x505, 0x50b, 0x709};
constexpr uint16_t kExp8[] = {0x002, 0x003, 0x007, 0x00b, 0x076, 0x080, 0x204, 0x309,
                              0x507, 0x508, 0x600, 0x706, 0x708, 0x716, 0x718, 0x719};
constexpr uint16_t kExp9[] = {0x004, 0x008, 0x00c, 0x012, 0x013, 0x02c, 0x054, 0x05a, 0x070,
                              0x071, 0x072, 0x073, 0x101, 0x102, 0x112, 0x205, 0x301, 0x307,
                              0x308, 0x504, 0x506, 0x50a, 0x601, 0x602, 0x603, 0x604, 0x700,
                              0x701, 0x702, 0x703, 0x704, 0x707, 0x710, 0x711, 0x712, 0x713,
                              0x714, 0x717, 0x804, 0x91a, 0x925};
constexpr uint16_t kExp11[] = {0x014, 0x020, 0x022, 0x032, 0x035, 0x059, 0x075, 0x111, 0x200,
                               0x202, 0x302, 0x304, 0x305, 0x400, 0x403, 0x405, 0x410, 0x413,
                               0x509, 0x50c, 0x705, 0x70c, 0x715, 0x809, 0x80b, 0xa00, 0xa01,
                               0xa02, 0xa03, 0xa06, 0xa07, 0xc0d, 0xe00, 0xe01};
constexpr uint16_t kExp12[] = {0x00d, 0x019, 0x021, 0x023, 0x028, 0x082, 0x201, 0x203, 0x208,
                               0x404, 0x805, 0x80c, 0x923, 0x928, 0xc0c, 0xc0e, 0xd01, 0xe02};
constexpr uint16_t kExp13[] = {0xd03};
// The exponent is a power of two: 10 stands for the default 1024 units, so 14 makes a cell 16384
// units wide and the 8 cells of a side 131072.
constexpr uint16_t kExp14[] = {0x910};
constexpr uint16_t kExp15[] = {0x00e};

struct ExponentRow {
  uint8_t exponent;
  const uint16_t* codes;
  uint32_t count;
};
// N is deduced from the array, so a row's count follows when codes are added to or removed from
// its list.
template <size_t N>
constexpr ExponentRow row(uint8_t e, const uint16_t (&codes)[N]) {
  return {e, codes, N};
}
constexpr ExponentRow kExponentRows[] = {row(7, kExp7),   row(8, kExp8),   row(9, kExp9),
                                         row(11, kExp11), row(12, kExp12), row(13, kExp13),
                                         row(14, kExp14), row(15, kExp15)};

// The default fills the whole table first and the listed areas then overwrite their entries; the
// other order would lose them. The codes index the table unchecked, so each listed code must stay
// below kCollisionAreaCodes.
void write_exponents(CollisionWorld* w) {
  std::memset(w->grid_exponents, kCollisionGridExponentDefault, sizeof w->grid_exponents);
  for (const ExponentRow& r : kExponentRows)
    for (uint32_t i = 0; i < r.count; ++i) w->grid_exponents[r.codes[i]] = r.exponent;
}

// Any bit in the low byte selects the low branch, even bit 0 or 7, which add nothing: 0x601 sums
// to 0, while 0x600 gives 1 + 2 = 3. Different bits can share a sum, as bits 1 and 2 together
// equal bit 3 alone. The largest sum is 21.
int32_t group_sum(uint32_t flags, bool low_only) {
  int32_t sum = 0;
  if (flags & 0xff) {
    for (int32_t n = 1; n <= 6; ++n)
      if (flags & (1u << n)) sum += n;
  } else if (!low_only) {
    for (int32_t n = 9; n <= 14; ++n)
      if (flags & (1u << n)) sum += n - 8;
  }
  return sum;
}

}  // namespace

CollisionWorld* collision_world_get() {
  // An emptied static region (a fresh start) needs the record carved again.
  if (!g_world || g_world_generation != emu::console_static_generation()) {
    g_world = emu::console_static<CollisionWorld>(1);
    g_world_generation = emu::console_static_generation();
    if (g_world) write_exponents(g_world);
  }
  return g_world;
}

uint8_t collision_grid_exponent(uint16_t area) {
  CollisionWorld* w = collision_world_get();
  if (!w || area >= kCollisionAreaCodes) return kCollisionGridExponentDefault;
  return w->grid_exponents[area];
}

// Forgets the chunk and the registered radius bodies and restores the exponents. The cell lists,
// group lists and storage pointers keep their values; the zero vertex count is what marks the
// world as empty.
void collision_world_reset() {
  CollisionWorld* w = collision_world_get();
  if (!w) return;
  w->vertex_count = w->triangle_count = w->third_count = 0;
  w->chunk = w->chunk_size = 0;
  w->vertices = w->triangles = w->triangles_end = 0;
  for (auto& b : w->radius_bodies) b = nullptr;
  w->radius_count = 0;
  write_exponents(w);
}

void collision_data_load(uint32_t data, uint32_t size) {
  CollisionWorld* w = collision_world_get();
  if (!w) return;
  w->chunk = data;
  // Address 0 leaves the old size in place, which does no harm: the build clears the data and
  // returns before it looks at the size.
  if (data != 0) w->chunk_size = size;
  collision_grid_build();
}

// Sums start at 1 and groups at 0: flags 0x0a have bits 1 and 3 set, sum 4, group 3.
int32_t collision_group_of_flags(uint32_t flags) {
  const int32_t sum = group_sum(flags, false);
  return sum >= 1 && sum <= int32_t(kCollisionGroups) ? sum - 1 : -1;
}

int32_t collision_floor_group_of_flags(uint32_t flags) {
  const int32_t sum = group_sum(flags, true);
  return sum >= 1 && sum <= int32_t(kCollisionGroups) ? sum - 1 : -1;
}

// With a grid size of 1024, 2500 gives cell 2. Truncation toward zero also puts -500 in cell 0, so
// that cell reaches down to just above -1024.
int32_t collision_cell_coord(float v) {
  const int32_t size = g_AreaState.grid_size;
  if (size == 0 || std::isnan(v)) return INT32_MIN;  // no grid yet, or no place at all
  // Beyond the integer range: far outside the grid on that side.
  if (v <= -2147483648.0f) return INT32_MIN;
  // 2147483648.0 is one past the largest int32_t, so equality must be caught too; converting such
  // a value to an integer is undefined.
  if (v >= 2147483648.0f) return INT32_MAX;
  return int32_t(v) / size;
}

CollisionCellMask collision_cell_bit(int32_t x, int32_t z) {
  if (x < 0 || x >= kCollisionGridCells || z < 0 || z >= kCollisionGridCells) return 0;
  return CollisionCellMask{1} << (z * kCollisionGridCells + x);
}

// Indices are limited only from above. Cells (6, 1) and (9, 2) cover x 6 to 7 and z 1 to 2, four
// cells. A segment wholly past the far side still yields edge cells, whereas one negative corner
// index empties the mask.
CollisionCellMask collision_cells_of_segment(const Vec4& a, const Vec4& b) {
  auto limit = [](int32_t c) { return c > kCollisionGridCells - 1 ? kCollisionGridCells - 1 : c; };
  const int32_t ax = limit(collision_cell_coord(a.x)), az = limit(collision_cell_coord(a.z));
  const int32_t bx = limit(collision_cell_coord(b.x)), bz = limit(collision_cell_coord(b.z));
  const int32_t x0 = ax < bx ? ax : bx, x1 = ax < bx ? bx : ax;
  const int32_t z0 = az < bz ? az : bz, z1 = az < bz ? bz : az;
  if (x0 < 0 || z0 < 0) return 0;
  CollisionCellMask mask = 0;
  for (int32_t z = z0; z <= z1; ++z)
    for (int32_t x = x0; x <= x1; ++x) mask |= collision_cell_bit(x, z);
  return mask;
}

CollisionCellMask collision_cells_of_sphere(const CollisionBody* body, const Vec4& p,
                                            int32_t mode) {
  auto cell = [](float x, float z) {
    return collision_cell_bit(collision_cell_coord(x), collision_cell_coord(z));
  };
  // Samples outside the grid add 0 and samples sharing a cell merge, so the mask holds between
  // zero and five cells. A null body leaves just the centre, whatever the mode.
  CollisionCellMask mask = cell(p.x, p.z);
  // Only the centre and the four points 2r away are sampled: for a sphere wider than a cell the
  // cells between them are not added, and the wall solvers test no wall there.
  if (mode != 0 && body) {
    const float r = 2.0f * body->radius;
    mask |= cell(p.x + r, p.z) | cell(p.x - r, p.z) | cell(p.x, p.z + r) | cell(p.x, p.z - r);
  }
  return mask;
}

uint16_t collision_chunk_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t collision_chunk_u32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float collision_chunk_f32(const uint8_t* p) {
  const uint32_t bits = collision_chunk_u32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

CollisionChunkHeader collision_chunk_header(const uint8_t* p) {
  return {collision_chunk_u16(p), collision_chunk_u16(p + 2), collision_chunk_u16(p + 4)};
}

Vec4 collision_chunk_vertex(const uint8_t* p) {
  return {collision_chunk_f32(p), collision_chunk_f32(p + 4), collision_chunk_f32(p + 8), -1.0f};
}

CollisionChunkTriangle collision_chunk_triangle(const uint8_t* p) {
  CollisionChunkTriangle t;
  t.cells = uint64_t(collision_chunk_u32(p)) | uint64_t(collision_chunk_u32(p + 4)) << 32;
  t.words[0] = collision_chunk_u32(p + 8);
  t.words[1] = collision_chunk_u32(p + 12);
  t.flags = collision_chunk_u32(p + 16);
  t.word20 = collision_chunk_u32(p + 20);
  // The cast restores the sign: stored 0xffff becomes -1, which the build's index check refuses.
  for (int i = 0; i < 3; ++i) t.vertex[i] = int16_t(collision_chunk_u16(p + 24 + 2 * i));
  return t;
}
