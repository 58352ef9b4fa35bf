// The thrown blade's own draws: the crescent sweep as two textured bands along a bent edge, and
// the shimmer as a flat band whose vertices carry a wobbling offset, followed by the copy of the
// frame that the shimmer bends.
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx21_internal.h"
#include "sdk/vu0_math.h"

namespace fx21 {

namespace {

using namespace effect_draw;

constexpr uint32_t kSweepColumns = 17, kShimmerColumns = 9;
constexpr float kSweepV0 = 0.26f, kSweepVStep = 0.045625f;
constexpr float kShimmerV0 = 0.51f, kShimmerVStep = 0.06f, kLastV = 0.99f;
// Has to hold the copy packet, its end tag and the four-word list record behind it; frame_copy
// gives up if they do not fit.
constexpr uint32_t kCopyBytes = 176;
constexpr uint32_t kFrameRows[2] = {0, 256};
constexpr uint32_t kCopyBlock = 512;
constexpr uint32_t kFrameWidth = 8;  // 512 pixels in units of 64
constexpr uint32_t kScreenW = 512, kScreenH = 224;
constexpr uint32_t kChainControl = 0x08080000u;

Mat4 placed(const EffectInstance* e) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  m.row[3] = Vec4{e->position.x, e->position.y, e->position.z, 1.0f};
  return m;
}

QuadVertex vertex(const Mat4& m, const EffectInstance* e, const Vec4& local, float u, float v) {
  Vec4 world;
  Vu0ApplyMatrix(world, m, local);
  QuadVertex q{};
  // The range test reads the projected point, so it runs only after the projection has succeeded.
  // A vertex that fails either test drops the quads that use it.
  q.ok = project(q.s, world, e->depth_bias) && fits16(q.s);
  q.u = u;
  q.v = v;
  return q;
}

// Column j's v: v0 growing by the step, the last column at the texture's edge.
float column_v(uint32_t j, uint32_t columns, float v0, float step) {
  // The steps already lead to the edge, 0.26 + 16 x 0.045625 = 0.99 and 0.51 + 8 x 0.06 = 0.99;
  // naming the last value keeps rounding out of it.
  return j + 1 == columns ? kLastV : v0 + step * float(j);
}

// One quad a, b, c, d in strip order where all four project; false when the arena is full.
bool quad(const EffectInstance* e, const Blend& blend, const QuadVertex& a, const QuadVertex& b,
          const QuadVertex& c, const QuadVertex& d, int32_t depth, const uint32_t* words) {
  // A quad that cannot be projected counts as success, so the caller goes on with the next one.
  if (!(a.ok && b.ok && c.ok && d.ok)) return true;
  const QuadVertex* x[4] = {&a, &b, &c, &d};
  // A negative depth asks for the quad's own deepest corner; the shimmer passes its centre's depth
  // instead.
  return quad_record(e, blend, e->palette, x, 4, depth < 0 ? deepest(x, 4) : depth, words);
}

void frame_copy(int32_t depth) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kCopyBytes));
  if (p == nullptr) return;
  const uint32_t source = kFrameRows[g_System.buffer_index & 1];
  DmaTag* end = sys_packet_vram_copy(p, source, kCopyBlock, kFrameWidth, 0, kScreenW, kScreenH);
  // The list record sits right behind the packet's end tag in the same allocation and holds the
  // addresses of the packet's start and that tag.
  auto* record = reinterpret_cast<uint32_t*>(end + 1);
  if (reinterpret_cast<uint8_t*>(record + 4) > p + kCopyBytes) return;
  record[0] = kPrimLinkFlag;
  record[1] = kChainControl;
  record[2] = emu::to_addr(p);
  record[3] = emu::to_addr(end);
  // 64 depth units share a bucket, held within 0 to 1023: a depth of 70000 would give 1093 and
  // goes into the last one.
  const int32_t bucket = depth >> 6;
  prim_list_insert(&g_PrimLists[kPrimListMain], record,
                   uint32_t(bucket < 0      ? 0
                            : bucket > 1023 ? 1023
                                            : bucket));
}

}  // namespace

void sweep_draw(EffectInstance* e) {
  Blend blend{};
  if (!blend_of(e->blend, blend)) return;
  const ShapeRow& row = shape_of(e);
  const Mat4 m = placed(e);
  QuadVertex edge[kSweepColumns], upper[kSweepColumns], lower[kSweepColumns];
  for (uint32_t j = 0; j < kSweepColumns; ++j) {
    // h runs from -1 to 1 across the blade and bend from 0 at the tips to 1 in the middle. At
    // column 12, h is 0.5 and bend 0.75. The upper and lower bands therefore meet at both tips,
    // and the curvature draws the tips back.
    const float h = (float(j) - 8.0f) / 8.0f, bend = 1.0f - h * h;
    const float x = row.half_width * h, z = row.forward - row.curvature * h * h;
    const float v = column_v(j, kSweepColumns, kSweepV0, kSweepVStep);
    edge[j] = vertex(m, e, Vec4{x, 0, z, 1}, 0.0f, v);
    upper[j] = vertex(m, e, Vec4{x, bend * row.thickness, z - row.back, 1}, 0.24f, v);
    lower[j] = vertex(m, e, Vec4{x, -bend * row.thickness, z - row.back, 1}, 0.24f, v);
  }
  for (uint32_t j = 0; j + 1 < kSweepColumns; ++j) {
    if (!quad(e, blend, edge[j], upper[j], edge[j + 1], upper[j + 1], -1, nullptr)) return;
    if (!quad(e, blend, edge[j], lower[j], edge[j + 1], lower[j + 1], -1, nullptr)) return;
  }
}

void shimmer_draw(EffectInstance* e) {
  Blend blend{};
  if (!blend_of(e->blend, blend)) return;
  Screen centre{};
  // The centre's depth sorts both the band and the frame copy, so without it neither is drawn.
  if (!project(centre, e->position, e->depth_bias)) return;
  const ShapeRow& row = shape_of(e);
  const Mat4 m = placed(e);
  const int32_t counter = fx2::param_s16(e, kCounter);
  // The offset moves round an ellipse as the counter grows: at counter 0 it is (0, 32).
  const auto ox = int16_t(64.0f * calc_sin(counter)), oy = int16_t(32.0f * calc_cos(counter));
  // Going through uint16_t stops a negative x from spreading its sign bits into the y half.
  const uint32_t offset = uint32_t(uint16_t(ox)) | uint32_t(uint16_t(oy)) << 16;
  const uint32_t words[4] = {offset, offset, offset, offset};
  QuadVertex front[kShimmerColumns], back[kShimmerColumns];
  for (uint32_t j = 0; j < kShimmerColumns; ++j) {
    const float h = (float(j) - 4.0f) / 4.0f;
    const float x = row.half_width * h, z = row.forward - row.curvature * h * h;
    const float v = column_v(j, kShimmerColumns, kShimmerV0, kShimmerVStep);
    front[j] = vertex(m, e, Vec4{x, 0, z, 1}, 0.88f, v);
    back[j] = vertex(m, e, Vec4{x, 0, z - row.band_depth, 1}, 0.99f, v);
  }
  for (uint32_t j = 0; j + 1 < kShimmerColumns; ++j)
    if (!quad(e, blend, front[j], back[j], front[j + 1], back[j + 1], centre.p.z, words)) return;
  // Reached after the whole band has gone through; when the arena fills up earlier, the return
  // above skips the copy too.
  frame_copy(centre.p.z);
}

}  // namespace fx21
