// The map view's drawing: the overlay pieces of the known areas, the player's marker (a
// blinking arrow moved onto the drawing of the level the player is on), and each area's edges
// and faces projected through the map camera, all in bucket 1 of the depth-sorted list.
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/menu/floor_map.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/layout_packet.h"
#include "game/menu/map_view.h"

namespace {

// Each packet built here goes into the list under this one bucket, through link.
constexpr uint32_t kBucket = 1;
constexpr uint32_t kLineHeader = 0x2c1a2041, kTriangleHeader = 0x4c2a204b, kQuadHeader = 0x5032204c,
                   kArrowHeader = 0x443a2154;
constexpr uint32_t kLineBytes = 32, kTriangleBytes = 48, kQuadBytes = 64, kArrowBytes = 72;
constexpr uint32_t kEdgeKnown = 0xa0283838;
constexpr uint32_t kStateColours[4] = {0, 0x80445866, 0x8088b0cc, 0x806070ff};
// Indexed by a piece's depth_slot, which map_pieces_draw masks with 3, so the table must keep four
// entries.
constexpr uint32_t kDepthSlots[4] = {0, 0xffd0, 0xffe0, 0xfff0};
// One above the highest piece depth, 0xfff0.
constexpr uint32_t kArrowDepth = 0xfff1;
// These are positions in the list handed to map_pieces_draw, not area codes, so inserting or
// reordering pieces there means changing these numbers too.
constexpr int32_t kHiddenForType3[3] = {13, 14, 28};
// The marker's cell in the viewer texture (the map's data places it at the texture's origin).
constexpr int32_t kArrowU = 0, kArrowV = 0, kArrowW = 12, kArrowH = 30;
// Pairs of x and z about the player's point, in the same order as the uv words in arrow_draw. The
// quad is 12 by 30 like its texture cell, and turns about a point 6 from one end and 24 from the
// other.
constexpr float kArrowCorners[4][2] = {{-6, 24}, {6, 24}, {-6, -6}, {6, -6}};

void put32(uint8_t* p, int at, uint32_t v) { std::memcpy(p + at, &v, 4); }
void put64(uint8_t* p, int at, uint64_t v) { std::memcpy(p + at, &v, 8); }

// Each coordinate passes through uint32_t before it is masked or shifted, so a negative one cannot
// spread its sign bits into its neighbours: x = -1 fills only the low 16 bits, with 0xffff.
uint64_t xyz(int32_t x, int32_t y, int32_t z) {
  return (uint64_t(uint32_t(x)) & 0xffff) | (uint64_t(uint32_t(y)) & 0xffff) << 16 |
         uint64_t(uint32_t(z)) << 32;
}
uint64_t xyz(const IVec4& s) { return xyz(s.x, s.y, s.z); }

uint8_t* take(uint32_t bytes) { return static_cast<uint8_t*>(sys_packet_alloc(bytes)); }
void link(uint8_t* p) { prim_list_insert(&g_PrimLists[kPrimListMain], p, kBucket); }

Vec4 area_offset(uint32_t data, int32_t j) {
  float f[3];
  std::memcpy(f, emu::to_ptr<const uint8_t>(data + 16 * uint32_t(j)), sizeof f);
  return Vec4{f[0], f[1], f[2], 0.0f};
}

// One area's model, read from the bound chunk.
struct Model {
  const uint8_t* vertices;
  const uint8_t* triangles;
  const uint8_t* quads;
  const uint8_t* edges;
  uint32_t v, t, q, e;
  Vec4 offset;
  uint16_t index(const uint8_t* at, uint32_t i) const {
    uint16_t n;
    std::memcpy(&n, at + 2 * i, 2);
    return n;
  }
  // Projects vertex n; false when it leaves the clip.
  bool project(uint32_t n, IVec4* out) const {
    // Vertices lie 12 bytes apart, three floats each, so vertex 5 starts at byte 60. The area's
    // offset is added before projecting, which puts the model in its place on the map.
    float f[3];
    std::memcpy(f, vertices + 12 * n, 12);
    const Vec4 p{f[0] + offset.x, f[1] + offset.y, f[2] + offset.z, 1.0f};
    return calc_trans_pers_q(*out, p, nullptr) != 0;
  }
};

// The braces fill Model by position: models and counts both run vertices, triangles, quads, edges,
// so Model's fields must stay in that order.
Model model_of(const IngameMenu& m, int32_t j) {
  const IngameMapModels& d = m.map_models[j];
  return Model{emu::to_ptr<const uint8_t>(d.models[0]),
               emu::to_ptr<const uint8_t>(d.models[1]),
               emu::to_ptr<const uint8_t>(d.models[2]),
               emu::to_ptr<const uint8_t>(d.models[3]),
               d.counts[0],
               d.counts[1],
               d.counts[2],
               d.counts[3],
               area_offset(m.map_data, j)};
}

uint16_t area_code(const IngameMenu& m, int32_t j) {
  uint16_t c;
  std::memcpy(&c, emu::to_ptr<const uint8_t>(m.map_data + kMapCodesAt + 2 * uint32_t(j)), 2);
  return c;
}

// Room for all edges is taken at once, but p moves on only after a packet is linked, so an edge
// with an end outside the clip leaves its slot to the next one. False means that the allocation
// failed, not that edges were dropped.
bool edges_draw(const Model& md, uint32_t colour) {
  uint8_t* p = take(md.e * kLineBytes);
  if (!p) return false;
  for (uint32_t i = 0; i < md.e; ++i) {
    IVec4 a, b;
    if (!md.project(md.index(md.edges, 2 * i), &a) ||
        !md.project(md.index(md.edges, 2 * i + 1), &b))
      continue;
    std::memset(p, 0, kLineBytes);
    put32(p, 0, kPrimLinkFlag);
    put32(p, 4, kLineHeader);
    put32(p, 8, colour);
    put64(p, 16, xyz(a));
    put64(p, 24, xyz(b));
    link(p);
    p += kLineBytes;
  }
  return true;
}

// One block holds the triangles and then the quads: 10 triangles and 4 quads take 480 + 256 = 736
// bytes. Index rows are four 16-bit numbers for both shapes, so triangle 2 reads entries 8, 9 and
// 10 and passes over 11.
bool faces_draw(const Model& md, uint32_t colour) {
  uint8_t* p = take(md.t * kTriangleBytes + md.q * kQuadBytes);
  if (!p) return false;
  for (uint32_t i = 0; i < md.t; ++i) {
    IVec4 s[3];
    bool in = true;
    // Stops at the first vertex that fails; the later entries of s are then unset, and the face is
    // dropped before they are read.
    for (uint32_t k = 0; k < 3 && in; ++k)
      in = md.project(md.index(md.triangles, 4 * i + k), &s[k]);
    if (!in) continue;
    std::memset(p, 0, kTriangleBytes);
    put32(p, 0, kPrimLinkFlag);
    put32(p, 4, kTriangleHeader);
    for (int at : {8, 16, 20}) put32(p, at, colour);
    put64(p, 24, xyz(s[0]));
    put64(p, 32, xyz(s[1]));
    put64(p, 40, xyz(s[2]));
    link(p);
    p += kTriangleBytes;
  }
  for (uint32_t i = 0; i < md.q; ++i) {
    IVec4 s[4];
    bool in = true;
    for (uint32_t k = 0; k < 4 && in; ++k) in = md.project(md.index(md.quads, 4 * i + k), &s[k]);
    if (!in) continue;
    std::memset(p, 0, kQuadBytes);
    put32(p, 0, kPrimLinkFlag);
    put32(p, 4, kQuadHeader);
    for (int at : {16, 20, 40, 44}) put32(p, at, colour);
    put64(p, 24, xyz(s[0]));
    put64(p, 32, xyz(s[1]));
    put64(p, 48, xyz(s[2]));
    put64(p, 56, xyz(s[3]));
    link(p);
    p += kQuadBytes;
  }
  return true;
}

// A quarter turn (c = 0, s = 1) carries +z onto +x and +x onto -z; y and w pass through.
Vec4 rotate_y(const Vec4& v, int32_t angle) {
  const float c = calc_cos(angle), s = calc_sin(angle);
  return Vec4{v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
}

void arrow_draw(const IngameMenu& m, const IVec4& at, int32_t angle) {
  uint8_t* p = take(kArrowBytes);
  if (!p) return;
  std::memset(p, 0, kArrowBytes);
  put32(p, 0, kPrimLinkFlag);
  put32(p, 4, kArrowHeader);
  // map_blink indexes the pulse table, and marker_draw keeps it within 0 to 63. The sum has to
  // stay under 256, because the shift by 24 below drops higher bits.
  const uint32_t alpha = kFloorMapPulse[m.map_blink] + 32u;
  put32(p, 8, alpha << 24 | 0x808080);
  put32(p, 16, emu::to_addr(m.viewer_texture));
  // Texture coordinates count in sixteenths, u in the low half and v in the high half, so the
  // cell's far corner (12, 30) is stored as 192 and 480.
  const uint32_t uv[4] = {uint32_t(kArrowU * 16) | uint32_t(kArrowV * 16) << 16,
                          uint32_t((kArrowU + kArrowW) * 16) | uint32_t(kArrowV * 16) << 16,
                          uint32_t(kArrowU * 16) | uint32_t((kArrowV + kArrowH) * 16) << 16,
                          uint32_t((kArrowU + kArrowW) * 16) | uint32_t((kArrowV + kArrowH) * 16)
                                                                   << 16};
  const int uv_at[4] = {24, 28, 48, 52}, xyz_at[4] = {32, 40, 56, 64};
  for (int k = 0; k < 4; ++k) {
    const Vec4 c = rotate_y(Vec4{kArrowCorners[k][0], 0, kArrowCorners[k][1], 0}, angle);
    put32(p, uv_at[k], uv[k]);
    // The packet keeps 16 bits of each coordinate: a point far off the map wraps as those do.
    const uint32_t x = uint32_t(at.x) + uint32_t(int32_t(c.x * 16.0f));
    // One unit of z moves the point 8 steps where one unit of x moves it 16: unrotated, corner 0
    // at (-6, 24) lands at x - 96, y + 192. The sums are unsigned so that they wrap instead of
    // overflowing.
    const uint32_t y = uint32_t(at.y) + uint32_t(int32_t(c.z * 8.0f));
    put64(p, xyz_at[k], xyz(int32_t(x), int32_t(y), int32_t(kArrowDepth)));
  }
  link(p);
}

void marker_draw(IngameMenu& m) {
  // Stepped before the map_data test, so the blink keeps running while no map is bound; 63 wraps
  // to 0.
  m.map_blink = uint8_t((m.map_blink + 1) & 63);
  if (!m.map_data) return;
  const int32_t current = map_current_area();
  const MapViewWorld& w = map_view_world();
  const Vec4 player = w.player_position();
  const MapMarkerPlace place = map_marker_place(current, player);
  for (int32_t j = 0; j < m.map_area_count; ++j) {
    if (area_code(m, j) != current) continue;
    // The player's position is turned about the origin first and shifted afterwards; the other
    // order would turn the area's offset and the marker's shift as well. The arrow's yaw takes the
    // same angle below.
    Vec4 pos = place.angle ? rotate_y(player, place.angle) : player;
    const Vec4 off = area_offset(m.map_data, j);
    pos = Vec4{pos.x + off.x + place.dx, pos.y + off.y, pos.z + off.z + place.dz, 1.0f};
    IVec4 s;
    const bool in = calc_trans_pers_q(s, pos, nullptr) != 0;
    if (in) arrow_draw(m, s, w.player_yaw() + place.angle);
  }
}

bool piece_hidden(int32_t i) {
  if (map_view_world().player_type() != 3) return false;
  for (int32_t h : kHiddenForType3)
    if (i == h) return true;
  return false;
}

bool piece_visible(const MapPiece& p) {
  // A non-zero top part names a second area of the same 0xf00 group: 0x3105 stands for 0x105 and
  // 0x103, and the piece shows only when both are known.
  if (p.area >> 12)
    return map_area_known((p.area & 0xf00) | (p.area >> 12)) && map_area_known(p.area & 0xfff);
  return map_area_known(p.area);
}

}  // namespace

void map_pieces_draw(uint32_t texture, int32_t count, const MapPiece* pieces, uint32_t colour) {
  // Also keeps a negative count from turning into a huge size in the unsigned cast below.
  if (count <= 0) return;
  uint8_t* p = take(uint32_t(count) * layout::kPacketBytes);
  if (!p) return;
  for (int32_t i = 0; i < count; ++i) {
    const MapPiece& r = pieces[i];
    if (piece_hidden(i) || !piece_visible(r)) continue;
    // The far texture edge is one past the size: a piece with u 10 and width 20 spans 10 to 31.
    layout::fill(p, layout::Sprite{colour, 0, texture, r.select, r.zero, r.u, r.v,
                                   r.u + r.width + 1, r.v + r.height + 1, r.x, r.y,
                                   kDepthSlots[r.depth_slot & 3], r.width, r.height});
    link(p);
    p += layout::kPacketBytes;
  }
}

// A failed allocation in either loop ends the whole pass: later areas are left out of that frame,
// while packets already linked stay in the list.
void map_model_draw() {
  IngameMenu& m = g_IngameMenu;
  marker_draw(m);
  if (!m.map_data) return;
  const int32_t current = map_current_area();
  for (int32_t j = 0; j < m.map_area_count; ++j) {
    const uint32_t colour = map_area_known(area_code(m, j)) ? kEdgeKnown : 0;
    if (!edges_draw(model_of(m, j), colour)) return;
  }
  for (int32_t j = 0; j < m.map_area_count; ++j) {
    // map_area_state must answer 0 to 3, as its result indexes the four colours directly.
    const uint32_t colour = kStateColours[map_area_state(area_code(m, j), current)];
    if (!faces_draw(model_of(m, j), colour)) return;
  }
}
