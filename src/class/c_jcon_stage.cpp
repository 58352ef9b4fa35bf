// Constraint callbacks of the stage objects: banners, ropes, curtains, strands, and the chains
// that hang from another object's model (the user model).
#include <algorithm>
#include <iterator>

#include "class/c_jcon.h"
#include "class/c_jcon_prims.h"
#include "class/c_pchain_vec.h"
#include "class/c_sequence.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_math.h"

using namespace jcon;
using pchain::add;
using pchain::scale;
using pchain::sub;

namespace {

// The curtain's spheres on the user model's body: joint, offset in that joint's frame, radius.
struct BodySphere {
  // Joints are those of the user model; the offset is turned with the joint's axes by axis_point.
  int32_t joint;
  float x, y, z;
  float radius;
};
constexpr BodySphere kCurtainSpheres[] = {
    {0, 0.0f, 0.0f, 0.0f, 16.0f},   {0, 0.0f, 12.0f, 0.0f, 14.0f}, {1, 0.0f, 0.0f, 0.0f, 14.0f},
    {1, 0.0f, 10.0f, 2.0f, 14.0f},  {2, 0.0f, 0.0f, 0.0f, 12.0f},  {3, 0.0f, 0.0f, 0.0f, 10.0f},
    {4, 0.0f, 0.0f, 0.0f, 9.0f},    {5, 0.0f, -8.0f, 0.0f, 8.0f},  {6, 0.0f, -8.0f, 0.0f, 8.0f},
    {7, 0.0f, -14.0f, 0.0f, 9.0f},  {8, 0.0f, -14.0f, 0.0f, 9.0f}, {9, 0.0f, -16.0f, 0.0f, 8.0f},
    {10, 0.0f, -16.0f, 0.0f, 8.0f},
};
static_assert(std::size(kCurtainSpheres) == 13);

// The sphere entries a parameter record of the sequence registry lists.
struct ParamSphere {
  // The layout has to match the record in memory: joint in byte 0, the offset from byte 16, the
  // radius at 28 and the centre at 32.
  uint8_t joint;
  uint8_t pad[15];
  float x, y, z;
  float radius;
  Vec4 centre;  // world centre, written by the callback
};
static_assert(sizeof(ParamSphere) == 48);

constexpr uint32_t kParamSphereBytes = 48;
// More entries than any body has spheres: a record listing more is taken as damaged.
constexpr uint32_t kParamSphereLimit = 256;

// Falls back on the point's own position, so a pull towards a missing joint moves nothing.
Vec4 joint_pos(const Point& c, int32_t joint) {
  Frame f;
  return frame_of(c.model, joint, f) ? f.P : c.p();
}

// Points on the first and last joint held, the tip drawn outward, the points between fluttering.
void banner(const Point& c, const Vec4& along, const Vec4& across, float g, float scale_flutter,
            float last_dz, bool sideways_flutter) {
  const int32_t n = c.joints();
  if (c.i == 0) return hold(c, pchain_joint_of(c.row, 0));
  if (c.i == n - 1) return hold(c, pchain_joint_of(c.row, c.i), Vec4{0.0f, 0.0f, last_dz, 0.0f});
  // Points past the last joint have no joint to hold them; they are pushed the opposite way to the
  // points in between.
  if (c.i >= n) {
    c.v() = add(c.v(), scale(along, 0.5f));
    return;
  }
  // One swing takes 128 counts. With g = 0.8 the push varies between 0.55 and 1.05 before
  // scale_flutter is applied.
  const float s1 = sine(32 * int32_t(counter() & 127));
  c.v() = sub(c.v(), scale(along, (g + 0.25f * s1) * scale_flutter));
  if (sideways_flutter) {
    // Starts a quarter turn ahead, and each further chain of the object adds 640 of 4096, so
    // neighbouring banners sway out of step.
    const float s2 = sine(13 * int32_t(counter()) + 1024 + 640 * chain_phase(c));
    c.v() = sub(c.v(), scale(across, 0.05f * s2));
  }
}

bool area_504_event() {
  return area() == 0x504 && stream_event() && event_a() == 0 && event_b() == 5;
}

}  // namespace

#define JCON_POINT \
  Point c;         \
  if (!make_point(c, model, row, h, i)) return 0
#define JCON_FRAME(f, m, joint) \
  Frame f;                      \
  if (!frame_of(m, joint, f)) return 0

int32_t jcon_11(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  Model* user = user_model();
  if (user == nullptr || i < 1) return 0;
  // Points 1 and 2 are limited against joint 8 of the user model, those further down against joint
  // 7.
  JCON_FRAME(f, user, i <= 2 ? 8 : 7);
  lower(c, f.Y, 6.0f, 0.2f);
  if (i <= 2) {
    const bool event = area() == 0xc02 && stream_event() && event_b() == 1;
    lower(c, f.Z, event ? 6.0f : 8.0f);
  } else {
    // Falls from 4.5 at point 3 to 2 at point 4, and from point 5 on it stays at 0 instead of
    // turning negative.
    lower(c, f.Z, std::max(0.0f, 12.0f - 2.5f * float(i)));
  }
  Vec4 p2;
  if (neighbour_point(c, c.first() == 5 ? 1 : -1, p2)) pair(c, p2, 6.0f + float(i) / 2.0f, 0.5f);
  // straighten needs two points before this one, so point 1 is drawn a tenth of the way to its own
  // joint instead.
  if (i == 1) {
    pull(c, joint_pos(c, pchain_joint_of(row, i)), 0.1f);
  } else {
    straighten(c, 0.25f);
  }
  for (int32_t joint : {19, 20, 25}) {
    Frame s;
    // Runs after the pairing and straightening, so neither can draw the point back into the body
    // within the same call.
    if (frame_of(user, joint, s)) sphere(c, s.P, 12.0f, s.Y);
  }
  return 0;
}

int32_t jcon_15(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  c.rest_copy();
  // Does not return: point 0 is placed on joint 30 and the spheres below may still move it.
  if (i == 0) hold(c, 30);
  const struct {
    int32_t joint;
    float radius;
  } spheres[] = {{11, 20}, {0, 24}, {13, 12}, {10, 32}, {15, 20}, {20, 20}, {12, 12}};
  for (const auto& sp : spheres) {
    Frame f;
    if (frame_of(model, sp.joint, f)) sphere(c, f.P, sp.radius, f.Y);
  }
  return 0;
}

int32_t jcon_16(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  Model* user = user_model();
  if (user == nullptr) return 0;
  c.rest_copy();
  // The limits use this model's joint 0 while the spheres further down sit on the user model, so
  // both models are needed.
  JCON_FRAME(f, model, 0);
  const int32_t first = c.first();
  if (first == 1) {
    lower(c, f.Y, 2.0f);
    land_below(c, f.X);
  } else if (first == 4) {
    lower(c, f.Y, 2.0f);
    land_above(c, f.X);
  } else if (first == 7 || first == 10) {
    lower(c, f.Y, 6.0f);
    // Point 1 may reach s = -5 and point 2 -10, so the strand gets freer towards its end.
    lower(c, f.Z, -5.0f * float(i));
  } else {
    return 0;
  }
  Frame f10, f12, f14, f19;
  if (!frame_of(user, 10, f10) || !frame_of(user, 12, f12) || !frame_of(user, 14, f14) ||
      !frame_of(user, 19, f19))
    return 0;
  const struct {
    Vec4 centre;
    float radius;
    Vec4 away;
    bool sides_only;
  } spheres[] = {
      {add(f12.P, scale(f12.Y, 4.0f)), 12.0f, f12.Y, false},
      {add(add(f10.P, scale(f10.Y, 8.0f)), scale(f10.Z, -8.0f)), 20.0f, f10.Y, true},
      {add(f14.P, scale(f10.Y, -4.0f)), 12.0f, f14.Y, false},
      {add(f19.P, scale(f10.Y, -4.0f)), 12.0f, f19.Y, false},
  };
  for (const auto& sp : spheres) {
    // The large sphere at joint 10 applies only to the chains from 1 and 4.
    if (sp.sides_only && first != 1 && first != 4) continue;
    // Each sphere that pushes the point also takes 5 percent off its velocity, so touching two of
    // them leaves about 0.90 of it.
    if (sphere(c, sp.centre, sp.radius, sp.away) != Vec4{}) c.v() = scale(c.v(), 0.95f);
  }
  return 0;
}

int32_t jcon_17(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  // Clearing the vertical velocity on every call keeps fall speed from building up in this chain.
  c.v().y = 0.0f;
  c.rest[i] = 18.0f;
  // Has to follow the line above: when the last point is handled, its new 18 is what gets copied
  // into the extra slot.
  c.rest_copy();
  if (i == 0 || i == 10) {
    hold(c, pchain_joint_of(row, i));
  } else if (i == 11) {
    c.v().x -= 0.4f;
  } else {
    // The sine is raised by 1 so the push never changes direction: it runs from 0 to 0.02 along x.
    c.v().x += 0.01f * (1.0f + sine(32 * int32_t(counter())));
  }
  return 0;
}

int32_t jcon_18(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, model, 0);
  // Takes away a fifth of the sideways part per call, so 10 becomes 8 and then 6.4.
  remove(c, f.X, 0.2f);
  return 0;
}

int32_t jcon_19(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  if (i == 5) {
    // Point 5 simply continues the line from point 3 through point 4 and shares point 4's
    // velocity: with those at y 40 and 30 it lands at 20. None of the limits below apply to it.
    c.p() = add(c.pos[4], sub(c.pos[4], c.pos[3]));
    c.p().w = c.pos[4].w;
    c.v() = c.vel[4];
    return 0;
  }
  JCON_FRAME(f, model, pchain_joint_of(row, i));
  c.v().y -= 1.6f;
  const bool first_chain = c.first() == 1;
  if (i == 0 || i == 3 || i == 4) {
    Vec4 p2;
    // With D = 0 the point goes to the middle between the two chains, which closes them together
    // at these heights.
    if (neighbour_point(c, first_chain ? 1 : -1, p2)) pair(c, p2, 0.0f);
  }
  if (i >= 1 && i <= 3) {
    Vec4 e = sub(c.p(), f.P);
    const float side = pchain::dot3(e, f.Z);
    // Each chain keeps to its own side of its joint along Z: the one from 1 at zero or above, the
    // other at zero or below. A point on the wrong side is put back on the dividing plane.
    if (first_chain ? side < 0.0f : side > 0.0f) c.p() = sub(c.p(), scale(f.Z, side));
  }
  const bool end = i == 0 || i == 4;
  if (end) {
    c.p().x = f.P.x;
    c.p().z = f.P.z;
  }
  // The end points may rise up to 16 above their joint but not sink below it; the points between
  // may also sink by 4.
  c.p().y = std::clamp(c.p().y, f.P.y - (end ? 0.0f : 4.0f), f.P.y + 16.0f);
  pull(c, f.P, 0.001f);
  return 0;
}

int32_t jcon_20(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(root, model, 0);
  c.rest_copy();
  // Comes before banner, which places the points on the first and last joint afresh, so only the
  // others keep the shift.
  if (area_504_event()) c.p().z -= 8.0f;
  const bool five = c.joints() == 5;
  banner(c, root.Z, root.X, five ? 0.9f : 0.8f, 1.0f, five ? -150.0f : 0.0f, true);
  return 0;
}

int32_t jcon_21(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(root, model, 0);
  c.rest_copy();
  if (area_504_event()) c.p().z -= 8.0f;
  const int32_t first = c.first();
  // In rows of type 7 the two end points are left out of the nudge at the bottom and stay where
  // banner held them.
  const bool held = row->type == 7 && (i == 0 || i == c.joints() - 1);
  switch (first) {
    case 2:
    case 7:
    case 12:
      banner(c, root.Z, root.X, 0.8f, 1.0f, 0.0f, false);
      break;
    case 21:
    case 26:
    case 18:
      // These banners stream along the root's X instead of its Z, some with a weaker flutter. The
      // across axis has no effect here because the last argument is false.
      banner(c, root.X, root.Z, 0.8f, first == 21 ? 0.7f : first == 26 ? 0.4f : 1.0f, 0.0f, false);
      break;
    default:
      break;
  }
  if (i >= 1 && !held && (first == 18 || first == 21 || first == 26 || first == 32))
    cone_step(c, root.Z, 0.01f, 0.0025f);
  return 0;
}

int32_t jcon_22(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  Model* user = user_model();
  if (user == nullptr || i < 1) return 0;
  JCON_FRAME(root, model, 0);
  JCON_FRAME(top, model, c.first());
  c.v() = scale(c.v(), 0.9f);
  // Limits are measured from the top joint, not from the predecessor, and loosen down the curtain:
  // 4 for point 1, -4.5 for points 2 and 3, -22.5 for point 4, and -256 below that.
  const float L = i == 1 ? 4.0f : i <= 3 ? -4.5f : i == 4 ? -22.5f : -256.0f;
  const float reach = pchain::dot3(sub(top.P, c.p()), root.Z);
  if (reach < L) c.p() = add(c.p(), scale(root.Z, reach - L));
  int32_t passes = 1;
  if (stream_event()) {
    if (event_b() == 5) {
      // One pass closes only part of the gap to a neighbour, so repeating the pairing brings the
      // spacing nearer its aim within a single call.
      passes = 5;
    } else {
      // Taking 1.5 off the sine keeps w between -2.5 and -0.5, so this push stays along -Z, from
      // 0.1 to 0.5 in size.
      const float w = sine(16 * (int32_t(counter()) + 32 * i)) - 1.5f;
      c.v() = add(c.v(), scale(root.Z, 0.2f * w));
    }
  }
  c.v() = add(c.v(), scale(root.Y, -0.5f));
  // Rows in the order 9, 17, 1, 25: each curtain is paired with its neighbours by row distance.
  const float D = float(i) + 10.0f;
  const int32_t first = c.first();
  for (int32_t pass = 0; pass < passes; ++pass) {
    Vec4 p2;
    if (first == 9 || first == 17) {
      if (neighbour_point(c, first == 9 ? 1 : -1, p2)) pair(c, p2, D);
    } else if (first == 1) {
      // Two rows back from 1 is 9, its direct neighbour; one row back is 17, a place further away,
      // hence twice the distance and half the correction. The chain from 25 does the same with 17
      // and 9.
      if (neighbour_point(c, -2, p2)) pair(c, p2, D);
      if (neighbour_point(c, -1, p2)) pair(c, p2, 2.0f * D, 0.5f);
    } else if (first == 25) {
      if (neighbour_point(c, -2, p2)) pair(c, p2, D);
      if (neighbour_point(c, -3, p2)) pair(c, p2, 2.0f * D, 0.5f);
    }
  }
  for (const BodySphere& b : kCurtainSpheres) {
    Frame f;
    if (frame_of(user, b.joint, f)) sphere(c, axis_point(f, b.x, b.y, b.z), b.radius, f.Y);
  }
  // Applied last, so neither the pairing nor a sphere can leave a point below this height.
  if (c.p().y < 1500.0f) c.p().y = 1500.0f;
  return 0;
}

int32_t jcon_23(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, model, 0);
  switch (c.first()) {
    case 1:
    case 7:
      lower(c, f.Y, 12.0f);
      if (c.first() == 1) {
        lower(c, f.X, 4.0f);
      } else {
        upper(c, f.X, -4.0f);
      }
      lower(c, f.Z, 16.0f);
      break;
    case 4:
      within(c, f.Y, -12.0f, i == 1 ? 0.0f : 4.0f);
      lower(c, f.Z, 4.0f);
      cone_step(c, f.X, 0.1f, 0.1f);
      // Moving the point along -Z makes s on Z grow, so the push leads away from the lower limit
      // of 4.
      c.v() = add(c.v(), scale(f.Z, -0.1f));
      break;
    default:
      break;
  }
  return 0;
}

int32_t jcon_25(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  Model* user = user_model();
  if (user == nullptr) return 0;
  if (i == 0) return hold(c, pchain_joint_of(row, 0)), 0;
  JCON_FRAME(root, model, 0);
  const float D = float(i) + 5.0f;
  Vec4 p2;
  if (c.first() == 5) {
    // Looks one and two rows ahead, while the chains from 1 and 9 look one and two rows back. The
    // three rows therefore have to stay in the order 5, 1, 9.
    if (neighbour_point(c, 1, p2)) pair(c, p2, D);
    if (neighbour_point(c, 2, p2)) pair(c, p2, D);
  } else if (c.first() == 1 || c.first() == 9) {
    if (neighbour_point(c, c.first() == 1 ? -1 : -2, p2)) pair(c, p2, D);
  }
  c.v() = add(c.v(), scale(root.Y, -0.25f));
  uint32_t record = seqreg_find_param(0, 0);
  // The second record is only looked up when the first does not exist; with neither, the chain
  // goes without spheres.
  if (record == 0) record = seqreg_find_param(3, 0x1c);
  if (record == 0) return 0;
  const uint32_t* words = emu::to_ptr<uint32_t>(record);
  const uint32_t begin = words[1], end = words[2];
  // The order is tested before the subtraction, since an end before begin would wrap to a huge
  // unsigned length. At most 256 entries of 48 bytes, 12288 in all, are accepted.
  if (begin == 0 || end < begin || end - begin > kParamSphereLimit * kParamSphereBytes) return 0;
  // The range is given as offsets from the record, as the cloth reads its spheres.
  for (uint32_t at = begin; at + kParamSphereBytes <= end; at += kParamSphereBytes) {
    // Each entry is checked before it is turned into a pointer, because the callback writes the
    // centre back into it.
    if (!emu::mem_range_ok(record + at, kParamSphereBytes)) break;
    auto* e = emu::to_ptr<ParamSphere>(record + at);
    const Mat4* skin = skinning_of_joint(user, e->joint);
    if (skin == nullptr) continue;
    // The skinning matrix includes the inverse bind, so the stored offset is taken in the bind
    // pose and not in the joint's own frame.
    Vu0ApplyMatrix(e->centre, *skin, Vec4{e->x, e->y, e->z, 1.0f});
    const Vec4 push = sphere(c, e->centre, 1.2f * e->radius, skin->row[1]);
    // The whole push also goes into the velocity, so a point hit by a sphere keeps moving away
    // from it.
    c.v() = add(c.v(), push);
  }
  return 0;
}

int32_t jcon_29(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  Model* user = user_model();
  if (user == nullptr) return 0;
  c.rest_copy();
  if (i == 0) return hold(c, pchain_joint_of(row, 0)), 0;
  JCON_FRAME(u0, user, 0);
  JCON_FRAME(u1, user, 1);
  JCON_FRAME(u5, user, 5);
  c.v() = add(c.v(), scale(u0.Y, -0.4f));
  const Vec4 centres[] = {
      axis_point(u0, 0, -8, 0),  axis_point(u0, 0, -16, 0), axis_point(u0, 0, -24, 0),
      axis_point(u0, 0, -32, 0), axis_point(u0, -2, -4, 4), axis_point(u0, 2, -4, 4),
      axis_point(u1, 0, -24, 0), axis_point(u1, 0, -14, 4), axis_point(u1, 0, -32, 4),
      axis_point(u5, 0, -24, 0), axis_point(u5, 0, -14, 4), axis_point(u5, 0, -32, 4),
  };
  // The spheres overlap and act in order, so a later one has the last word on a point inside
  // several.
  for (const Vec4& centre : centres) sphere(c, centre, 14.0f, u0.Y);
  const int32_t first = c.first();
  // These chains are kept out of the spheres but are not spaced from their neighbours.
  if (first == 4 || first == 7 || first == 10 || first == 19) return 0;
  const float D = float(i) + 6.0f;
  Vec4 p2;
  // Both sides are tried; at the first or last row of the object the missing neighbour is simply
  // skipped.
  if (neighbour_point(c, -1, p2)) pair(c, p2, D);
  if (neighbour_point(c, 1, p2)) pair(c, p2, D);
  return 0;
}

int32_t jcon_30(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(root, model, 0);
  c.rest_copy();
  const int32_t t = int32_t(counter());
  const int32_t phase = chain_phase(c);
  // For point 0 the push runs from 0 to 2 along x; each point further down has its range lowered
  // by 0.1, so point 5 runs from -0.5 to 1.5.
  c.v().x += sine(32 * (t + 4 * i + 8 * phase)) + 1.0f - 0.1f * float(i);
  // Both sways grow with i and are zero at point 0. This one takes 256 counts for a turn, the one
  // on Y 128, and only this one shifts with the chain's place.
  c.v() = add(c.v(), scale(root.Z, 0.2f * float(i) * sine(16 * (t + 16 * (phase + i)) + 1024)));
  c.v() = add(c.v(), scale(root.Y, 0.2f * float(i) * sine(32 * (t + 4 * i) + 1024)));
  return 0;
}
