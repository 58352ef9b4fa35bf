// Zone tests, entry selection and the desired view of the current entry.
#include <algorithm>
#include <cmath>

#include "class/c_draw2d_util.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/camera/camera_internal.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {

// Finds the entry of the current data set whose zone holds the player and turns it into a desired
// eye, target, focal length and roll. cam_select scans the active entries, lets change_entry save
// the old view and decide on a cut when the entry changes, and then has desired_view compute the
// view from the player's place between two sections. The controller carries state between calls:
// hold and leave_flags are stored while an entry is current and take effect when it is left.
// g_spline is shared by all paths, and the framing flag goes to the follow state.
constexpr int32_t kSplineSteps = 8;
constexpr int32_t kSplineMinSections = 2;
constexpr int32_t kSplineMaxSections = 15;
constexpr int32_t kSplineSamples = (kSplineMaxSections - 1) * kSplineSteps + 1;
constexpr float kLiftMinRadius = 60.0f;

// The eye spline's samples: kept between calls, rebuilt for 2 to 15 sections only.
struct EyeSpline {
  Vec4 samples[kSplineSamples];
  // Number of valid samples; while it is 0, spline_eye returns the section's own eye.
  int32_t built = 0;
};
EyeSpline g_spline;

// The fourth float of a section's a and b is a mix factor, not a coordinate, so w is set here and
// never copied.
Vec4 point(const float* f) { return Vec4{f[0], f[1], f[2], 1.0f}; }

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
}

bool same(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

float length3(const Vec4& a, const Vec4& b) {
  const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
  return Vu0SqrtAbs(x * x + y * y + z * z);
}

Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0}; }

float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The margin is truncated to a whole number and read as unsigned, as the file means it.
float margin_of(float margin) {
  if (!(std::fabs(margin) < 2147483648.0f)) return 0.0f;
  // 12.7 becomes 12. A negative margin turns into a huge one: -1 reads as 4294967295, which in
  // effect opens the height band.
  return float(uint32_t(int32_t(margin)));
}

// Segment i lies between sections i and i + 1, and the first match wins, so a point on a shared
// line goes to the lower segment. The four edge tests ignore height and accept points on the edge;
// they depend on the winding of the corners. The two planes then bound the height, both strictly:
// on flat ground at y = 100 a margin of 50.7 gives 50 < p.y < 150, while a margin of 0 accepts
// nothing there.
int32_t zone_test(const Vec4& p, int32_t n, const CameraSection* s, float margin) {
  const float h = margin_of(margin);
  for (int32_t i = 0; i + 1 < n; ++i) {
    const Vec4 a = point(s[i].a), b = point(s[i].b);
    const Vec4 a2 = point(s[i + 1].a), b2 = point(s[i + 1].b);
    if ((b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x) > 0) continue;
    if ((a2.z - a.z) * (p.x - a.x) - (a2.x - a.x) * (p.z - a.z) > 0) continue;
    if ((b.z - b2.z) * (p.x - b2.x) - (b.x - b2.x) * (p.z - b2.z) > 0) continue;
    if ((a2.x - b2.x) * (p.z - b2.z) - (a2.z - b2.z) * (p.x - b2.x) > 0) continue;
    Vec4 nrm = cross(sub(a2, a), sub(b, a));
    Vu0NormalizeVector(nrm, nrm);
    if (!(dot3(nrm, Vec4{p.x - a.x, p.y - h - a.y, p.z - a.z, 0}) > 0)) continue;
    Vec4 k = cross(sub(a2, b2), sub(b, b2));
    Vu0NormalizeVector(k, k);
    if (!(dot3(k, Vec4{p.x - b2.x, p.y + h - b2.y, p.z - b2.z, 0}) > 0)) continue;
    return i;
  }
  return -1;
}

// 0 on section i's line, 1 on section i + 1's; held within [0, 1].
float section_param(const Vec4& p, const CameraSection& s0, const CameraSection& s1) {
  const Vec4 a = point(s0.a), b = point(s0.b), a2 = point(s1.a), b2 = point(s1.b);
  const float mx2 = (a2.x + b2.x) / 2, mz2 = (a2.z + b2.z) / 2;
  const float mx = (a.x + b.x) / 2, mz = (a.z + b.z) / 2;
  // Each section's line is turned a quarter (1024 of 4096) toward the middle of the other section,
  // so that d1 and d2 are positive between the two.
  Vec4 u1;
  calc_rotate_vec_y(u1, Vec4{b.x - a.x, 0, b.z - a.z, 0},
                    (mz2 - a.z) * (b.x - a.x) - (mx2 - a.x) * (b.z - a.z) > 0 ? -1024 : 1024);
  Vec4 u2;
  calc_rotate_vec_y(u2, Vec4{a2.x - b2.x, 0, a2.z - b2.z, 0},
                    (mz - b2.z) * (a2.x - b2.x) - (mx - b2.x) * (a2.z - b2.z) > 0 ? -1024 : 1024);
  // The turned vectors are not normalized, so each distance is weighted by its section's length:
  // 10 units from both a section 100 long and one 300 long gives 1000 / (1000 + 3000) = 0.25, not
  // 0.5.
  const float d1 = u1.x * (p.x - a.x) + u1.z * (p.z - a.z);
  const float d2 = u2.x * (p.x - b2.x) + u2.z * (p.z - b2.z);
  const float sum = d1 + d2;
  if (sum == 0.0f) return 0.0f;
  const float t = d1 / sum;
  return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

// A spline key of a section's eye, in whole units; an eye no 32-bit integer holds (damaged
// camera data) gives 0 rather than an undefined conversion.
int16_t eye_key(float v) {
  if (!(std::fabs(v) < 2147483648.0f)) return 0;
  // Keys have 16 bits, so eye coordinates need to stay within -32768 to 32767; the fraction is
  // dropped.
  return int16_t(int32_t(v));
}

void spline_build(const CameraSection* s, int32_t n) {
  if (n < kSplineMinSections || n > kSplineMaxSections) return;  // samples stay as they were
  int16_t keys[3][kSplineMaxSections + 2];
  int32_t slopes[3][kSplineMaxSections + 2];
  for (int32_t axis = 0; axis < 3; ++axis) {
    for (int32_t i = 0; i < n; ++i) keys[axis][i] = eye_key(s[i].eye[axis]);
    // Two keys past the end continue the last step in a straight line, 100 and 160 giving 220.
    // They are why the arrays have room for two more than the section limit.
    const int16_t extra = int16_t(2 * keys[axis][n - 1] - keys[axis][n - 2]);
    keys[axis][n] = keys[axis][n + 1] = extra;
    calc_spline_slopes(slopes[axis], keys[axis], n);
  }
  for (int32_t j = 0; j + 1 < n; ++j)
    for (int32_t k = 0; k < kSplineSteps; ++k) {
      Vec4& out = g_spline.samples[j * kSplineSteps + k];
      for (int32_t axis = 0; axis < 3; ++axis)
        out[axis] = float(calc_spline_eval(slopes[axis], keys[axis], j, k * 32));
      out.w = 1.0f;
    }
  // The loop stops short of the last section, whose eye is stored here directly and so keeps its
  // fraction. Three sections make 17 samples.
  g_spline.samples[(n - 1) * kSplineSteps] = point(s[n - 1].eye);
  g_spline.built = (n - 1) * kSplineSteps + 1;
}

// The eye on the spline at (segment i, t); never past the last built sample.
Vec4 spline_eye(const CameraSection* s, int32_t n, int32_t i, float t) {
  spline_build(s, n);
  if (g_spline.built == 0) return point(s[i].eye);
  // Segment 2 at t = 0.55 gives f = 4.4, so samples 20 and 21 are mixed at 0.4. At t = 1 the step
  // is 8, the first sample of the next segment, which makes the passage between segments
  // continuous.
  const float f = t * kSplineSteps;
  const int32_t step = int32_t(f);
  const int32_t last = g_spline.built - 1;
  const int32_t k0 = std::clamp(i * kSplineSteps + step, 0, last);
  const int32_t k1 = std::min(k0 + 1, last);
  return lerp(g_spline.samples[k0], g_spline.samples[k1], f - float(step));
}

// The middle of the path at t between sections i and i + 1.
Vec4 path_middle(const CameraSection& s0, const CameraSection& s1, float t) {
  const Vec4 a = lerp(point(s0.a), point(s1.a), t), b = lerp(point(s0.b), point(s1.b), t);
  return Vec4{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1.0f};
}

// Shifts v by a share of the player's offset from the path's middle, in x and z; the height stays.
// With a factor of 0.3, a player 100 units off the middle moves v by 30.
Vec4 pull_toward(Vec4 v, const Vec4& p, const Vec4& m, float factor) {
  v.x += factor * (p.x - m.x);
  v.z += factor * (p.z - m.z);
  return v;
}

enum class Method { Spline, Lerp, First, Mix, Player, Keep };
struct MethodRow {
  Method eye;
  float eye_mix;  // < 0: A.w of the section
  Method target;
  float target_mix;  // < 0: B.w of the section
  Method focal;
};
// The row is a mode number masked to 0 to 7. Target, eye, focal and roll have separate mode
// numbers, so one entry can combine columns of different rows; the roll has no column of its own
// and goes by the focal one.
constexpr MethodRow kMethods[8] = {
    {Method::Spline, 0, Method::Lerp, 0, Method::Lerp},
    {Method::First, 0, Method::First, 0, Method::First},
    {Method::Mix, -1, Method::Player, 0, Method::Keep},
    {Method::Mix, 0.3f, Method::Mix, -1, Method::Lerp},
    {Method::Mix, 0.5f, Method::Mix, 0.3f, Method::Lerp},
    {Method::Mix, 0.7f, Method::Mix, 0.5f, Method::Lerp},
    {Method::Mix, 0.85f, Method::Mix, 0.7f, Method::Lerp},
    {Method::Spline, 0, Method::Mix, 0.85f, Method::Lerp},
};

// A path of n sections (n >= 2 where a segment is read), player p in segment i at t.
struct PathView {
  const CameraSection* s;
  int32_t n;
  int32_t i;
  float t;
  // A reference into the player object, as data is into the entry, so a PathView must not outlive
  // the call that builds it.
  const Vec4& p;
  const GameObject* player;
  const CameraPathData& data;
};

float player_joint_height(const GameObject* player) {
  const Model* m = player->model.get();
  // A player without a model or joints adds no height to the target.
  if (!m || m->joint_count == 0) return 0.0f;
  return model_joint(m, 0)->local.row[3].y;
}

void target_by_method(CameraController* c, const PathView& v, uint8_t mode) {
  const MethodRow& row = kMethods[mode & 7];
  const CameraSection& s0 = v.s[v.i];
  const CameraSection& s1 = v.s[v.i + 1];
  const Vec4 t0 = point(s0.target), t1 = point(s1.target);
  switch (row.target) {
    case Method::Lerp:
      c->desired_target = same(t0, t1) ? t0 : lerp(t0, t1, v.t);
      break;
    case Method::First:
      c->desired_target = point(v.s[0].target);
      break;
    case Method::Player:
      c->desired_target =
          Vec4{v.p.x, v.p.y + float(v.data.target_param) + player_joint_height(v.player), v.p.z, 1};
      break;
    case Method::Mix: {
      const float b = row.target_mix < 0 ? s0.b[3] : row.target_mix;
      // Two equal targets mean a fixed one: the player's pull is left out too, so it does not
      // drift.
      c->desired_target =
          same(t0, t1) ? t0 : pull_toward(lerp(t0, t1, v.t), v.p, path_middle(s0, s1, v.t), b);
      break;
    }
    default:
      break;
  }
}

void eye_by_method(CameraController* c, const PathView& v, uint8_t mode) {
  const MethodRow& row = kMethods[mode & 7];
  const CameraSection& s0 = v.s[v.i];
  const CameraSection& s1 = v.s[v.i + 1];
  const Vec4 e0 = point(s0.eye), e1 = point(s1.eye);
  switch (row.eye) {
    case Method::Spline:
      c->desired_eye = length3(e0, e1) < 1 ? e0 : spline_eye(v.s, v.n, v.i, v.t);
      break;
    case Method::First:
      c->desired_eye = point(v.s[0].eye);
      break;
    case Method::Mix: {
      const float f = row.eye_mix < 0 ? s0.a[3] : row.eye_mix;
      // Eyes less than 1 unit apart count as a fixed camera, with neither spline nor pull.
      c->desired_eye = length3(e0, e1) < 1 ? e0
                                           : pull_toward(spline_eye(v.s, v.n, v.i, v.t), v.p,
                                                         path_middle(s0, s1, v.t), f);
      break;
    }
    default:
      break;
  }
}

// Takes a 12-bit angle difference the short way round, within -2048 to 2047: from 4000 to 100 it
// is +196, not -3900.
int32_t wrap12(int32_t d) {
  d &= 0xfff;
  return d > 2047 ? d - 4096 : d;
}

void focal_by_method(CameraController* c, const CameraSection* s, int32_t i, float t,
                     uint8_t mode) {
  switch (kMethods[mode & 7].focal) {
    case Method::Lerp:
      c->desired_focal = (1 - t) * s[i].focal + t * s[i + 1].focal;
      break;
    case Method::First:
      c->desired_focal = s[0].focal;
      break;
    default:
      break;
  }
}

void roll_by_method(CameraController* c, const CameraSection* s, int32_t i, float t, uint8_t mode) {
  switch (kMethods[mode & 7].focal) {
    case Method::Lerp: {
      const int32_t r0 = s[i].roll;
      // Starting from r0 and adding the short turn may pass 4095; the mask below brings it back.
      // From 4000 to 100 at t = 0.5 this is 4098, stored as 2.
      const float r = float(r0) + float(wrap12(s[i + 1].roll - r0)) * t;
      c->desired_roll = uint16_t(int32_t(r) & 0xfff);
      break;
    }
    case Method::First:
      c->desired_roll = uint16_t(s[0].roll & 0xfff);
      break;
    default:
      break;
  }
}

const CameraPathData& path_of(const CameraDataEntry* e) {
  return *emu::to_ptr<CameraPathData>(e->data);
}

// The section pair of segment i must exist; a segment outside the path reads nothing.
bool segment_ok(int32_t i, int32_t n) { return i >= 0 && i + 1 < n; }

void path_view(CameraController* c, const CameraSection* s, int32_t n, int32_t i,
               const GameObject* player, const CameraPathData& d) {
  // Outside the path the desired view stays as it was. This check also covers the reads of section
  // i + 1 in the methods called below.
  if (!segment_ok(i, n)) return;
  const float t = section_param(player->position, s[i], s[i + 1]);
  const PathView v{s, n, i, t, player->position, player, d};
  target_by_method(c, v, d.target_mode);
  eye_by_method(c, v, d.eye_mode);
  focal_by_method(c, s, i, t, d.focal_mode);
}

void desired_view(CameraController* c, const CameraDataEntry* e, const GameObject* player) {
  const Vec4& p = player->position;
  const int32_t seg = c->current_segment;
  CamFollow& f = cam_follow();
  switch (e->kind) {
    case kCamKindPath: {
      const CameraPathData& d = path_of(e);
      const CameraSection* s = cam_sections(d.sections);
      if (!segment_ok(seg, d.section_count)) return;
      // Remembered for a later call: if the player then leaves for another path or for no zone at
      // all, cam_select cuts instead of blending.
      c->hold = s[seg].cut_on_leave;
      f.framing = d.flags & kCamPathLockon;
      path_view(c, s, d.section_count, seg, player, d);
      roll_by_method(c, s, seg, section_param(p, s[seg], s[seg + 1]), d.roll_mode);
      break;
    }
    case kCamKindPivot: {
      const CameraPivotData& d = *emu::to_ptr<CameraPivotData>(e->data);
      c->hold = 0;
      Vec4 v;
      // The eye circles the centre at the player's own horizontal distance, offset by the turn: a
      // player at (300, 400) from the centre keeps it 500 away. The desired focal length is left
      // as it was.
      calc_rotate_vec_y(v, Vec4{p.x - d.centre_x, 0, p.z - d.centre_z, 0}, d.turn);
      c->desired_eye = Vec4{d.centre_x + v.x, p.y + d.eye_height, d.centre_z + v.z, 1};
      c->desired_target = Vec4{p.x, p.y + d.target_height, p.z, 1};
      c->desired_roll = 0;
      break;
    }
    case kCamKindGate: {
      const CameraPathData& d = path_of(e);
      const CameraSection* s = cam_sections(d.sections);
      c->hold = d.flags & kCamPathCut;
      f.framing = d.flags & kCamPathLockon;
      // Sections 0 and 1 are the gate, sections 2 and 3 the zone that is filmed, hence a path of
      // two sections starting at s + 2.
      path_view(c, s + 2, 2, 0, player, d);
      c->desired_roll = 0;
      break;
    }
    case kCamKindLift: {
      const CameraLiftData& d = *emu::to_ptr<CameraLiftData>(e->data);
      const CameraSection* s = cam_sections(d.sections);
      c->hold = 0;
      const float span = s[1].a[1] - s[0].a[1];
      // The height alone drives the lift's view: between y = 100 and 500, a player at 200 gives t
      // = 0.25. Equal heights give 0 instead of a division by zero.
      float t = span != 0.0f ? (p.y - s[0].a[1]) / span : 0.0f;
      t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
      c->desired_target = lerp(point(s[0].target), point(s[1].target), t);
      c->desired_eye = lerp(point(s[0].eye), point(s[1].eye), t);
      c->desired_focal = (1 - t) * s[0].focal + t * s[1].focal;
      // The lift also writes the live focal length, so it takes effect without waiting for a
      // blend.
      c->camera->focal_length = c->desired_focal;
      c->desired_roll = 0;
      break;
    }
    case kCamKindGatedPath: {
      const CameraPathData& d = path_of(e);
      const CameraSection* s = cam_sections(d.sections);
      const int32_t n = int32_t(d.section_count) - 2;
      if (!segment_ok(seg, n)) return;
      c->hold = s[seg + 2].cut_on_leave;
      f.framing = d.flags & kCamPathLockon;
      path_view(c, s + 2, n, seg, player, d);
      // The roll reads the sections from the first gate section on, with the path's s and t.
      roll_by_method(c, s, seg, section_param(p, s[seg + 2], s[seg + 3]), d.roll_mode);
      break;
    }
    default:
      break;  // kinds above 5 keep the view they found
  }
}

struct Hit {
  // -1 stands for no entry and can never equal a valid index.
  int32_t entry = -1;
  int32_t segment = 0;
};

// Makes the entry recorded as previous inactive after a leave with leave flags; 0x04 releases.
void apply_leave(CameraController* c, const CameraDataSet* set) {
  if (!c->leave_flags) return;
  if (c->previous_entry >= 0 && uint32_t(c->previous_entry) < set->entry_count)
    cam_set_entry(set, uint32_t(c->previous_entry))->active = 0;
  if (c->leave_flags & kCamPathLeaveRelease) cam_zones_release(c);
  c->leave_flags = 0;
}

void cut(CameraController* c, bool* snap) {
  c->blend = 0;
  state_word_a() |= kCamStateCutA;
  *snap = true;
}

// A change to a new entry: by its kind, the leave flags it brings and whether it cuts.
void change_entry(CameraController* c, const CameraDataSet* set, const Hit& hit, bool* snap) {
  // Saved before desired_view overwrites the desired values, so they still describe the entry
  // being left.
  c->previous_eye = c->desired_eye;
  c->previous_target = c->desired_target;
  c->previous_focal = c->desired_focal;
  c->previous_roll = c->desired_roll;
  c->blend = 100;
  c->current_entry = hit.entry;
  // Must come before the switch: leave_flags still belong to the old entry here, and the cases
  // below replace them with those of the new one.
  apply_leave(c, set);
  const CameraDataEntry* e = cam_set_entry(set, uint32_t(hit.entry));
  const int32_t s = hit.segment;
  bool cuts = false;
  switch (e->kind) {
    case kCamKindPath: {
      const CameraPathData& d = path_of(e);
      c->leave_flags = d.flags & kCamLeaveFlags;
      // hold still has the old entry's value, since desired_view has not yet run for the new one.
      // Either the section entered or the one left can therefore ask for the cut.
      cuts =
          (segment_ok(s, d.section_count) && cam_sections(d.sections)[s].cut_on_enter) || c->hold;
      c->gate_passed = 0;
      break;
    }
    case kCamKindPivot:
      cuts = emu::to_ptr<CameraPivotData>(e->data)->flags & kCamPathCut;
      c->gate_passed = 0;
      break;
    case kCamKindGate: {
      const CameraPathData& d = path_of(e);
      c->leave_flags = d.flags & kCamLeaveFlags;
      cuts = d.flags & kCamPathCut;
      break;
    }
    case kCamKindLift:
      cuts = emu::to_ptr<CameraLiftData>(e->data)->flags & kCamPathCut;
      break;
    case kCamKindGatedPath: {
      const CameraPathData& d = path_of(e);
      c->leave_flags = d.flags & kCamLeaveFlags;
      cuts = (s >= 0 && s < int32_t(d.section_count) && cam_sections(d.sections)[s].cut_on_enter) ||
             c->hold;
      c->gate_passed = 0;
      break;
    }
    default:
      break;
  }
  c->current_segment = s;
  if (cuts) cut(c, snap);
}

}  // namespace

int32_t cam_zone_test(const Vec4& p, int32_t n, const CameraSection* s, float margin) {
  return zone_test(p, n, s, margin);
}

float cam_section_param(const Vec4& p, const CameraSection& s0, const CameraSection& s1) {
  return section_param(p, s0, s1);
}

Vec4 cam_eye_spline(const CameraSection* s, int32_t n, int32_t i, float t) {
  return spline_eye(s, n, i, t);
}

// Needs a current set; it is read without a check. Returns false when no zone holds the player,
// leaving the desired view untouched. Path and pivot hits let the scan go on, so a later entry
// replaces an earlier candidate, while gates, lifts and gated paths end it.
bool cam_select(CameraController* c, const GameObject* player, bool* snap) {
  const CameraDataSet* set = c->current_set.get();
  const Vec4& p = player->position;
  if (!c->started) {
    c->current_entry = c->previous_entry = -1;
    c->gate_passed = c->leave_flags = c->hold = 0;
  }
  Hit candidate;
  int32_t hits = 0;
  bool held = false;
  int32_t held_segment = 0;
  // Carries the latest zone result to entries of kinds above the rail, which have no zone of their
  // own and take it as their segment.
  int32_t last_test = int32_t(set->entry_count);
  for (uint32_t j = 0; j < set->entry_count; ++j) {
    const CameraDataEntry* e = cam_set_entry(set, j);
    if (!e->active) continue;
    int32_t s = -1;
    bool stop = false;
    switch (e->kind) {
      case kCamKindPath: {
        const CameraPathData& d = path_of(e);
        s = last_test = zone_test(p, d.section_count, cam_sections(d.sections), d.margin);
        break;
      }
      case kCamKindPivot: {
        const CameraPivotData& d = *emu::to_ptr<CameraPivotData>(e->data);
        s = last_test = zone_test(p, d.section_count, cam_sections(d.sections), d.margin);
        break;
      }
      case kCamKindGate: {
        const CameraPathData& d = path_of(e);
        const CameraSection* sec = cam_sections(d.sections);
        s = last_test = zone_test(p, 2, sec + 2, d.margin);
        // Until the gate has been passed, the player must stand in both zones at once, so the two
        // have to overlap. Afterwards the filmed zone alone is enough.
        if (s >= 0 && !c->gate_passed) s = last_test = zone_test(p, 2, sec, d.margin);
        if (s >= 0) {
          stop = true;
          c->gate_passed = 1;
        }
        break;
      }
      case kCamKindLift: {
        const CameraLiftData& d = *emu::to_ptr<CameraLiftData>(e->data);
        const CameraSection* sec = cam_sections(d.sections);
        // A smaller radius is raised to 60, so data with 40 still catches a player 50 units from
        // the axis.
        const float radius = std::max(float(d.radius), kLiftMinRadius);
        const float dx = p.x - sec[0].a[0], dz = p.z - sec[0].a[2];
        if (p.y > sec[0].a[1] && p.y < sec[1].a[1] && Vu0SqrtAbs(dx * dx + dz * dz) < radius) {
          s = 0;
          stop = true;
        }
        break;
      }
      case kCamKindGatedPath: {
        const CameraPathData& d = path_of(e);
        const CameraSection* sec = cam_sections(d.sections);
        // Once the gate is passed, the short circuit skips its test and last_test keeps its
        // earlier value.
        const bool gate = c->gate_passed || (last_test = zone_test(p, 2, sec, d.margin)) >= 0;
        if (gate) {
          s = last_test = zone_test(p, int32_t(d.section_count) - 2, sec + 2, d.margin);
          if (s >= 0) {
            stop = true;
            c->gate_passed = 1;
          }
        }
        break;
      }
      case kCamKindRail:
        // s stays -1, so a rail entry is never selected here; cam_rail_setup consumes it instead.
        break;
      default:
        s = last_test;
        break;
    }
    const bool hit = e->kind > kCamKindRail || s >= 0;
    if (hit) {
      ++hits;
      // current_entry changes only after the scan, so this records the entry that a change would
      // leave, the one apply_leave switches off.
      c->previous_entry = c->current_entry;
      candidate = Hit{int32_t(j), s};
      if (int32_t(j) == c->current_entry) {
        held = true;
        held_segment = s;
      }
    }
    if (stop) break;
  }

  if (hits == 0) {
    // Runs before the entry numbers are reset, because it needs previous_entry.
    apply_leave(c, set);
    c->current_entry = c->previous_entry = -1;
    if (c->hold) {
      c->blend = 0;
      *snap = true;
    }
    c->hold = 0;
    c->leave_flags = 0;
    return false;
  }
  // Where zones overlap, the current entry stays as long as it is among the hits: with entry 3
  // current and 5 also hit, the view remains on 3. Without this the last hit would win and the
  // view would switch inside the overlap.
  if (hits >= 2 && c->started && c->current_entry >= 0 && held) {
    c->current_segment = held_segment;
  } else if (candidate.entry == c->current_entry) {
    c->current_segment = candidate.segment;
  } else {
    change_entry(c, set, candidate, snap);
  }
  desired_view(c, cam_set_entry(set, uint32_t(c->current_entry)), player);
  // The first view has nothing to blend from, so it snaps whether or not the entry cuts.
  if (!c->started) {
    c->started = 1;
    *snap = true;
  }
  return true;
}

// Switches off active entries in groups. Each path, gate or gated path decides by its own release
// flag for itself and for the entries of other kinds after it, up to the next of these three. In
// the order path with the flag, pivot, path without it, lift, the first two go and the last two
// stay.
void cam_zones_release(CameraController* c) {
  const CameraDataSet* set = c->current_set.get();
  if (!c->data || !set) return;
  bool carry = true;  // before any switchable entry: active ones go
  for (uint32_t j = 0; j < set->entry_count; ++j) {
    CameraDataEntry* e = cam_set_entry(set, j);
    if (e->kind == kCamKindPath || e->kind == kCamKindGate || e->kind == kCamKindGatedPath)
      carry = path_of(e).flags & kCamPathLeaveRelease;
    if (carry && e->active) e->active = 0;
  }
}
