// The streamers' set-up and per-point dynamics.
#include "class/c_trail.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_pchain.h"
#include "class/c_pchain_vec.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "class/c_trail_state.h"
#include "sdk/vu0_math.h"

using namespace pchain;

TrailRibbon g_Ribbons[kRibbonCount];
TrailStrand g_Strands[kStrandCount];

namespace trail {

TrailState g_trail;

const Mat4* anchor_joint(uint32_t model) {
  return model_world_matrix(emu::to_ptr<const Model>(model), kTrailJoint);
}

uint32_t strand_owner(uint32_t* status) {
  uint32_t s = 0;
  const uint32_t model = scene_object_model(2, 29, 0, &s);
  if (status) *status = s;
  return model;
}

}  // namespace trail

using namespace trail;

namespace {

// While this status bit is set, points 0 and 1 stay where they were and the rest of the strand
// still moves.
constexpr uint32_t kStatusNoAnchor = 0x200;

// The low 7 bits of three draws.
void draw3(float& r1, float& r2, float& r3) {
  // Separate statements keep the order of the draws fixed. Each result is 0 to 127.
  r1 = float(rand_int32() & 127);
  r2 = float(rand_int32() & 127);
  r3 = float(rand_int32() & 127);
}

// Stacks every point on the joint's position, at rest. The distances between points start at zero,
// which is why follow tests kMinLength before dividing.
template <int N>
void place_all(TrailPoints<N>* t, const Mat4& m, int32_t index, float segment) {
  for (int i = 0; i < N; ++i) {
    t->points[i] = m.row[3];
    t->velocities[i] = Vec4{};
  }
  t->count = N;
  t->index = index;
  t->segment = segment;
}

// Points 0 and 1 follow the joint exactly, with no velocity.
template <int N>
void anchor(TrailPoints<N>* t, const Mat4& m) {
  Vec4 p0, b;
  Vu0ApplyMatrix(p0, m, t->anchor);
  p0.w = 1.0f;
  Vu0ApplyMatrix(b, m, t->direction);
  t->points[0] = p0;
  t->points[1] = Vec4{p0.x + b.x, p0.y + b.y, p0.z + b.z, 1.0f};
  t->velocities[0] = t->velocities[1] = Vec4{};
}

// Steps 2-5 of a point, after its velocity has its lift: stretch nudge, straightening pull,
// exact segment, move. Points on one spot skip the corrections that divide by their distance.
template <int N>
void follow(TrailPoints<N>* t, int32_t i, Vec4 v, float L) {
  // i must be at least 2, and points must be handled in ascending order, because each one is
  // placed from the two before it as already moved this frame.
  Vec4* p = t->points;
  Vec4 e = sub(p[i - 1], p[i]);
  float len = calc_vec_length(e);
  // Only a stretched segment adds to the velocity: with len 3 and L 2, the nudge is 0.01 towards
  // the previous point.
  if (len > L && len >= kMinLength) v = add(v, scale(e, (len - L) / len * 0.01f));
  // The spot that would continue the line through the two previous points. The pull towards it
  // weakens along the strip, from 0.33 at point 2 to 0.16 at point 19.
  const Vec4 ahead = sub(scale(p[i - 1], 2.0f), p[i - 2]);
  p[i] = add(p[i], scale(sub(ahead, p[i]), 0.35f - 0.01f * float(i)));
  e = sub(p[i - 1], p[i]);
  len = calc_vec_length(e);
  // Works both ways: with L 2, a length of 3 moves the point 1 closer and a length of 1 moves it 1
  // away.
  if (len >= kMinLength) p[i] = add(p[i], scale(e, (len - L) / len));
  // The velocity is added after the length is set, so the final spacing can differ from L by up to
  // the point's speed.
  p[i] = add(p[i], v);
  p[i].w = 1.0f;
  t->velocities[i] = v;
}

}  // namespace

void ribbon_player_on() { g_trail.ribbons_enabled = 1; }
void ribbon_player_off() { g_trail.ribbons_enabled = 0; }
// Only leaves a request; ribbon_update_all carries it out once ribbons are enabled.
void ribbon_player_reinit() { g_trail.ribbon_reinit = 1; }

void ribbon_init_all(int32_t value) {
  g_trail.ribbon_value = value;
  // Segments cycle through 1.7, 2.2, 2.7 and 3.2, so neighbouring ribbons differ in length.
  for (int32_t i = 0; i < kRibbonCount; ++i)
    ribbon_init(&g_Ribbons[i], i, float((i & 3) + 1) * 0.5f + 1.2f);
}

void ribbon_init(TrailRibbon* ribbon, int32_t index, float segment) {
  const Mat4* m = anchor_joint(scene_player_model());
  if (ribbon == nullptr || m == nullptr) return;
  place_all(ribbon, *m, index, segment);
  float r1, r2, r3;
  draw3(r1, r2, r3);
  Vec4 v;
  // The z term runs from -144 to -17, so each ribbon leaves the joint towards negative z.
  Vu0NormalizeVector(v, Vec4{r1 - 64.0f, (r2 - 40.0f) * 0.5f, r3 - 144.0f, 0.0f});
  v = scale(v, 12.0f);
  Vec4 b{v.x * 0.5f, v.y * 0.5f, v.z, 0.0f};
  // An upward direction is flattened and pushed further back: v.y = 8 and v.z = -9 give b.y = 1
  // and b.z = -11.25 before normalizing.
  if (v.y * 0.5f > 0.0f) {
    b.y = v.y * 0.5f * 0.25f;
    b.z = v.z - 2.25f;
  }
  Vu0NormalizeVector(b, b);
  b = scale(b, 8.0f);
  b.w = 0.0f;
  ribbon->direction = b;
  ribbon->anchor = Vec4{v.x * 0.25f, v.y * 0.5f > 6.0f ? v.y * 0.5f : 6.0f, v.z + 4.0f, 1.0f};
}

void ribbon_update_all() {
  if (!g_trail.ribbons_enabled) return;
  if (g_trail.ribbon_reinit) {
    ribbon_init_all(g_trail.ribbon_value);
    g_trail.ribbon_reinit = 0;
  }
  const Mat4* m = anchor_joint(scene_player_model());
  if (m == nullptr) return;
  for (TrailRibbon& r : g_Ribbons) {
    anchor(&r, *m);
    // Anchoring goes first because point 2 is placed from points 0 and 1. In a freeze the anchored
    // points still follow the joint while the rest hold still.
    if (!(g_System.freeze[0] & kFreezeWorld)) ribbon_update(&r);
  }
}

void ribbon_update(TrailRibbon* ribbon) {
  const Mat4* m = anchor_joint(scene_player_model());
  if (ribbon == nullptr || m == nullptr) return;
  const int32_t f = int32_t(g_System.frame_count), n = ribbon->index;
  const float u = calc_sin((32 * f + 64 * n) & kAngleMask) * 0.03f;
  // Ranges from -0.14 to -0.02, so the drift along the joint's z never changes sign.
  const float d = (calc_sin((16 * f + 1024) & kAngleMask) + 0.5f) * -0.06f - 0.05f;
  Vec4 drift;
  Vu0ApplyMatrix(drift, *m, Vec4{u, 0.0f, d, 0.0f});
  const float wave = calc_sin((32 * f + 128 * n + 1024) & kAngleMask) * 0.1f;
  for (int32_t i = 2; i < kRibbonPoints; ++i) {
    Vec4 v = scale(ribbon->velocities[i], 0.85f);
    v.y -= 0.1f;
    // The lift grows towards the tip: its factor 1 + 0.2i is 1.4 at point 2 and 4.8 at point 19.
    v.y += (wave + calc_sin((64 * f + 128 * i) & kAngleMask) * 0.04f + 0.08f) *
           (1.0f + 0.2f * float(i)) * 0.2f;
    v = add(v, drift);
    follow(ribbon, i, v, ribbon->segment);
  }
}

void strands_on() { g_trail.strands_enabled = 1; }
void strands_off() { g_trail.strands_enabled = 0; }
void strands_reinit() { g_trail.strand_reinit = 1; }
void strands_set_scale(float scale) { g_trail.strand_scale = scale; }

void strands_init() {
  // Segments cycle through 12.32, 17.92, 23.52 and 29.12, before strand_scale is applied.
  for (int32_t i = 0; i < kStrandCount; ++i)
    ribbon_init_enemy(&g_Strands[i], i, (float(i & 3) + 2.2f) * 5.6f);
}

void ribbon_init_enemy(TrailStrand* strand, int32_t index, float segment) {
  const Mat4* m = anchor_joint(strand_owner());
  if (strand == nullptr || m == nullptr) return;
  place_all(strand, *m, index, segment);
  float r1, r2, r3;
  draw3(r1, r2, r3);
  Vec4 v;
  Vu0NormalizeVector(v, Vec4{r1 - 64.0f, r2 - 64.0f, r3 - 140.0f, 0.0f});
  v = scale(v, 9.6f);
  strand->direction = Vec4{v.x, v.y, v.z, 0.0f};
  strand->anchor = Vec4{v.x * 0.5f, v.y, v.z + 4.0f, 1.0f};
}

void strands_update() {
  uint32_t status = 0;
  const Mat4* m = anchor_joint(strand_owner(&status));
  if (m == nullptr || !g_trail.strands_enabled) return;
  if (g_trail.strand_reinit) {
    strands_init();
    g_trail.strand_reinit = 0;
  }
  for (TrailStrand& s : g_Strands) {
    if (!(status & kStatusNoAnchor)) anchor(&s, *m);
    if (!(g_System.freeze[0] & kFreezeWorld)) strand_update(&s);
  }
}

void strand_update(TrailStrand* strand) {
  if (strand == nullptr || anchor_joint(strand_owner()) == nullptr) return;
  const int32_t f = int32_t(g_System.frame_count), n = strand->index;
  // The scale is read on each update, so strands_set_scale works without a reinit.
  const float L = strand->segment * g_trail.strand_scale;
  const float wave = calc_sin((32 * f + 128 * n + 1024) & kAngleMask) * 0.1f;
  for (int32_t i = 2; i < kStrandPoints; ++i) {
    Vec4 v = scale(strand->velocities[i], 0.9f);
    v.y -= 0.1f;
    v.y += (wave + 0.08f) * (1.0f + 0.2f * float(i)) * 0.4f;
    follow(strand, i, v, L);
  }
}

// Resets only the control state; the points in g_Ribbons and g_Strands keep their values.
void trails_reset() { g_trail = TrailState{}; }
