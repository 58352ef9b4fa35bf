#pragma once
// Joint chains: a run of consecutive model joints hung as point masses that fall, swing, stretch
// and rest on the ground, written back into the model's joint matrices. Position-based, in model
// units per frame. The record lives in its owner's work memory (console memory), so every pointer
// field is a console address; the chain allocates nothing.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct Model;
struct ModelJoint;
struct GameObject;

struct alignas(16) ChainLink {
  Vec4 position;
  Vec4 previous;
  Vec4 spring_target;
  Vec4 velocity;  // per frame
  Vec4 plane;     // fallback ground (a, b, c, d): height at (x, z) is (-a x - c z - d) x b
  emu::cptr<Mat4> joint_matrix;  // the joint's world matrix; none for root and tip
  emu::cptr<Mat4> anchor;        // the world matrix the link hangs from
  emu::cptr<Vec4> predecessor;   // what the distance constraint measures from
  emu::cptr<ChainLink> successor;
  emu::cptr<Vec4> spring_base;
  emu::cptr<Vec4> spring_origin;
  emu::cptr<ModelJoint> model_joint;
  uint32_t hold;  // 0 free, 1 held (the owner places the link)
  uint32_t hold_after_blend;
  uint32_t flags;  // kLink*
  float gravity;
  float base_length;
  float bone_length;  // rest distance to the successor: what stretching the joint refers to
  float length;       // current rest length
  float length_from, length_to;
  uint16_t length_frames, length_total;
  float base_spring;
  float spring;
  float spring_from, spring_to;
  uint16_t spring_frames, spring_total;
  float follow[2];  // share of a distance correction given to the predecessor, and to this link
  float damping;
  float friction;
  float radius;
  float bounce;
  float velocity_factor;
};

// Link flags.
inline constexpr uint32_t kLinkVelocityFrozen = 0x1;
inline constexpr uint32_t kLinkSkipVelocityOnce = 0x2;
inline constexpr uint32_t kLinkPinned = 0x4;
inline constexpr uint32_t kLinkVelocityFactor = 0x10;
inline constexpr uint32_t kLinkVelocityFactorOnce = 0x20;
inline constexpr uint32_t kLinkLengthBlend = 0x40;
inline constexpr uint32_t kLinkLengthLocked = 0x80;
inline constexpr uint32_t kLinkSpringBlend = 0x100;
inline constexpr uint32_t kLinkSpringLocked = 0x200;
inline constexpr uint32_t kLinkSpringOnGround = 0x400;
inline constexpr uint32_t kLinkNoFinalPass = 0x800;
inline constexpr uint32_t kLinkTouching = 0x1000;
inline constexpr uint32_t kLinkHardLanding = 0x2000;
inline constexpr uint32_t kLinkNoGround = 0x4000;
inline constexpr uint32_t kLinkNoLandingTest = 0x8000;
inline constexpr uint32_t kLinkStopOnGround = 0x10000;
inline constexpr uint32_t kLinkStageGround = 0x20000;
inline constexpr uint32_t kLinkStretch = 0x40000;
inline constexpr uint32_t kLinkNoOrient = 0x80000;
inline constexpr uint32_t kLinkOrientBackward = 0x100000;
inline constexpr uint32_t kLinkStretchShorterOnly = 0x200000;
inline constexpr uint32_t kLinkOrientFromPredecessor = 0x400000;

// The chain weapon's fields after the iterations byte; the weapon modes use them.
struct alignas(16) ChainOwnerBlock {
  Mat4 saved_target;
  emu::cptr<GameObject> character;
  emu::cptr<GameObject> part;
  emu::cptr<GameObject> target;
  emu::cptr<Mat4> target_matrix;
  emu::cptr<Vec4> path;  // up to 8 points
  uint8_t path_count, path_start;
  uint8_t spare_path[2];
  emu::cptr<Vec4> pull_target;
  uint8_t first_path_link, last_path_link;
  uint8_t current_path_link;
  uint8_t hit_slot;
};

inline constexpr uint32_t kChainJointSlots = 32;

struct alignas(16) JointChain {
  Vec4 root_offset;                    // in the frame of the first joint's parent, w = 1
  ChainLink root;                      // never moved by the constraints
  ChainLink tip;                       // free end beyond the last joint
  ChainLink joints[kChainJointSlots];  // by model joint number, first to last used
  emu::cptr<Model> model;
  uint32_t flags;  // kChain*; the other bits belong to the weapon modes
  uint32_t mode;   // kChainMode*
  uint32_t weapon_word;
  uint8_t first, last;
  uint8_t kind;        // 1: the tip takes no correction and the chain is held to its length
  uint8_t iterations;  // extra distance passes a frame
  ChainOwnerBlock owner;
};

inline constexpr uint32_t kChainInitialised = 0x1;
inline constexpr uint32_t kChainActive = 0x2;
inline constexpr uint32_t kChainNoResetClamp = 0x4000;
inline constexpr uint32_t kChainLandingReported = 0x80000;

inline constexpr uint32_t kChainModeSimulate = 0;
inline constexpr uint32_t kChainModeFollow = 1;

// The weapon code's words of the record, which the chain parts read as well.
// Owner modes of the chain's mode word.
inline constexpr uint32_t kChainModeWrap = 8;
inline constexpr uint32_t kChainModeSettleFree = 9;
inline constexpr uint32_t kChainModeSettleFollow = 10;
inline constexpr uint32_t kChainModePull = 11;

// Chain flags the weapon code keeps in the chain's flag word.
inline constexpr uint32_t kChainWrapping = 0x4 | 0x10000;
inline constexpr uint32_t kChainVolumesOffWrap = 0x20000;
inline constexpr uint32_t kChainGrabPending = 0x40000;
inline constexpr uint32_t kChainImpactArmed = 0x100000;
inline constexpr uint32_t kChainImpactMotion = 0x200000;
inline constexpr uint32_t kChainImpactHit = 0x400000;
inline constexpr uint32_t kChainVolumesOff = 0x800000;

// Link selectors: 0-31 a joint link, or one of these.
inline constexpr int32_t kChainTip = -1;
inline constexpr int32_t kChainRoot = -2;
inline constexpr int32_t kChainJoints = -3;
inline constexpr int32_t kChainAll = -4;

void chain_setup(JointChain* chain, Model* model, uint32_t first, uint32_t last,
                 const Vec4& root_offset, float root_length, float tip_length, uint8_t kind,
                 float follow, uint8_t iterations);
// 0 inactive, 1 stepped, 2 the mode belongs to the weapon code. plane may be null: then no link
// touches the ground.
int32_t chain_update(JointChain* chain, const Vec4* plane);
// Orients the joint the root hangs from, writes every joint link's skinning matrix and clears
// the active flag.
void chain_write_joints(JointChain* chain);
// After the owner placed the links (a held chain): every free link's velocity from its move this
// frame, slowed where it touches the ground, the first three links also carrying some of their
// predecessor's; held links stop. Nothing while the chain is inactive.
void chain_links_settle(JointChain* chain, const Vec4* plane);

void chain_reset_pose(JointChain* chain, const Vec4* plane);
void chain_follow_pose(JointChain* chain);
void chain_simulate(JointChain* chain, const Vec4* plane);
void chain_straighten(JointChain* chain);

void chain_blend_length(JointChain* chain, int32_t selector, float length, uint32_t frames);
void chain_restore_length(JointChain* chain, int32_t selector, uint32_t frames);
void chain_blend_spring(JointChain* chain, int32_t selector, float spring, uint32_t frames);
void chain_restore_spring(JointChain* chain, int32_t selector, uint32_t frames);
// The bound mode: the chain held to points in the frame of an object's joint matrix. Set keeps the
// object, the matrix and the points (count up to 8, first the given one); start enters the mode
// (mode word 8) with the springs of the joints and the tip at 1.0 at once; release leaves it and
// forgets the bind, and does nothing while the mode word is 0.
void chain_bind_set(JointChain* chain, GameObject* object, Mat4* joint_matrix, Vec4* points,
                    uint32_t count, uint32_t first);
void chain_bind_start(JointChain* chain);
void chain_bind_release(JointChain* chain);
// 1 when no selected link has a length blend running.
int32_t chain_blend_done(JointChain* chain, int32_t selector);

void chain_set_base_length(JointChain* chain, int32_t selector, float v);
void chain_set_base_spring(JointChain* chain, int32_t selector, float v);
void chain_set_gravity(JointChain* chain, int32_t selector, float v);
void chain_set_damping(JointChain* chain, int32_t selector, float v);
void chain_set_ground_friction(JointChain* chain, int32_t selector, float v);
void chain_set_radius(JointChain* chain, int32_t selector, float v);
void chain_set_bounce(JointChain* chain, int32_t selector, float v);
void chain_set_follow(JointChain* chain, int32_t selector, float f);
void chain_set_link_flags(JointChain* chain, int32_t selector, uint32_t bits);
void chain_clear_link_flags(JointChain* chain, int32_t selector, uint32_t bits);
void chain_set_link_plane(JointChain* chain, int32_t selector, const Vec4& plane);
void chain_scale_velocity(JointChain* chain, int32_t selector, float factor);
// The tip's current rest length plus every joint link's.
float chain_total_length(const JointChain* chain);

// Single links, for the weapon modes.
void chain_link_init(ChainLink* link, float length, float follow);
void chain_link_stop(ChainLink* link);
void chain_link_pull_to_target(ChainLink* link);
void chain_link_write_position(ChainLink* link);
void chain_link_blend_length_step(ChainLink* link);
void chain_link_blend_spring_step(ChainLink* link);
void chain_link_constrain(ChainLink* link, const Vec4* plane);
void chain_link_distance(ChainLink* link);
void chain_link_ground(ChainLink* link, const Vec4* plane);
void chain_link_velocity(ChainLink* link);
void chain_link_orient(ChainLink* link);
