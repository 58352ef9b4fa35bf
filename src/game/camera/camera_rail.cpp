// The follow rail: its set-up from the camera data, its walls, the too-close jump, the side
// nudge and the rail side of the player.
#include <algorithm>
#include <cmath>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/camera/camera.h"
#include "game/camera/camera_internal.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// Holds the follow camera inside a closed loop of walls that stand on the rail points.
// cam_rail_setup puts defaults into g_rail, then the points, and last derives a frame and its
// inverse for each wall; cam_rail_constrain works from those matrices, so changed points need a
// new setup. It pushes the live eye back inside, then either reports a jump or shifts the desired
// eye along a wall, in the direction cam_rail_side picks. The countdown in g_follow carries over
// between calls.
CamRail g_rail;
CamFollow g_follow;

// Areas 0x022 and 0x202 follow on this rail whatever their data say.
constexpr float kBuiltInRail[][2] = {{3887, 7787}, {3877, 7407}, {3767, 7297}, {3307, 7302},
                                     {2847, 7307}, {2727, 7397}, {2737, 7787}, {2897, 7887},
                                     {3337, 7887}, {3777, 7887}};
constexpr float kBuiltInRailY = 111.0f;
constexpr float kWallHeight = 200.0f;
constexpr float kTooCloseDistance = 240.0f;
constexpr float kNudgeMinMove = 4.0f;
constexpr float kNudgeNearDistance = 220.0f;

bool built_in_rail_area(uint16_t area) { return area == 0x022 || area == 0x202; }

Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

// Wall i runs from point i to the next, the last one back to point 0. Local x goes along the edge,
// y across it and z up. The points must run so that y points into the loop: the built-in rail's
// first edge (-10, 0, -380) gives across (-76000, 0, 2000), toward its inside.
void build_frames(CamRail& r) {
  const int32_t n = r.point_count;
  for (int32_t i = 0; i < n; ++i) {
    const Vec4& a = r.points[i];
    const Vec4& b = r.points[(i + 1) % n];
    Vec4 u{0, kWallHeight, 0, 0};
    const Vec4 along{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    Vec4 across = cross(u, along);
    // The second cross product drops the edge's slope, so f is horizontal even if b lies higher
    // than a and the three rows stay at right angles, as a rigid inverse needs.
    Vec4 f = cross(across, u);
    Vu0NormalizeVector(f, f);
    Vu0NormalizeVector(across, across);
    const Vec4 up_offset = u;
    Vu0NormalizeVector(u, u);
    // The mean of the four wall corners: a = (0, 0, 0) and b = (400, 0, 0) give (200, 100, 0).
    const Vec4 c{(a.x + up_offset.x + a.x + b.x + b.x + up_offset.x) / 4,
                 (a.y + up_offset.y + a.y + b.y + b.y + up_offset.y) / 4,
                 (a.z + up_offset.z + a.z + b.z + b.z + up_offset.z) / 4, 1.0f};
    Vu0SetMatrixRows(r.frames[i], f, across, u, c);
    Vu0InvertRigidMatrix(r.inverse[i], r.frames[i]);
  }
}

// The first active rail entry of the current set: its points and follow values; the entry is
// used up.
void load_rail_entry(CameraController* ctrl, CamRail& r) {
  const CameraDataSet* set = ctrl->current_set.get();
  if (!set) return;
  for (uint32_t j = 0; j < set->entry_count; ++j) {
    CameraDataEntry* e = cam_set_entry(set, j);
    if (e->kind != kCamKindRail || !e->active) continue;
    const CameraRail* rail = emu::to_ptr<CameraRail>(e->data);
    uint32_t count = rail->point_count;
    if (count > kCamRailCapacity) {
      DbgReportError(kCamModule, kCamLineLongRail);
      count = kCamRailCapacity;
    }
    for (uint32_t i = 0; i < count; ++i)
      r.points[i] = *emu::to_ptr<Vec4>(rail->points + i * kCamRailPointStride);
    r.point_count = int32_t(count);
    r.focal = cam_focal_from_degrees(float(rail->fov));
    r.distance = rail->distance;
    r.target_height = rail->target_height;
    r.eye_height = rail->eye_height;
    r.lockon_framing = rail->flags & kCamPathLockon;
    // The next setup on this set takes the following active rail entry, or keeps the defaults when
    // none is left.
    e->active = 0;
    return;
  }
}

float cross_xz(const Vec4& v, const Vec4& p, const Vec4& q) {
  return v.x * (q.z - p.z) - (q.x - p.x) * v.z;
}

float triangle_area(const Vec4& p, const Vec4& a, const Vec4& b) {
  return 0.5f * ((a.x - p.x) * (b.z - p.z) - (a.z - p.z) * (b.x - p.x));
}

// Where the line through p along v crosses the segment from a to b (ca, cb their sides).
Vec4 on_line(const Vec4& a, const Vec4& b, float ca, float cb) {
  const float d = ca - cb;
  // The sides are proportional to the distances from the line: 3 and -1 give s = 3 / 4.
  const float s = d != 0.0f ? ca / d : 0.0f;
  return Vec4{a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s, 1.0f};
}

Vec4 to_segment(const Mat4& inverse, const Vec4& p) {
  Vec4 l;
  Vu0ApplyMatrix(l, inverse, Vec4{p.x, p.y, p.z, 1.0f});
  return l;
}

}  // namespace

CamRail& cam_rail() { return g_rail; }
CamFollow& cam_follow() { return g_follow; }

float cam_horizontal_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return Vu0SqrtAbs(dx * dx + dz * dz);
}

void cam_rail_setup(CameraController* ctrl) {
  CamRail& r = g_rail;
  // Defaults go in first because load_rail_entry may find no entry; the count then stays 0 and no
  // wall is built.
  r.distance = 500;
  r.target_height = 80;
  r.eye_height = 300;
  r.lockon_framing = 0;
  r.focal = cam_default_focal();
  r.point_count = 0;
  if (built_in_rail_area(area_current_code())) {
    for (const auto& p : kBuiltInRail)
      r.points[r.point_count++] = Vec4{p[0], kBuiltInRailY, p[1], 1};
  } else {
    load_rail_entry(ctrl, r);
  }
  build_frames(r);
}

// Cuts the loop with the line through p along v and compares the areas of the two parts, each
// summed as a fan of triangles around p. With the built-in rail, p = (3300, 7500) and v = +x,
// points 1 to 5 lie on the negative side and form the smaller, forward part, so the result is -1.
// Equal areas give 1.
int32_t cam_rail_side(const Vec4& p, const Vec4& v) {
  const CamRail& r = g_rail;
  const int32_t n = r.point_count;
  if (n < 2) return 1;
  auto side = [&](int32_t i) { return cross_xz(v, p, r.points[((i % n) + n) % n]); };
  auto point = [&](int32_t i) -> const Vec4& { return r.points[((i % n) + n) % n]; };
  // The point after the segment that the ray from p along v leaves the non-negative side on.
  int32_t after = 1;
  for (int32_t i = 0; i < n; ++i) {
    if (side(i - 1) >= 0 && side(i) < 0) {
      after = i;
      break;
    }
  }
  const Vec4 start = on_line(point(after - 1), point(after), side(after - 1), side(after));
  // Forward: through the points on the negative side until the line is met again.
  float forward = 0;
  Vec4 q = start;
  for (int32_t k = after, steps = 0; steps < n; ++k, ++steps) {
    if (side(k) >= 0) {
      forward += triangle_area(p, q, on_line(point(k - 1), point(k), side(k - 1), side(k)));
      break;
    }
    forward += triangle_area(p, q, point(k));
    q = point(k);
  }
  // Backward: through the points on the non-negative side.
  float backward = 0;
  q = start;
  for (int32_t k = after - 1, steps = 0; steps < n; --k, ++steps) {
    if (side(k) < 0) {
      backward += triangle_area(p, q, on_line(point(k + 1), point(k), side(k + 1), side(k)));
      break;
    }
    backward += triangle_area(p, q, point(k));
    q = point(k);
  }
  return std::fabs(backward) > std::fabs(forward) ? -1 : 1;
}

bool cam_rail_constrain(CameraController* ctrl, const GameObject* player) {
  CamRail& r = g_rail;
  Camera* camera = ctrl->camera.get();
  const Vec4& p = player->position;
  const float before = cam_horizontal_distance(camera->eye, p);
  int32_t side = 1;
  if (r.point_count > 0) {
    Vec4 v{camera->eye.x - p.x, 0, camera->eye.z - p.z, 0};
    Vu0NormalizeVector(v, v);
    side = cam_rail_side(p, v);
  }
  int32_t clamped[2] = {-1, -1};
  int32_t clamps = 0;
  for (int32_t i = 0; i < r.point_count; ++i) {
    camera->eye.w = 1.0f;
    Vec4 l = to_segment(r.inverse[i], camera->eye);
    // Negative local y is outside. l.x is not compared with the wall's length, so the wall acts as
    // an endless plane and the loop has to be convex. Later walls test the eye as earlier ones
    // moved it.
    if (!g_follow.walls || l.y >= 0) continue;
    if (clamps < 2) clamped[clamps] = i;
    ++clamps;
    l.y = 0;
    Vu0ApplyMatrix(camera->eye, r.frames[i], Vec4{l.x, l.y, l.z, 1.0f});
  }
  // Tested after the walls, since their push can bring the eye close to the player. A jump skips
  // the nudge, and the countdown holds off the next jump until it reaches 0.
  if (r.point_count > 0 && g_follow.too_close == 0 &&
      cam_horizontal_distance(camera->eye, p) < kTooCloseDistance) {
    g_follow.too_close = kCamTooCloseFrames;
    state_word_a() |= kCamStateCutA;
    return true;
  }
  if (g_follow.too_close > 0) --g_follow.too_close;
  const Vec4& prev = player->prev_position;
  const float dx = p.x - prev.x, dy = p.y - prev.y, dz = p.z - prev.z;
  const bool moved = Vu0SqrtAbs(dx * dx + dy * dy + dz * dz) >= kNudgeMinMove;
  if (moved && clamps > 0) {
    // Uses the distance from before the walls moved the eye.
    g_follow.nudge_radius = before < kNudgeNearDistance ? 50.0f : 20.0f;
    const Mat4& inv = r.inverse[clamped[0]];
    Vec4 v;
    // w = 0 leaves out the translation: this is the player-to-eye direction in the first clamping
    // wall's axes. The nudge applies if the eye lies further out than the player.
    Vu0ApplyMatrix(v, inv, Vec4{camera->eye.x - p.x, camera->eye.y - p.y, camera->eye.z - p.z, 0});
    if (v.y < 0) {
      const Vec4& along = r.frames[clamped[0]].row[0];
      const float step = side > 0 ? g_follow.nudge_radius : -g_follow.nudge_radius;
      ctrl->desired_eye.x += along.x * step;
      ctrl->desired_eye.y += along.y * step;
      ctrl->desired_eye.z += along.z * step;
    }
  }
  return false;
}
