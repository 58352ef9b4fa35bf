// Kinds 0xb8 and 0xba: em06's flail. The handle hangs on the owner's bone 17; three links and the
// head are a small chain of points with gravity, floor contact and length constraints. The chain
// is held straight in the owner's motion 86, hangs straight down while scenes hold it, and is
// simulated otherwise.
#include "base/calc.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpb_parts.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

// The chain state lives in the part's extra work, so its size must match the block reserved for
// it.
static_assert(sizeof(FlailChain) == kFlailPartWork);

constexpr uint8_t kGlowKind = 0xb8;
constexpr uint8_t kHandBone = 17;
constexpr Vec4 kHandOffset{-30.0f, -8.2f, -4.1f, 1.0f};
constexpr int16_t kHandTurn = 3936;
constexpr uint32_t kModelOwnPose = 0x40;
constexpr uint32_t kHeldMotion = 86, kHeavyMotion = 81;
constexpr uint8_t kHit = 3, kHitHeavy = 11, kHeavyRow = 5;
constexpr uint32_t kSceneHold = 0x10000000, kStreamPaced = 0x40000000;
constexpr uint16_t kAreaGate = 0x301;
constexpr uint32_t kTrailWindow = 0x40000000;
constexpr float kTipGravity = 2.6f, kPointGravity = 2.4f;
constexpr float kTipLen = 39.0f, kFloorGap = 36.0f;
constexpr float kHardLanding = 30.0f;
constexpr uint8_t kFree = 0, kResting = 1, kStruck = 2;
constexpr int kRounds = 10;
constexpr uint32_t kDebrisColour = 0x7f151b20, kDebrisCategory = 0x40000;
constexpr int kPadPort = 0;
constexpr uint32_t kExtraDrawPart = 1, kHiddenPart = 2;
constexpr uint32_t kTwoPassFlag = 0x2000, kHiddenPartKeep = 0x100;
constexpr uint32_t kPassKey = 1;

// kHead is fixed to joint 4 and kHandle to joint 0 in init; main_step gives both the same strike
// kind.
constexpr PartVolume kHead{0, 2, 1, {0, 0, -30, 1}, 30, {0, 0, 40, 1}, 40, kHit, 2};
constexpr PartVolume kHandle{1, 2, 1, {0, 0, -20, 1}, 25, {0, 0, 30, 1}, 25, kHit, 2};
constexpr Vec4 kTrailEdge[2] = {{0, 0, -75, 1}, {0, 0, 75, 1}};

FlailChain* chain(PartObject* p) { return wpen::work_of<FlailChain>(p, "game\\part\\wpb8"); }

// Differences carry w 0 and points built by add_scaled carry w 1, so translation applies to points
// but not to directions.
Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 add_scaled(const Vec4& a, const Vec4& d, float k) {
  return Vec4{a.x + d.x * k, a.y + d.y * k, a.z + d.z * k, 1.0f};
}
float length(const Vec4& v) { return calc_vec_length(Vec4{v.x, v.y, v.z, 0.0f}); }
// A zero vector gives a zero direction instead of a division by zero; in the solver, two
// coinciding points are then left where they are for that correction.
Vec4 unit(const Vec4& v) {
  const float l = length(v);
  return l > 0.0f ? Vec4{v.x / l, v.y / l, v.z / l, 0.0f} : Vec4{0, 0, 0, 0};
}
Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
Vec4 point_of(const Mat4& m) { return Vec4{m.row[3].x, m.row[3].y, m.row[3].z, 1.0f}; }

// The model's joints as the chain needs them: world matrices, rest offsets and lengths.
struct Joints {
  Model* m = nullptr;
  Mat4* world = nullptr;
  const Vec4* rest = nullptr;  // x, y, z offset from the parent, w the length
  bool ok() const { return m != nullptr && world != nullptr && rest != nullptr; }
};
Joints joints_of(PartObject* p) {
  Joints j;
  j.m = p->model.get();
  // Joint 0 is the handle, 1 to 3 the links and 4 the head, so a model with fewer than five joints
  // yields an empty result. Callers must test ok() before they use the matrices.
  if (j.m == nullptr || j.m->joint_count < 5) return Joints{};
  j.world = emu::to_ptr<Mat4>(j.m->world);
  j.rest = emu::to_ptr<Vec4>(j.m->binds);
  return j;
}
float rest_len(const Joints& j, uint32_t k) { return j.rest[k].w; }
Vec4 rest_offset(const Joints& j, uint32_t k) {
  return Vec4{j.rest[k].x, j.rest[k].y, j.rest[k].z, 1.0f};
}

// Joint 0 on the hand: its local matrix under its parent's world matrix.
void handle_pose(const Joints& j) {
  const ModelJoint* joint = model_joint(j.m, 0);
  if (const Mat4* parent = emu::to_ptr<Mat4>(joint->parent_matrix))
    Vu0MultiplyMatrix(j.world[0], *parent, joint->local);
  else
    j.world[0] = joint->local;
}

// The frame of a chain joint: its z axis along the segment, its x axis from the reference.
void basis(Mat4& out, const Vec4& z_dir, const Vec4& reference, const Vec4& at) {
  // y is made square to z and the reference, then x square to both, so x is the part of the
  // reference that lies across z. With z (0,0,1) and reference (1,0,0), y is (0,1,0) and x is
  // (1,0,0). A reference parallel to z would leave x and y zero.
  const Vec4 z = unit(z_dir);
  const Vec4 y = unit(cross(z, reference));
  const Vec4 x = unit(cross(y, z));
  out.row[0] = x;
  out.row[1] = y;
  out.row[2] = z;
  out.row[3] = Vec4{at.x, at.y, at.z, 1.0f};
}

struct Plane {
  Vec4 n;
  float d = 0.0f;
  float inv_ny = 0.0f;
  bool has_ny = false;
};
// Builds the plane through the point on the floor under the tip, in the form n.p + d = 0. For a
// level floor at 100, n is (0,1,0), d is -100 and inv_ny is 1, and reach then puts the tip at 36 +
// 100 = 136.
Plane plane_at(const Vec4& n, const Vec4& tip, float floor) {
  Plane pl;
  pl.n = unit(n);
  pl.d = -(tip.x * pl.n.x + tip.z * pl.n.z + floor * pl.n.y);
  pl.has_ny = pl.n.y != 0.0f;
  if (pl.has_ny) pl.inv_ny = 1.0f / pl.n.y;
  return pl;
}

// collision_floor_in_reach reports a find with 0, which is turned into true here; without a
// collision world there is no floor.
bool probe(const Vec4& at, float above, float below, float* floor, Vec4* n) {
  CollisionWorld* world = collision_world();
  return world != nullptr && collision_floor_in_reach(world, at, above, below, floor, n) == 0;
}

// Keeps the tip within reach of the hand; on a floor it slides along the floor's plane. A floor
// plane without a vertical part gives no height to slide to, and the tip is only drawn in.
void reach(FlailChain* c, const Vec4& p0, Vec4& p4, const Plane* floor) {
  if (length(sub(p4, p0)) <= c->total_len) return;
  // Setting the floor height changes the distance to the hand, and drawing the tip in changes the
  // height, so the two alternate for ten rounds. The draw comes last, which makes the length win
  // over the height. Without a floor one draw is already exact.
  const int rounds = floor != nullptr ? kRounds : 1;
  for (int i = 0; i < rounds; ++i) {
    if (floor != nullptr && floor->has_ny)
      p4.y = c->floor_gap + (-(p4.x * floor->n.x) - p4.z * floor->n.z - floor->d) * floor->inv_ny;
    p4 = add_scaled(p0, unit(sub(p4, p0)), c->total_len);
  }
}

// Ten rounds over the four segments; the hand and the tip stay. With `resting`, the last link
// moves alone unless the chain is stretched past its length. True when the last link moved.
bool constrain(const Joints& j, FlailChain* c, const Vec4& p0, Vec4 (&pt)[3], const Vec4& p4,
               bool resting) {
  // The links span joints 1 to 2, 2 to 3 and 3 to 4, and each length is stored with the joint at
  // its far end.
  const float l1 = rest_len(j, 2), l2 = rest_len(j, 3), l3 = rest_len(j, 4);
  bool moved = false;
  // Splits the error evenly between two free points: at distance 50 with 40 wanted, each moves 5
  // towards the other.
  auto halves = [](Vec4& a, Vec4& b, float want) {
    const Vec4 d = sub(b, a);
    const float len = length(d);
    const Vec4 n = unit(d);
    a = add_scaled(a, n, (len - want) / 2);
    b = add_scaled(b, n, -(len - want) / 2);
  };
  for (int r = 0; r < kRounds; ++r) {
    {
      // The hand cannot give way, so the first point takes the whole correction.
      const Vec4 d = sub(pt[0], p0);
      pt[0] = add_scaled(pt[0], unit(d), -(length(d) - l1));
    }
    halves(pt[0], pt[1], l2);
    if (!resting) {
      halves(pt[1], pt[2], l3);
    } else if (length(sub(pt[2], p0)) > c->chain_len) {
      halves(pt[1], pt[2], l3);
      moved = true;
    } else {
      // Here pt[2] stays and pt[1] alone is brought to the right distance from it, so that a head
      // lying on the floor is not dragged by slack links.
      const Vec4 d = sub(pt[2], pt[1]);
      pt[1] = add_scaled(pt[1], unit(d), length(d) - l3);
    }
    // The tip is fixed, so pt[2] takes the whole error. This is the last step of a round, so the
    // tip distance is met exactly while the other lengths approach theirs over the rounds.
    const Vec4 d = sub(p4, pt[2]);
    pt[2] = add_scaled(pt[2], unit(d), length(d) - c->tip_len);
  }
  return moved;
}

// Joint k is placed at points[k - 1] and looks towards points[k], so joint 2 sits at pt[0] and the
// head, joint 4, at pt[2]. The callers rely on this when they read point k back from joint k + 2.
// Joint 0 must be posed beforehand, since its x axis is the links' reference.
void pose_joints(const Joints& j, const Vec4& p0, const Vec4 (&pt)[3], const Vec4& p4,
                 const Vec4& head_reference) {
  const Vec4 ref = j.world[0].row[0];
  const Vec4 points[5] = {p0, pt[0], pt[1], pt[2], p4};
  for (uint32_t k = 4; k >= 1; --k)
    basis(j.world[k], sub(points[k], points[k - 1]), k == 4 ? head_reference : ref, points[k - 1]);
}

// With no floor at all in reach below the tip, the owner's own height is a flat floor when the
// owner stands above the tip's gap.
bool owner_floor(const FlailChain* c, const GameObject* owner, const Vec4& p4, float reach_below,
                 float* floor, Vec4* n) {
  float below = 0.0f;
  Vec4 ignored{};
  // The negative reach above starts the search just below the tip's gap, so a floor found lower
  // down rules out the substitute. With a gap of 36 and the tip at 100, an owner at 70 stands
  // above 64 and gives a floor at 70; an owner at 60 gives none.
  if (probe(p4, -(c->floor_gap + 0.1f), c->floor_gap + reach_below, &below, &ignored) ||
      owner->position.y <= p4.y - c->floor_gap)
    return false;
  *floor = owner->position.y;
  *n = Vec4{0, 1, 0, 0};
  return true;
}

// A part can be its own owner; that case, a null owner and an object that is no longer valid all
// come back as null.
GameObject* owner_of(PartObject* p) {
  GameObject* o = p->owner.get();
  return o != nullptr && o != p && obj_is_valid(o) ? o : nullptr;
}

// What a chain step starts from: the owner, the joints, the chain and the hand's point with
// joint 0 posed on the hand. False (nothing to step) without a valid owner or the joints.
struct ChainFrame {
  GameObject* owner = nullptr;
  Joints j;
  FlailChain* c = nullptr;
  Vec4 p0;
};
// c and p0 are filled only on success. Joint 0's world matrix is rewritten on the way, before the
// hand's point is taken from it.
bool chain_frame(PartObject* p, ChainFrame* f) {
  f->owner = owner_of(p);
  f->j = joints_of(p);
  if (f->owner == nullptr || !f->j.ok()) return false;
  f->c = chain(p);
  handle_pose(f->j);
  f->p0 = wpen::through(f->j.world[0], rest_offset(f->j, 1));
  return true;
}

}  // namespace

// Clears the motion and works out the lengths from the model. The stored points are left alone:
// with chain_started at 0, the next flail_step takes them from the joints as they are then posed.
void flail_reset(PartObject* p) {
  FlailChain* c = chain(p);
  const Joints j = joints_of(p);
  c->chain_started = 0;
  for (Vec4& v : c->point_vel) v = Vec4{};
  c->tip_vel = Vec4{};
  c->tip_offset = Vec4{0, 0, kTipLen, 1};
  c->tip_len = kTipLen;
  c->floor_gap = kFloorGap;
  // Joint 1's own offset is left out because the chain begins at that joint, on the handle.
  c->chain_len = j.ok() ? rest_len(j, 2) + rest_len(j, 3) + rest_len(j, 4) : 0.0f;
  c->total_len = c->chain_len + kTipLen;
  c->tip_contact = kFree;
  c->settle_frames = 0;
}

// Returns 1 for a tip speed above 30 and 0 otherwise, exactly 30 included. In area 0x301 the shake
// and vibration need the counted item, but the debris appears either way. flail_step calls this
// before it poses the joints, so the debris starts from the head's previous place.
int32_t flail_tip_impact(PartObject* p) {
  FlailChain* c = chain(p);
  if (length(c->tip_vel) <= kHardLanding) return 0;
  if (g_AreaState.area != kAreaGate || item_count(1, 0x70) > 0) {
    screfc_shake_request(0, 0, 0x400, 8);
    pad_vibrate_ramp(kPadPort, 0xff, 0x40, 8);
    pad_vibrate(kPadPort, 16);
  }
  const Joints j = joints_of(p);
  const Vec4 at = j.ok() ? wpen::through(j.world[4], Vec4{0, 0, 50, 1}) : p->position;
  fx08_spawn_debris(&at, nullptr, kDebrisColour, 8.0f, 6.0f, 50, kDebrisCategory, 10, 11, 1, 0);
  return 1;
}

// One simulated frame: move the tip, find its floor, draw it within reach, move the three points,
// solve the lengths, then derive the new velocities and pose the joints. The order matters,
// because the solver treats the hand and the tip as fixed ends.
void flail_step(PartObject* p) {
  ChainFrame f;
  if (!chain_frame(p, &f)) return;
  GameObject* owner = f.owner;
  const Joints& j = f.j;
  FlailChain* c = f.c;
  const Vec4 p0 = f.p0;
  Vec4 p4;
  // The first step after a reset takes its points from the current joint matrices, so the chain
  // starts from the pose on show without a jump.
  if (c->chain_started == 0) {
    c->chain_started = 1;
    p4 = wpen::through(j.world[4], c->tip_offset);
    for (uint32_t k = 0; k < 3; ++k) c->point_prev[k] = point_of(j.world[k + 2]);
    c->tip_prev = p4;
  } else {
    p4 = c->tip_prev;
  }
  // Only a free tip moves by its velocity. Adding back half the gravity gives the mean speed over
  // the frame: from rest the velocity becomes -2.6 and the tip falls 1.3.
  if (c->tip_contact == kFree) {
    c->tip_vel.y -= kTipGravity;
    p4 = add_scaled(p4, c->tip_vel, 1.0f);
    p4.y += kTipGravity / 2;
  }
  // The floor under the tip: one too high above the owner's feet does not count (but in paced
  // scenes); with none at all below, the owner's own height serves.
  float floor = 0.0f;
  Vec4 n{0, 1, 0, 0};
  // A floor refused for its height counts as no contact, and owner_floor is then tried; it
  // overwrites floor and n only when it succeeds.
  bool contact = probe(p4, c->floor_gap + 100.1f, c->floor_gap + 0.1f, &floor, &n) &&
                 ((g_System.state_a & kStreamPaced) || floor < owner->position.y + 150.0f);
  if (!contact) contact = owner_floor(c, owner, p4, 300.1f, &floor, &n);
  uint8_t now = kFree;
  Plane pl;
  if (contact) {
    p4.y = floor + c->floor_gap;
    // The landing must be judged here, while tip_vel still holds the fall; further down it is
    // damped or cleared.
    now = flail_tip_impact(p) ? kStruck : kResting;
    pl = plane_at(n, p4, floor);
  }
  reach(c, p0, p4, contact ? &pl : nullptr);
  Vec4 pt[3];
  for (uint32_t k = 0; k < 3; ++k) {
    // On the floor the last link starts from its old place without gravity, which lets constrain
    // keep it still unless the chain is stretched.
    if (contact && k == 2) {
      pt[k] = c->point_prev[k];
      continue;
    }
    c->point_vel[k].y -= kPointGravity;
    pt[k] = add_scaled(c->point_prev[k], c->point_vel[k], 1.0f);
    pt[k].y += kPointGravity / 2;
  }
  const bool moved = constrain(j, c, p0, pt, p4, contact);
  // Velocities come from the distance actually moved after the solver, so whatever the constraints
  // took away is not carried into the next frame.
  for (uint32_t k = 0; k < 3; ++k) {
    const Vec4 d = sub(pt[k], c->point_prev[k]);
    c->point_vel[k] = Vec4{d.x * 0.99f, d.y * 0.99f, d.z * 0.99f, 0.0f};
  }
  if (!contact) {
    const Vec4 d = sub(p4, c->tip_prev);
    c->tip_vel = Vec4{d.x * 0.9f, d.y * 0.98f, d.z * 0.9f, 0.0f};
  } else {
    c->point_vel[2] = Vec4{};
    // A hard landing keeps a little speed for the next impact test. A tip at (20, -40, 0), speed
    // about 44.7, keeps (2, 6, 0), about 6.3, so if it is still in contact on the next frame it
    // counts as resting.
    if (now == kStruck) {
      c->tip_vel.x *= 0.1f;
      c->tip_vel.z *= 0.1f;
      c->tip_vel.y = (c->tip_vel.y < 0 ? -c->tip_vel.y : c->tip_vel.y) * 0.15f;
    } else {
      c->tip_vel = Vec4{};
    }
  }
  // A resting head keeps its roll: its own last x axis is the reference.
  const Vec4 head_ref = now == kResting && c->tip_contact == kResting && !moved ? j.world[4].row[0]
                                                                                : j.world[0].row[0];
  pose_joints(j, p0, pt, p4, head_ref);
  for (uint32_t k = 0; k < 3; ++k) c->point_prev[k] = pt[k];
  c->tip_prev = p4;
  // Stored last, because the choice of the head's reference above compares this frame's contact
  // with the previous one.
  c->tip_contact = now;
}

// Hangs the chain straight below the hand, or on the floor if one is reached, without gravity or
// speed. The points start from their last places and only the solver moves them, so repeated calls
// bring them closer to their lengths.
void flail_settle(PartObject* p) {
  ChainFrame f;
  if (!chain_frame(p, &f)) return;
  GameObject* owner = f.owner;
  const Joints& j = f.j;
  FlailChain* c = f.c;
  const Vec4 p0 = f.p0;
  Vec4 pt[3] = {c->point_prev[0], c->point_prev[1], c->point_prev[2]};
  // Start the tip at full length under the hand; the floor may then lift it, and reach draws it in
  // again if needed.
  Vec4 p4{p0.x, p0.y - c->total_len, p0.z, 1.0f};
  float floor = 0.0f;
  Vec4 n{0, 1, 0, 0};
  bool contact = probe(p4, c->floor_gap + 200.1f, c->floor_gap + 0.1f, &floor, &n);
  if (!contact) contact = owner_floor(c, owner, p4, 200.1f, &floor, &n);
  Plane pl;
  if (contact) {
    p4.y = floor + c->floor_gap;
    pl = plane_at(n, p4, floor);
  }
  reach(c, p0, p4, contact ? &pl : nullptr);
  constrain(j, c, p0, pt, p4, false);
  pose_joints(j, p0, pt, p4, j.world[0].row[0]);
  for (uint32_t k = 0; k < 3; ++k) {
    c->point_prev[k] = point_of(j.world[k + 2]);
    c->point_vel[k] = Vec4{};
  }
  c->tip_prev = p4;
  c->tip_vel = Vec4{};
}

// Stretches the links in a line from the hand to the head, whose place comes from the owner's
// root. Nothing is done without the owner's hand bone or the joints.
void flail_hold_pose(PartObject* p) {
  GameObject* owner = owner_of(p);
  const Joints j = joints_of(p);
  const Model* om = owner != nullptr ? owner->model.get() : nullptr;
  const Mat4* hand =
      om != nullptr && kHandBone < om->joint_count ? model_world_matrix(om, kHandBone) : nullptr;
  if (hand == nullptr || !j.ok()) return;
  // Joint 4's local matrix is read here as relative to the owner's root, but the loop at the end
  // rewrites it relative to joint 3. It must therefore hold the root-relative pose again before
  // each call.
  Vu0MultiplyMatrix(j.world[4], om->root, model_joint(j.m, 4)->local);
  Vu0MultiplyMatrix(j.world[0], *hand, model_joint(j.m, 0)->local);
  const Vec4 p0 = wpen::through(j.world[0], rest_offset(j, 1));
  const Vec4 u = unit(sub(point_of(j.world[4]), p0));
  const Vec4 a = j.world[0].row[1];
  // Ascending order is needed, as each link is placed through the matrix of the one before it.
  // Direction and reference do not change, so the three links share one rotation.
  for (uint32_t k = 1; k <= 3; ++k) {
    const Vec4 at = k == 1 ? p0 : wpen::through(j.world[k - 1], rest_offset(j, k));
    const Vec4 x = unit(cross(a, u));
    const Vec4 y = unit(cross(u, x));
    j.world[k].row[0] = x;
    j.world[k].row[1] = y;
    j.world[k].row[2] = u;
    j.world[k].row[3] = Vec4{at.x, at.y, at.z, 1.0f};
  }
  // The model's own hierarchy reproduces the pose: each local matrix under its parent's.
  for (uint32_t k = 1; k <= 4; ++k) {
    // The rigid inverse holds for matrices of pure rotation and translation, which is why the
    // links' axes are kept at unit length and square to each other.
    Mat4 inv;
    Vu0InvertRigidMatrix(inv, j.world[k - 1]);
    Vu0MultiplyMatrix(model_joint(j.m, k)->local, inv, j.world[k]);
  }
  FlailChain* c = chain(p);
  for (Vec4& v : c->point_vel) v = Vec4{};
  c->tip_vel = Vec4{};
}

namespace {

// Builds the skinning matrices from the world matrices that the chain functions wrote, so it has
// to run after the pose for the frame is settled.
void skin_update(PartObject* p) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  const Mat4* world = emu::to_ptr<Mat4>(m->world);
  Mat4* skin = emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning);
  if (world == nullptr || skin == nullptr) return;
  for (uint32_t k = 0; k < m->joint_count; ++k)
    Vu0MultiplyMatrix(skin[k], world[k], model_joint(m, k)->inverse_bind);
}

void frame_hook(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  skin_update(p);
  part_hit_volumes_update(p);
}

// Adds an extra draw node to model part 1. The node is stored inside the chain work and linked by
// address, so that work must live as long as the list. A missing texture leaves both halves of
// tex0 at 0.
void extra_draw(PartObject* p, FlailChain* c) {
  Model* m = p->model.get();
  ModelPart* part =
      m != nullptr && kExtraDrawPart < m->part_count ? model_part(m, kExtraDrawPart) : nullptr;
  if (part == nullptr) return;
  part->flags |= kTwoPassFlag;
  const TextureRecord* t = vram_find_texture(1, 0x1b804);
  const uint64_t tex0 = t != nullptr ? t->tex0 : 0;
  FlailExtraDraw& d = c->extra_draw;
  d.tex0_lo = uint32_t(tex0);
  d.tex0_hi = uint32_t(tex0 >> 32);
  d.alpha_lo = 72;
  d.alpha_hi = 64;
  d.colour = 0x80ffffff;
  d.power = 0.9f;
  model_part_list_append(part, reinterpret_cast<ModelPartNode*>(&d), kPassKey);
}

void init(PartObject* p) {
  p->flags |= kObjCameraTest;
  Model* m = p->model.get();
  if (m != nullptr) m->flags |= kModelOwnPose;
  if (p->kind == kGlowKind) extra_draw(p, chain(p));
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr && owner != p ? owner->model.get() : nullptr;
  // Two controllers are involved: the part's own is bound to its model, while the owner's carries
  // that model on the hand bone.
  if (MotionController* own = p->motion_links.motion.get(); own != nullptr && m != nullptr)
    motion_bind_model(own, m, 0);
  MotionController* c = om != nullptr ? owner->motion_links.motion.get() : nullptr;
  if (c != nullptr && m != nullptr)
    motion_attach_to_bone(c, m, om->joint_count, 0, om, kHandBone, kHandOffset.x, kHandOffset.y,
                          kHandOffset.z, 0, kHandTurn, 0);
  part_volume_setup(p, kHead, part_joint_frame(p, 4));
  part_volume_setup(p, kHandle, part_joint_frame(p, 0));
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailEdge, sizeof kTrailEdge));
  fx07_spawn_part_trails(p, 0, 1, 4);
  p->routine = kRoutineMain;
  p->state = p->sub_state = p->parameter = p->step = 0;
  p->attack_table = em06_flail_table();
  p->frame_hook = obj_code_register(frame_hook);
  // The lengths are read from the model's joints, so a flail whose model is missing starts with a
  // chain length of 0.
  flail_reset(p);
}

// Both ends count: event frames 801 and 829 are inside.
bool in_gate_scene() {
  const uint16_t f = progress().event_frame;
  return g_AreaState.area == kAreaGate && (g_System.state_a & kStreamPaced) && f >= 801 && f <= 829;
}

// Runs the common routine, then picks one way to pose the chain: held motion first, then a scene
// hold, then the settling frames left over from it, and the simulation last. The strike kind and
// the trail are set afterwards.
void main_step(PartObject* p) {
  part_routine_main(p);
  FlailChain* c = chain(p);
  GameObject* owner = owner_of(p);
  const MotionController* mc =
      owner != nullptr ? owner->motion_links.motion_current.get() : nullptr;
  // 0xffff matches neither motion tested below, so the held branch can read mc->frame without a
  // null test of its own.
  const uint32_t motion = mc != nullptr ? motion_get_current_motion(mc) : 0xffff;
  if (motion == kHeldMotion) {
    // Resetting at the motion's first frame clears chain_started, so a flail_step that follows the
    // motion begins from the held pose.
    if (mc->frame == 0) flail_reset(p);
    flail_hold_pose(p);
  } else if (g_System.state_a & kSceneHold) {
    flail_settle(p);
    flail_settle(p);
    // Refilled on each held frame, so after the hold ends the chain settles for 1 more frame, or
    // 20 in the gate scene, before it swings freely.
    c->settle_frames = in_gate_scene() ? 20 : 1;
  } else if (c->settle_frames != 0) {
    --c->settle_frames;
    flail_settle(p);
    flail_settle(p);
  } else {
    flail_step(p);
  }
  if (p->attack_found != 0) {
    // The low byte of the attack id is compared, so row 5 is heavy in any motion and motion 81
    // makes whichever row is loaded heavy.
    const uint8_t kind =
        uint8_t(p->attack.id) == kHeavyRow || motion == kHeavyMotion ? kHitHeavy : kHit;
    for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->kind = kind;
  }
  if (mc != nullptr && (mc->event & kTrailWindow)) {
    // The trail is spawned on the frame the event bit rises, not again while it stays set;
    // effect_flag is renewed throughout the window.
    if (!(mc->prev_event & kTrailWindow)) fx07_spawn_part_trails(p, 2, 1, 4);
    p->effect_flag = 2;
  }
}

// On state 0 model part 2 is hidden before the fade starts; a model without that part simply
// fades.
void routine2(PartObject* p) {
  if (p->state == 0)
    if (Model* m = p->model.get(); m != nullptr && kHiddenPart < m->part_count) {
      ModelPart* part = model_part(m, kHiddenPart);
      part->flags = (part->flags & ~kHiddenPartKeep) | kPartHidden;
    }
  part_routine_fade(p);
}

}  // namespace

void wpb8_run(GameObject* part) { part_kind_step(part, init, main_step, routine2); }
