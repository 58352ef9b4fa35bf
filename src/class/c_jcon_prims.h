#pragma once
// The constraint primitives the joint-constraint callbacks are built from, and the view of the
// point being constrained. Limits act on the segment d = q - p from the point to its
// predecessor, measured along an axis of a frame joint; every push is skipped where a length is
// too short to give a direction, so no callback produces NaN.
#include <cstdint>

#include "class/c_jcr.h"
#include "class/c_model.h"
#include "class/c_pchain.h"
#include "sdk/vu0_types.h"

namespace jcon {

// Rows 0-3 of a joint's world matrix.
struct Frame {
  Vec4 X, Y, Z, P;
};

struct Point {
  Model* model;
  const JointConstraintRecord* row;
  PointChainHeader* h;
  int32_t i;
  Vec4* pos;
  Vec4* vel;
  float* rest;
  int32_t count;

  Vec4& p() const { return pos[i]; }
  Vec4& v() const { return vel[i]; }
  // The row's first joint (the list's first entry for a list row).
  int32_t first() const { return pchain_joint_of(row, 0); }
  int32_t joints() const { return pchain_joint_count(row); }
  // The segment to the predecessor as it is now; zero for point 0.
  Vec4 d() const;
  // The rest length past the last point set equal to the last one.
  void rest_copy() const;
};

// False (and nothing to constrain) for a point outside its chain or a chain without positions.
bool make_point(Point& out, Model* model, const JointConstraintRecord* row, PointChainHeader* h,
                int32_t i);

// The joint's frame in the model; false when the model lacks the joint.
bool frame_of(const Model* model, int32_t joint, Frame& out);
// The skinning matrix of the model's joint, or null.
const Mat4* skinning_of_joint(const Model* model, int32_t joint);
// The user model the chain's owner named, or null.
Model* user_model();

// Game state the callbacks read.
uint16_t area();
bool stream_event();  // an event timed by a sound stream runs
uint8_t event_a();
uint8_t event_b();
uint16_t event_frame();
uint32_t counter();
bool settling();

float s(const Point& c, const Vec4& axis);
// s >= L (lower) or s <= L (upper), moving frac of the way; vfrac of the correction goes to v.
void lower(const Point& c, const Vec4& axis, float L, float frac = 1.0f, float vfrac = 0.0f);
void upper(const Point& c, const Vec4& axis, float L, float frac = 1.0f, float vfrac = 0.0f);
void within(const Point& c, const Vec4& axis, float lo, float hi, float vfrac = 0.0f);
// When s > 0 (land_above) or s < 0 (land_below): p += (s + 0.1) A, so s ends at -0.1.
void land_above(const Point& c, const Vec4& axis);
void land_below(const Point& c, const Vec4& axis);
// p += frac s A.
void remove(const Point& c, const Vec4& axis, float frac = 1.0f);
// w = dn . A; when |w| > L: p += k (w - L sign w) |d| A.
void cone(const Point& c, const Vec4& axis, float L, float k = 1.0f);
// When |dn . A| > L: p += step sign(dn . A) A.
void cone_step(const Point& c, const Vec4& axis, float L, float step);
// p += k (target - p).
void pull(const Point& c, const Vec4& target, float k);
// c = k ((q - q') + q - p); p += c, v += vfrac c. Nothing below point 2.
void straighten(const Point& c, float k, float vfrac = 0.0f);
// Pushes p out of the sphere onto its surface; a point on the centre goes out along away.
// Returns the push (zero when outside).
Vec4 sphere(const Point& c, const Vec4& centre, float radius, const Vec4& away);
// p += frac (|m| - D) m / |m|, m = (p + p2) / 2 - p.
void pair(const Point& c, const Vec4& p2, float D, float frac = 1.0f);
// The chain k rows away in the same object (same class, kind and variant), or null.
PointChainHeader* neighbour(const Point& c, int32_t k);
// Point i of the chain k rows away, when it has one.
bool neighbour_point(const Point& c, int32_t k, Vec4& out);
// Holds the point on joint J's position with v = 0.
void hold(const Point& c, int32_t joint, const Vec4& offset = Vec4{});
// The sine table at angle (4096 a turn, taken modulo 4096).
float sine(int32_t angle);
// The chain's place among its object's chains (0 for the first): the per-chain phase of the
// flutter terms, so that the chains of one object do not move in step.
int32_t chain_phase(const Point& c);

inline Vec4 axis_point(const Frame& f, float x, float y, float z) {
  return Vec4{f.P.x + x * f.X.x + y * f.Y.x + z * f.Z.x, f.P.y + x * f.X.y + y * f.Y.y + z * f.Z.y,
              f.P.z + x * f.X.z + y * f.Y.z + z * f.Z.z, 1.0f};
}

}  // namespace jcon
