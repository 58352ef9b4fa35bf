// The streamers as camera-facing strips of constant screen width: one kind-26 primitive record
// a streamer, in the main primitive list by the depth of its first point.
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_physics_scene.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_trail.h"
#include "class/c_trail_state.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"

using namespace trail;

namespace {

constexpr uint32_t kFreezeTrailDraw = 0x800;
constexpr uint32_t kTrailColour = 0x7f808080;
constexpr uint32_t kRecordHead = 24;
constexpr uint32_t kVertexBytes = 24;
constexpr float kWidthFactor = 4.8f;

struct Look {
  int32_t depth_bias;
  float width;  // the half-width's scale, in 12.4 units a pixel
  uint32_t control;
  uint8_t fix;
  TextureRecord* texture;
  uint16_t texture_index, palette;
  bool ribbon;  // texture coordinates across (ribbon) or along (strand) the strip
};

struct Screen {
  IVec4 xyz;
  float q;
};

void put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
void putf(uint8_t* at, float v) { std::memcpy(at, &v, 4); }

// Writes one 24-byte vertex. S and T are stored multiplied by Q because the GS divides them by the
// interpolated Q at each pixel, which keeps the texture in perspective. X and Y pass through
// int32_t so that a negative coordinate wraps into 16 bits in a defined way.
void vertex(uint8_t* at, float x, float y, int32_t z, float q, float s, float t) {
  put16(at, uint16_t(int32_t(x)));
  put16(at + 2, uint16_t(int32_t(y)));
  put32(at + 4, uint32_t(z));
  put32(at + 8, 0);
  putf(at + 12, q);
  putf(at + 16, s * q);
  putf(at + 20, t * q);
}

// The screen direction from point i - 1 to point i (from 0 to 1 for point 0). Two points on one
// pixel have none: the strip keeps the direction of the segment before (or, at the start, of
// the first segment that has one).
bool forward(const Screen* s, int32_t count, int32_t i, float& fx, float& fy, float& len) {
  // Point 0 looks ahead to point 1, while point 3 looks back to point 2. On false the outputs stay
  // untouched, which is how draw_strip keeps the earlier direction.
  const int32_t a = i == 0 ? 0 : i - 1, b = i == 0 ? 1 : i;
  if (b >= count) return false;
  const float dx = float(s[b].xyz.x - s[a].xyz.x), dy = float(s[b].xyz.y - s[a].xyz.y);
  const float l = std::sqrt(dx * dx + dy * dy);
  if (l == 0.0f) return false;
  fx = dx;
  fy = dy;
  len = l;
  return true;
}

void draw_strip(const Vec4* points, int32_t count, const Look& look) {
  // The upper limit is the size of the array below; a single point has no direction to be widened
  // across.
  if (count < 2 || count > 32 || look.texture == nullptr) return;
  Screen s[32];
  for (int32_t i = 0; i < count; ++i)
    if (!calc_trans_pers_clip(s[i].xyz, points[i], CameraClipMatrix, &s[i].q, look.depth_bias))
      return;
  const uint32_t bytes = kRecordHead + 2 * kVertexBytes * uint32_t(count);
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(bytes));
  if (r == nullptr) return;
  // Only the head needs clearing, since vertex() writes the whole 24 bytes of its slot.
  std::memset(r, 0, kRecordHead);
  put32(r + 4, (uint32_t(2 * count) << 20) | look.control);
  put32(r + 8, kTrailColour);
  r[15] = look.fix;
  put32(r + 16, emu::to_addr(look.texture));
  put16(r + 20, look.texture_index);
  put16(r + 22, look.palette);

  const float k = float(int32_t(scene_focal_length()));
  float fx = 0.0f, fy = 0.0f, len = 1.0f;
  // Seeds the direction from the first segment that has a length, for strips whose first points
  // coincide. If all points coincide, len stays 1 and the direction (0, 0), so the strip gets no
  // width and the division below still has a nonzero divisor.
  for (int32_t i = 0; i < count && !forward(s, count, i, fx, fy, len); ++i) {
  }
  for (int32_t i = 0; i < count; ++i) {
    forward(s, count, i, fx, fy, len);
    // Dividing by len turns (fx, fy) into a unit direction, and the offset (h * fy, -h * fx)
    // stands at right angles to it: for direction (3, 4) with len 5 the half-width is shared out
    // as (0.8, -0.6).
    const float h = k * s[i].q * kWidthFactor * look.width / len;
    const float x = float(s[i].xyz.x), y = float(s[i].xyz.y);
    float sa, ta, sb, tb;
    const float along = i == 0 ? 0.0f : float(i) / float(count - 1) - 0.01f;
    if (look.ribbon) {
      sa = 0.2f;
      sb = 1.0f;
      // With 5 points t runs 0, 0.62, 0.745, 0.87, 0.995, so only the first point lies in the
      // lower half of the texture.
      ta = tb = i == 0 ? 0.0f : (1.0f + float(i) / float(count - 1) - 0.01f) * 0.5f;
    } else {
      sa = sb = along;
      ta = 0.0f;
      tb = 1.0f;
    }
    uint8_t* v = r + kRecordHead + 2 * kVertexBytes * uint32_t(i);
    vertex(v, x + h * fy, y - h * fx, s[i].xyz.z, s[i].q, sa, ta);
    vertex(v + kVertexBytes, x - h * fy, y + h * fx, s[i].xyz.z, s[i].q, sb, tb);
  }
  prim_list_insert(&g_PrimLists[kPrimListMain], r, uint32_t(s[0].xyz.z) >> 6);
}

}  // namespace

void ribbon_draw(TrailRibbon* ribbon) {
  if (ribbon == nullptr) return;
  const uint32_t bytes = scene_player_character_bytes();
  // When the set is not registered the look-up gives a null texture, and draw_strip returns
  // without drawing.
  Look look{5,
            16.0f,
            kRibbonControl,
            0,
            vram_find_texture(8, bytes << 8),
            3,
            uint16_t(g_trail.ribbon_value == 0 ? 1 : 0),
            true};
  draw_strip(ribbon->points, ribbon->count, look);
}

void ribbon_draw_all() {
  if (!g_trail.ribbons_enabled || (g_System.freeze[0] & kFreezeTrailDraw)) return;
  for (TrailRibbon& r : g_Ribbons) ribbon_draw(&r);
}

void strand_draw(TrailStrand* strand) {
  if (strand == nullptr || strand_owner() == 0) return;
  // The floor of 0.75 keeps the width from going below 0.75 * 57.6 = 43.2.
  const float scale = g_trail.strand_scale > 0.75f ? g_trail.strand_scale : 0.75f;
  // Strand indices 0, 1 and 2 take sets 0x80000D, 0x81000D and 0x82000D, and the cycle repeats:
  // index 4 takes 0x81000D.
  Look look{16,
            scale * 57.6f,
            kStrandControl,
            127,
            vram_find_texture(1, 0x80000D + uint32_t(strand->index % 3) * 0x10000),
            0,
            0,
            false};
  draw_strip(strand->points, strand->count, look);
}

void strands_draw() {
  if (!g_trail.strands_enabled || strand_owner() == 0) return;
  for (TrailStrand& s : g_Strands) strand_draw(&s);
}
