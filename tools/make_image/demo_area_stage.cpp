// The area's stage: its texture set, its stage model and its light set.
#include "demo_area_stage.h"

#include <cmath>
#include <cstring>

#include "demo_area.h"
#include "demo_area_geometry.h"
#include "fixtures/stage_model_builder.h"

namespace demo_area {
namespace {

constexpr uint8_t kPsmct32 = 0x00;
constexpr uint32_t kTexSize = 64;

void texel(std::vector<uint8_t>& img, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* t = &img[(size_t(y) * kTexSize + x) * 4];
  t[0] = r, t[1] = g, t[2] = b, t[3] = 0x80;  // 0x80: opaque on the GS
}

// The drawing takes a texel's 0x80 as its full colour, as it does a vertex colour's, so the
// texels below are on that scale (half the shown colour).
//
// Floor stone: a sandy square with a darker two-texel joint on its top and left edges and a
// faint diagonal grain, so one tile reads as one texture repeat.
std::vector<uint8_t> stone() {
  std::vector<uint8_t> img(kTexSize * kTexSize * 4);
  for (uint32_t y = 0; y < kTexSize; ++y)
    for (uint32_t x = 0; x < kTexSize; ++x) {
      if (x < 2 || y < 2) {
        texel(img, x, y, 35, 30, 25);
      } else {
        const uint8_t grain = uint8_t(((x + y) % 8) * 3 / 2);
        texel(img, x, y, uint8_t(85 + grain), uint8_t(75 + grain), uint8_t(55 + grain));
      }
    }
  return img;
}

// Wall brick: rows of 16 texels, each row's bricks 32 wide and shifted by half a brick, with
// grey mortar lines; red-brown bricks.
std::vector<uint8_t> brick() {
  std::vector<uint8_t> img(kTexSize * kTexSize * 4);
  for (uint32_t y = 0; y < kTexSize; ++y)
    for (uint32_t x = 0; x < kTexSize; ++x) {
      const uint32_t row = y / 16, shifted = (x + (row % 2) * 16) % 32;
      if (y % 16 < 2 || shifted < 2)
        texel(img, x, y, 75, 75, 70);
      else
        texel(img, x, y, uint8_t(70 + (row * 13) % 15), 30, 20);
    }
  return img;
}

// One quad as a stage strip: corners p0..p3, texture coordinates by the quad's repeats, and the
// colour words' alpha bytes the strip's draw codes (0x80 on the first two: they close nothing;
// 1 then 0: p0 p1 p2, then p2 p1 p3). Floor tiles alternate two brightnesses, a checker board.
fixture::ModelStripSpec strip(const Quad& q, uint8_t brightness) {
  fixture::ModelStripSpec s;
  s.vertices = 4;
  s.texture = q.texture;
  const uint16_t u = uint16_t(std::lround(4096 * q.repeat_u));
  const uint16_t v = uint16_t(std::lround(4096 * q.repeat_v));
  s.texcoords = {0, 0, 0, v, u, 0, u, v};
  const uint8_t codes[4] = {0x80, 0x80, 1, 0};
  for (int i = 0; i < 4; ++i) {
    for (float c : q.p[size_t(i)]) s.positions.push_back(c);
    for (float c : q.normal) s.normals.push_back(c);
    s.colours.push_back(uint32_t(brightness) * 0x010101u | uint32_t(codes[i]) << 24);
  }
  return s;
}

void put_f32(fixture::Bytes& b, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
}

}  // namespace

// Recipe: a texture set (chunk type 128, id 13: the look-up key of stage slot 0's textures) of
// two 64 x 64 32-bit textures, 0 the floor stone and 1 the wall brick above.
fixture::Bytes stage_textures() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {6, 6, kPsmct32, 0, 0}};
  set.images = {stone(), brick()};
  return fixture::texture_set(set);
}

// Recipe: a stage model chunk (type 24) of two parts, both shown in group 1: part 0 the floors
// (tiles, ramp, platform top), part 1 the upright faces (walls, the platform's front, the ramp's
// sides), one four-vertex strip a quad, each part's bounding sphere the one round its quads' box;
// grid log2 10, the collision grid's cell.
fixture::Bytes stage_model() {
  std::vector<Quad> quads = room_quads();
  for (const Quad& q : ramp_sides()) quads.push_back(q);
  return stage_model_of(quads, 10);
}

fixture::Bytes stage_model_of(const std::vector<Quad>& quads, uint8_t grid_exponent) {
  fixture::ModelChunkSpec spec;
  spec.parts.assign(2, fixture::ModelPartSpec{});
  for (auto& p : spec.parts) p.strips.clear();
  int tile = 0;
  Point lo[2], hi[2];
  for (int p = 0; p < 2; ++p) lo[p].fill(1e30f), hi[p].fill(-1e30f);
  for (const Quad& q : quads) {
    const bool floor = q.surface == Surface::kFloor;
    const uint8_t brightness = floor && (tile++ % 2) ? 0x70 : 0x80;
    const int p = floor ? 0 : 1;
    spec.parts[size_t(p)].strips.push_back(strip(q, brightness));
    for (const Point& c : q.p)
      for (size_t i = 0; i < 3; ++i)
        lo[p][i] = std::fmin(lo[p][i], c[i]), hi[p][i] = std::fmax(hi[p][i], c[i]);
  }
  // Each part's sphere holds its box: the drawing culls a part whose sphere lies outside the
  // view, and lights it by the lights the sphere reaches.
  for (int p = 0; p < 2; ++p) {
    float d2 = 0;
    for (size_t i = 0; i < 3; ++i) {
      spec.parts[size_t(p)].centre[i] = (lo[p][i] + hi[p][i]) / 2;
      d2 += (hi[p][i] - lo[p][i]) * (hi[p][i] - lo[p][i]);
    }
    spec.parts[size_t(p)].radius = std::sqrt(d2) / 2;
  }
  return fixture::stage_model_chunk(spec, grid_exponent);
}

// Recipe: a light set (type 26) of one ambient colour (0.35, 0.35, 0.4), one zone over the whole
// room lighting from above and in front (direction (0.3, -0.8, -0.5) normalised, colour (0.6,
// 0.57, 0.5), intensity 1, radius 6000, its ambient the first) and no point or flickering lights.
// The colours are on the drawing's scale, where 1 (with a texel's 0x80) is the full colour: the
// ambient and a face turned to the light together come close to it. The head is the four counts;
// the records follow back to back.
fixture::Bytes light_set() {
  return light_set_at((kRoomX0 + kRoomX1) / 2, kFloorY, (kRoomZ0 + kRoomZ1) / 2);
}

fixture::Bytes light_set_at(float cx, float cy, float cz) {
  fixture::Bytes b = {1, 1, 0, 0};
  // Ambient record (20 bytes): kind 3, active 1, two spare bytes, r, g, b, an unused float.
  b.insert(b.end(), {3, 1, 0, 0});
  for (float c : {0.35f, 0.35f, 0.4f, 0.0f}) put_f32(b, c);
  // Zone record (52 bytes): kind 1, active 1, a spare byte, the ambient index, r, g, b, a spare
  // float, the direction, the intensity, the centre and the radius.
  b.insert(b.end(), {1, 1, 0, 0});
  const float n = std::sqrt(0.3f * 0.3f + 0.8f * 0.8f + 0.5f * 0.5f);
  for (float c :
       {0.6f, 0.57f, 0.5f, 0.0f, 0.3f / n, -0.8f / n, -0.5f / n, 1.0f, cx, cy, cz, 6000.0f})
    put_f32(b, c);
  return b;
}

}  // namespace demo_area
