// Constraint callbacks of the player-side characters, the room characters and the enemies.
#include "class/c_jcon.h"
#include "class/c_jcon_prims.h"
#include "class/c_pchain_vec.h"

using namespace jcon;
using pchain::add;
using pchain::scale;

namespace {

constexpr float kPairSpringCap = 8.0f;

// The settling-run offsets in area 0x80c, by event frame.
struct FrameOffset {
  // Matched exactly against the event clock, so an offset applies on its own frame and not on
  // those after it.
  uint16_t frame;
  float dz;
};
constexpr FrameOffset kArea80cOffsets[] = {
    {0xde, 1.1846f},  {0x143, 1.8471f}, {0x182, 0.7412f}, {0x1e7, 0.5321f}, {0x484, 0.8771f},
    {0x53b, 0.8771f}, {0x659, 0.8771f}, {0x69e, 0.9355f}, {0xadb, 0.7133f}, {0xc66, 0.9553f},
};

// Acts only during the settling run, and callers use it before their limits so that these work on
// the shifted point.
void area_80c_settle(const Point& c) {
  if (!settling() || event_a() != 0 || area() != 0x80c || event_b() != 0) return;
  for (const FrameOffset& o : kArea80cOffsets)
    if (o.frame == event_frame()) c.p().z -= o.dz;
}

// s_X held at x: fully from below, 0.6 of the way from above.
void hold_x(const Point& c, const Frame& f, float x) {
  lower(c, f.X, x);
  // With x = 3.5, a segment at s = 8.5 is moved 0.6 of the 5 units and ends at 5.5, while one at s
  // = 1 was already brought fully to 3.5 above.
  upper(c, f.X, x, 0.6f);
}

// Box limits on the segment, each correction fed to v too, then a spring on X and a drift on Z.
void box(const Point& c, const Frame& f, float y, float z, float x, float drift) {
  within(c, f.Y, -y, y, 1.0f);
  // s is measured from the point to its predecessor, so a negative z such as -12.5 keeps the point
  // at least 12.5 ahead of its predecessor along Z. The positive drift pushes it further that way.
  upper(c, f.Z, z, 1.0f, 1.0f);
  within(c, f.X, -x, x, 1.0f);
  // The spring reads s after the X limits, so it stays small: with x = 6 it adds at most 0.012.
  // Its sign draws the point back towards its predecessor's X.
  c.v() = add(c.v(), scale(f.X, 0.002f * s(c, f.X)));
  c.v() = add(c.v(), scale(f.Z, drift));
}

}  // namespace

// Declares c and leaves the callback with 0 when there is no point to constrain. It relies on the
// parameter names model, row, h and i.
#define JCON_POINT \
  Point c;         \
  if (!make_point(c, model, row, h, i)) return 0
// Expands to a declaration and a test, so under an if it needs braces. A missing joint ends the
// callback, but corrections made before it stay.
#define JCON_FRAME(f, joint) \
  Frame f;                   \
  if (!frame_of(model, joint, f)) return 0

int32_t jcon_01(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 12);
  switch (c.first()) {
    // Chains 37 and 36 are kept on opposite sides of X: the first may not have s above 0 and lands
    // at -0.1, the second may not go below 0.
    case 37:
      lower(c, f.Y, 12.0f);
      land_above(c, f.X);
      break;
    case 36:
      lower(c, f.Y, 12.0f);
      lower(c, f.X, 0.0f);
      break;
    case 33:
      lower(c, f.Y, 6.0f);
      lower(c, f.Z, 2.0f);
      cone(c, f.X, 0.4f);
      break;
    default:
      break;
  }
  return 0;
}

int32_t jcon_02(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  const int32_t first = c.first();
  // A chain with another first joint gets -1, for which frame_of fails, so it is left
  // unconstrained.
  const int32_t joint = first == 25   ? 1
                        : first == 28 ? 5
                        : first == 38 ? 14
                        : first == 41 ? 19
                                      : -1;
  JCON_FRAME(f, joint);
  if (first == 25 || first == 28) {
    lower(c, f.Y, 4.0f);
    hold_x(c, f, first == 25 ? 3.5f : -3.5f);
    const Vec4 d = c.d();
    const float len = calc_vec_length(d);
    // Each call takes off half the Z part plus the Z share of the unit direction. For a Z part of
    // 8 in a segment of length 10 that is 4 + 0.8, leaving 3.2. A segment too short to have a
    // direction counts as share 0.
    const float dn_z = len < pchain::kMinLength ? 0.0f : pchain::dot3(d, f.Z) / len;
    c.p() = add(c.p(), scale(f.Z, dn_z + 0.5f * s(c, f.Z)));
    return 0;
  }
  c.v().y -= 0.8f;
  const float sy = s(c, f.Y);
  // Together the branches keep s on Y between -6 and 0: at -10 the point moves by -4 along Y and s
  // ends at -6. Only the upper side feeds an eighth of its correction into the velocity.
  if (sy > 0.0f) {
    c.p() = add(c.p(), scale(f.Y, sy));
    c.v() = add(c.v(), scale(f.Y, sy * 0.125f));
  } else if (sy < -6.0f) {
    c.p() = add(c.p(), scale(f.Y, sy + 6.0f));
  }
  if (first == 38) {
    lower(c, f.X, 4.0f);
  } else {
    upper(c, f.X, -4.0f);
  }
  cone(c, f.Z, 0.15f);
  // The push goes away from the X limit just applied: moving chain 38 along -X makes its s grow
  // beyond 4, and chain 41 is the mirror image.
  c.v() = add(c.v(), scale(f.X, first == 38 ? -0.1f : 0.1f));
  return 0;
}

int32_t jcon_03(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  const int32_t first = c.first();
  const int32_t joint = first == 25 ? 5 : first == 28 ? 10 : first == 29 ? 28 : -1;
  JCON_FRAME(f, joint);
  if (first == 25) {
    upper(c, f.Z, 2.0f);
    return 0;
  }
  if (first == 28) {
    lower(c, f.Y, 24.0f);
    upper(c, f.Z, 14.0f);
  } else {
    // Point 3 of the chain from 29 skips the shared Z and cone limits below as well.
    if (i == 3) return 0;
    lower(c, f.Y, 8.0f);
  }
  lower(c, f.Z, 0.0f);
  cone(c, f.X, 0.2f);
  return 0;
}

int32_t jcon_04(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 10);
  lower(c, f.Y, 4.0f);
  remove(c, f.Z);
  // During a stream event this replaces what the limits above did: point 1 goes 16 units from
  // point 0 against Y, wherever it was.
  if (stream_event() && i == 1) c.p() = add(c.pos[0], scale(f.Y, -16.0f));
  return 0;
}

int32_t jcon_05(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 10);
  lower(c, f.Y, 6.0f);
  // The first point after the root has to stand off further than the rest, 9 against 2.
  lower(c, f.Z, i == 1 ? 9.0f : 2.0f);
  return 0;
}

int32_t jcon_06(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 12);
  // The shift is repeated on every call up to frame 0x95, unlike the single-frame offsets of
  // area_80c_settle.
  if (settling() && event_a() == 0 && area() == 0x203 && event_b() == 1 && event_frame() <= 0x95)
    c.p().z -= 1.6504f;
  area_80c_settle(c);
  // A floor in world height, applied before the per-chain limits, which may still move the point
  // off it.
  if (area() == 0x80b && c.p().y < 120.0f) c.p().y = 120.0f;
  switch (c.first()) {
    case 24:
      lower(c, f.Y, 8.0f);
      lower(c, f.Z, 0.0f);
      cone(c, f.X, 0.4f);
      // An extra nudge for this area only: a fixed 0.1 per call along Z while the segment leans
      // more than 0.1 of its length that way.
      if (area() == 0x203) cone_step(c, f.Z, 0.1f, 0.1f);
      break;
    case 25:
      lower(c, f.Y, 2.0f);
      // This chain stays at s of 0.1 or more and the one from 28 at -0.1 or less, so the two keep
      // to opposite sides of X.
      lower(c, f.X, 0.1f);
      break;
    case 28:
      lower(c, f.Y, 2.0f);
      upper(c, f.X, -0.1f);
      break;
    default:
      break;
  }
  return 0;
}

int32_t jcon_07(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 10);
  // In box's argument order: Y within 6.5 either way, Z at most -12.5, X within 6 either way, then
  // the drift.
  box(c, f, 6.5f, -12.5f, 6.0f, 0.2f);
  return 0;
}

int32_t jcon_08(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  const int32_t first = c.first();
  int32_t joint = -1;
  switch (first) {
    case 25:
      joint = 10;
      break;
    case 26:
    case 28:
    case 34:
      joint = 1;
      break;
    case 31:
      joint = 5;
      break;
    case 36:
    case 39:
      joint = 0;
      break;
    default:
      return 0;  // the chains from 24, 42, 45 and 46 hang free
  }
  JCON_FRAME(f, joint);
  switch (first) {
    case 25:
      lower(c, f.Y, 16.0f);
      within(c, f.Z, 1.0f, 3.0f);
      break;
    case 26:
      lower(c, f.X, 8.0f);
      break;
    case 28:
    case 31: {
      upper(c, f.Z, -2.0f);
      Vec4 partner;
      // The chain from 28 looks one row ahead and the one from 31 one row back, so their rows have
      // to stay next to each other. Each callback moves only its own point.
      if (neighbour_point(c, first == 28 ? 1 : -1, partner)) pair(c, partner, 10.0f);
      break;
    }
    case 34:
      upper(c, f.X, -12.0f);
      break;
    default:
      lower(c, f.Z, i == 1 ? 4.0f : 2.0f);
      break;
  }
  return 0;
}

int32_t jcon_09(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 8);
  if (i < 1) return 0;
  const Vec4& q = c.pos[i - 1];
  // Point 1 aims one rest length from its predecessor against X; later points aim at the straight
  // continuation of the two before them. With those at 0 and 10 the aim is 20, so a point at 15
  // moves 0.5 and gains 0.25 of velocity.
  Vec4 t = i == 1 ? pchain::sub(pchain::sub(q, scale(f.X, c.rest[i])), c.p())
                  : pchain::sub(add(pchain::sub(q, c.pos[i - 2]), q), c.p());
  t.w = 0.0f;
  const Vec4 k = scale(t, 0.1f);
  c.p() = add(c.p(), k);
  c.v() = add(c.v(), scale(k, 0.5f));
  if (c.p().y < 9.0f) c.p().y = 9.0f;
  return 0;
}

int32_t jcon_10(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 7);
  const int32_t first = c.first();
  if (first == 34 || first == 38) {
    lower(c, f.Y, 6.0f, 0.2f);
    // The limit loosens down the chain: 1 for point 1, 0 for point 2, -1 for point 3.
    lower(c, f.Z, 2.0f - float(i));
    cone(c, f.X, 0.4f, 0.25f);
    cone(c, f.Z, 0.4f, 0.25f);
    if (i >= 2) straighten(c, 0.02f, 0.5f);
    Vec4 p2;
    if (neighbour_point(c, first == 34 ? 1 : -1, p2)) {
      Vec4 e = pchain::sub(c.p(), p2);
      e.w = 0.0f;
      Vec4 m = pchain::sub(scale(add(c.p(), p2), 0.5f), c.p());
      m.w = 0.0f;
      // The spring grows with the square of the distance: for points flung far apart it would
      // overshoot further each frame, so its pull is capped at what a near pair ever gets.
      Vec4 pull = scale(m, 0.01f * (calc_vec_length(e) - (2.0f * float(i) + 16.0f)));
      const float strength = calc_vec_length(pull);
      // For i = 2 the spring rests at 20 apart. At 30 apart the pull is 15 * 0.1 = 1.5; at 60 it
      // would be 30 * 0.4 = 12 and is cut to 8. Nearer than 20 it pushes the points apart.
      if (strength > kPairSpringCap) pull = scale(pull, kPairSpringCap / strength);
      c.v() = add(c.v(), pull);
    }
  } else if (first == 42) {
    lower(c, f.Y, 6.0f);
    upper(c, f.Z, -1.0f);
  } else if (first == 44) {
    lower(c, f.Y, 6.0f);
    lower(c, f.Z, 1.0f);
  }
  return 0;
}

int32_t jcon_13(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  c.rest_copy();
  const int32_t first = c.first();
  if (first == 25 || first == 29) {
    JCON_FRAME(f, 1);
    lower(c, f.Y, 6.0f);
    upper(c, f.Z, i == 1 ? -6.0f : -3.1f);
    return 0;
  }
  JCON_FRAME(f, 12);
  if (first == 33) {
    lower(c, f.Y, 2.0f);
    land_below(c, f.X);
  } else if (first == 36) {
    lower(c, f.Y, 2.0f);
    land_above(c, f.X);
  } else if (first == 39) {
    lower(c, f.Y, 6.0f);
    // Point 1 may reach s = -5, point 2 -10 and so on, so the strand gets freer towards its end.
    lower(c, f.Z, -5.0f * float(i));
  } else {
    return 0;
  }
  Frame f10, f14, f19;
  // If one of these joints is missing the spheres are skipped, but the limits above have already
  // been applied.
  if (!frame_of(model, 10, f10) || !frame_of(model, 14, f14) || !frame_of(model, 19, f19)) return 0;
  const struct {
    Vec4 centre;
    float radius;
    Vec4 away;
  } spheres[] = {
      {add(f.P, scale(f.Y, 4.0f)), 12.0f, f.Y},
      {add(add(f10.P, scale(f10.Y, 16.0f)), scale(f10.Z, -8.0f)), 20.0f, f10.Y},
      {add(f14.P, scale(f10.Y, -4.0f)), 12.0f, f14.Y},
      {add(f19.P, scale(f10.Y, -4.0f)), 12.0f, f19.Y},
  };
  // The spheres act in turn, each on the point as the last one left it, and every contact slows
  // the velocity a little more.
  for (const auto& sp : spheres)
    if (sphere(c, sp.centre, sp.radius, sp.away) != Vec4{}) c.v() = scale(c.v(), 0.998f);
  return 0;
}

int32_t jcon_14(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 10);
  lower(c, f.Y, 6.0f);
  lower(c, f.Z, i == 1 ? 6.0f : 3.0f);
  return 0;
}

int32_t jcon_24(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  const int32_t first = c.first();
  if (first == 26) {
    JCON_FRAME(f, 0);
    lower(c, f.Y, 2.0f);
    remove(c, f.X, 0.5f);
    lower(c, f.Z, 1.0f);
    return 0;
  }
  JCON_FRAME(f, 10);
  if (first == 23) {
    lower(c, f.Y, -2.0f);
    lower(c, f.Z, 1.0f);
  } else if (first == 27 || first == 31) {
    // The bound rises down the chain: -3.3 for point 1, -1.8 for point 2, 1.2 for point 4.
    upper(c, f.Z, 1.5f * float(i) - 4.8f);
    c.v() = add(c.v(), scale(f.Y, -0.1f));
  }
  return 0;
}

int32_t jcon_26(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 11);
  // At 32 angle units per count a turn of 4096 takes 128 counts. Each point runs 16 counts, an
  // eighth of a turn, ahead of the one before it, which makes the motion travel along the chain.
  c.v().y += 0.02f * sine(32 * (int32_t(counter()) + 16 * i));
  c.v() = add(c.v(), scale(f.Z, -0.1f));
  return 0;
}

int32_t jcon_27(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 12);
  area_80c_settle(c);
  switch (c.first()) {
    case 21:
      lower(c, f.Z, 0.0f);
      break;
    case 26:
      lower(c, f.Y, 12.0f);
      lower(c, f.X, 0.0f);
      break;
    case 27:
      lower(c, f.Y, 12.0f);
      land_above(c, f.X);
      break;
    default:
      break;
  }
  return 0;
}

int32_t jcon_28(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  const int32_t first = c.first();
  int32_t joint = -1;
  switch (first) {
    case 1:
      joint = 0;
      break;
    case 10:
    case 12:
      joint = 4;
      break;
    case 14:
    case 16:
    case 20:
      joint = 5;
      break;
    case 18:
      joint = 6;
      break;
    case 28:
    case 32:
      joint = 7;
      break;
    default:
      return 0;  // the chains from 22, 23, 24 and 26 hang free
  }
  // Chains that hang free have already returned, so from here the joint is one of those chosen
  // above.
  JCON_FRAME(f, joint);
  switch (first) {
    case 1:
      c.v().y -= 0.3f;
      lower(c, f.Y, 12.0f);
      break;
    case 10:
      lower(c, f.X, 6.0f);
      break;
    case 12:
      upper(c, f.X, -6.0f);
      break;
    case 14:
      upper(c, f.Z, -8.0f);
      break;
    case 16:
    case 18:
      lower(c, f.Z, 4.0f);
      break;
    case 20:
      upper(c, f.Z, -4.0f);
      break;
    default:
      // For the chains from 28 and 32 only the first point after the root is limited; the others
      // follow through the chain alone.
      if (i == 1) upper(c, f.Z, -1.0f);
      break;
  }
  return 0;
}

int32_t jcon_12(Model* model, const JointConstraintRecord* row, PointChainHeader* h, int32_t i) {
  JCON_POINT;
  JCON_FRAME(f, 8);
  // The rest length is rewritten on every call, so whatever value the chain held before does not
  // matter here.
  c.rest[i] = 32.0f;
  box(c, f, 9.5f, -12.5f, 12.0f, 0.4f);
  return 0;
}
