// Joint chains: set-up, the selectors, the setters and the blends of rest length and spring.
#include <initializer_list>

#include "class/c_jchain.h"
#include "class/c_jchain_internal.h"
#include "class/c_model.h"
#include "class/c_pchain_vec.h"

namespace {

// Ties a run of model joints into a linked chain and changes the links' settings afterwards.
// chain_setup clears each link, then points it at its neighbours and at the model's matrices, so
// the record holds addresses into itself and must stay where it was set up. The setters and blends
// reach their links through one selector walk. Blends are only started here;
// chain_link_blend_length_step and chain_link_blend_spring_step carry them on.
constexpr float kSpring = 0.01f;
constexpr float kGravity = -1.6f;
constexpr float kDamping = 0.95f;
constexpr float kFriction = 0.1f;
// Negative, so chain_link_velocity turns the fall of a hard landing into a rise: -10 becomes 9.
constexpr float kBounce = -0.9f;

float bind_bone_length(const Model* m, uint32_t joint) {
  // Each joint has four floats in binds and the bone length is the fourth: joint 2 reads float 11.
  return emu::to_ptr<float>(m->binds)[4 * joint + 3];
}

// The world matrix a joint hangs from, as a console address: its parent's, or the model's root
// matrix for a joint without a parent.
uint32_t anchor_of(const Model* m, uint32_t joint) {
  return emu::to_addr(&pchain::parent_world(m, joint));
}

Vec4* translation_of(uint32_t matrix) { return &emu::to_ptr<Mat4>(matrix)->row[3]; }

template <typename F>
void each_unlocked(JointChain* chain, int32_t selector, uint32_t lock, F&& f) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) {
    if ((l.flags & lock) == 0) f(l);
  });
}

// A blend from the current value to the target over the frames; 0 frames sets it at once.
void start_blend(float& value, float& from, float& target, uint16_t& left, uint16_t& total,
                 uint32_t& flags, uint32_t running, float to, uint32_t frames) {
  // Starts from the present value, so a blend replaced halfway goes on without a jump.
  from = value;
  target = to;
  left = total = uint16_t(frames);
  if (frames > 0) {
    flags |= running;
  } else {
    value = to;
    // With the flag down the step functions pass the link by, so a 0-frame length blend does not
    // bring in hold_after_blend.
    flags &= ~running;
  }
}

void start_length_blend(ChainLink& l, float to, uint32_t frames) {
  start_blend(l.length, l.length_from, l.length_to, l.length_frames, l.length_total, l.flags,
              kLinkLengthBlend, to, frames);
}

void start_spring_blend(ChainLink& l, float to, uint32_t frames) {
  start_blend(l.spring, l.spring_from, l.spring_to, l.spring_frames, l.spring_total, l.flags,
              kLinkSpringBlend, to, frames);
}

}  // namespace

// Wipes the whole link, pointers, flags and hold included, so it has to run before any wiring. The
// two follow shares add up to 1, which lets chain_link_distance close the full error of a free
// link in one call.
void chain_link_init(ChainLink* link, float length, float follow) {
  *link = ChainLink{};
  link->base_length = link->length = link->length_from = link->length_to = length;
  link->base_spring = link->spring = link->spring_from = link->spring_to = kSpring;
  link->gravity = kGravity;
  link->damping = kDamping;
  link->friction = kFriction;
  link->bounce = kBounce;
  link->follow[0] = follow;
  link->follow[1] = 1.0f - follow;
}

void chain_setup(JointChain* chain, Model* model, uint32_t first, uint32_t last,
                 const Vec4& root_offset, float root_length, float tip_length, uint8_t kind,
                 float follow, uint8_t iterations) {
  if (chain == nullptr || model == nullptr || first > last || last >= kChainJointSlots ||
      last >= model->joint_count) {
    jchain::report_bad_chain();
    // Marked refused: without its model the chain answers 0 and writes nothing, so links of an
    // earlier set-up of this record do not go on running.
    if (chain != nullptr) {
      chain->model = nullptr;
      chain->flags = 0;
    }
    return;
  }
  chain->root_offset = Vec4{root_offset.x, root_offset.y, root_offset.z, 1.0f};
  chain->model = model;
  // Leaves kChainInitialised and kChainActive clear, so a repeated set-up also drops the state of
  // the earlier one.
  chain->flags = 0;
  chain->mode = kChainModeFollow;
  chain->first = uint8_t(first);
  chain->last = uint8_t(last);
  chain->kind = kind;
  chain->iterations = iterations;
  for (uint32_t j = first; j <= last; ++j) model_joint(model, j)->flags |= kJointChainDriven;

  ChainLink& root = chain->root;
  chain_link_init(&root, calc_vec_length(chain->root_offset), follow);
  root.bone_length = root_length;
  root.anchor = emu::cptr<Mat4>(anchor_of(model, first));
  root.predecessor = translation_of(root.anchor.addr);
  root.successor = &chain->joints[first];

  for (uint32_t j = first; j <= last; ++j) {
    ChainLink& l = chain->joints[j];
    // length reaches back to the predecessor, bone_length on to the successor. For joints 3 to 5,
    // joint 3 gets root_length and the bind length of 4, joint 4 the bind lengths of 4 and 5, and
    // joint 5 the bind length of 5 and tip_length.
    chain_link_init(&l, j == first ? root_length : bind_bone_length(model, j), follow);
    l.bone_length = j == last ? tip_length : bind_bone_length(model, j + 1);
    l.joint_matrix = pchain::world_of(model, j);
    l.model_joint = model_joint(model, j);
    l.anchor = emu::cptr<Mat4>(anchor_of(model, j));
    l.predecessor = j == first ? &root.position : &chain->joints[j - 1].position;
    l.successor = j == last ? &chain->tip : &chain->joints[j + 1];
    // Two links back, so the line from spring_origin to spring_base is the bone before this one.
    // It reads the previous joint's predecessor, so the loop must go upwards.
    l.spring_origin = j == first ? root.predecessor : chain->joints[j - 1].predecessor;
  }

  ChainLink& tip = chain->tip;
  chain_link_init(&tip, tip_length, follow);
  tip.bone_length = 0.0f;
  tip.anchor = pchain::world_of(model, last);
  tip.predecessor = &chain->joints[last].position;
  // The link of the last joint's parent; with a one-joint chain that parent has no link of its
  // own, and the root stands where it would be.
  const uint8_t parent = model_joint(model, last)->parent;
  tip.spring_origin =
      parent >= first && parent < last ? &chain->joints[parent].position : &root.position;

  // The root gets a base but no origin, so chain_link_constrain applies no spring to it.
  for (ChainLink* l : {&root, &tip}) l->spring_base = l->predecessor;
  for (uint32_t j = first; j <= last; ++j)
    chain->joints[j].spring_base = chain->joints[j].predecessor;

  if (kind == 1) {
    // The last joint follows the tip in full: an error of 2 moves the joint by 2 and a free tip
    // not at all.
    tip.follow[0] = 1.0f;
    tip.follow[1] = 0.0f;
  }
  // The root never moves: the first joint link takes all of its own correction.
  chain->joints[first].follow[0] = 0.0f;
  chain->joints[first].follow[1] = 1.0f;
}

void chain_blend_length(JointChain* chain, int32_t selector, float length, uint32_t frames) {
  each_unlocked(chain, selector, kLinkLengthLocked,
                [&](ChainLink& l) { start_length_blend(l, length, frames); });
}

void chain_restore_length(JointChain* chain, int32_t selector, uint32_t frames) {
  // Each link aims at its own base_length as it is now; changing the base later does not redirect
  // a running blend.
  each_unlocked(chain, selector, kLinkLengthLocked,
                [&](ChainLink& l) { start_length_blend(l, l.base_length, frames); });
}

void chain_blend_spring(JointChain* chain, int32_t selector, float spring, uint32_t frames) {
  each_unlocked(chain, selector, kLinkSpringLocked,
                [&](ChainLink& l) { start_spring_blend(l, spring, frames); });
}

void chain_restore_spring(JointChain* chain, int32_t selector, uint32_t frames) {
  each_unlocked(chain, selector, kLinkSpringLocked,
                [&](ChainLink& l) { start_spring_blend(l, l.base_spring, frames); });
}

int32_t chain_blend_done(JointChain* chain, int32_t selector) {
  bool running = false;
  jchain::for_each_link(chain, selector,
                        [&](ChainLink& l) { running |= (l.flags & kLinkLengthBlend) != 0; });
  // Spring blends do not count, and a selector that names no link answers 1. The flag falls one
  // step after the value lands, so the answer turns to 1 a step late.
  return running ? 0 : 1;
}

namespace {
void set_each(JointChain* chain, int32_t selector, float ChainLink::*field, float v) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) { l.*field = v; });
}
}  // namespace

// Leaves the current length alone; the new base takes effect through chain_restore_length.
void chain_set_base_length(JointChain* c, int32_t s, float v) {
  set_each(c, s, &ChainLink::base_length, v);
}
void chain_set_base_spring(JointChain* c, int32_t s, float v) {
  set_each(c, s, &ChainLink::base_spring, v);
}
void chain_set_gravity(JointChain* c, int32_t s, float v) {
  set_each(c, s, &ChainLink::gravity, v);
}
void chain_set_damping(JointChain* c, int32_t s, float v) {
  set_each(c, s, &ChainLink::damping, v);
}
// The value is the share of speed kept on contact: 0.1 leaves a tenth, so a smaller value grips
// more.
void chain_set_ground_friction(JointChain* c, int32_t s, float v) {
  set_each(c, s, &ChainLink::friction, v);
}
void chain_set_radius(JointChain* c, int32_t s, float v) { set_each(c, s, &ChainLink::radius, v); }
void chain_set_bounce(JointChain* c, int32_t s, float v) { set_each(c, s, &ChainLink::bounce, v); }

// Also replaces the special shares chain_setup gave the first joint link, and the tip of kind 1,
// when the selector names them.
void chain_set_follow(JointChain* chain, int32_t selector, float f) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) {
    l.follow[0] = f;
    l.follow[1] = 1.0f - f;
  });
}

void chain_set_link_flags(JointChain* chain, int32_t selector, uint32_t bits) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) { l.flags |= bits; });
}

void chain_clear_link_flags(JointChain* chain, int32_t selector, uint32_t bits) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) { l.flags &= ~bits; });
}

void chain_set_link_plane(JointChain* chain, int32_t selector, const Vec4& plane) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) { l.plane = plane; });
}

void chain_scale_velocity(JointChain* chain, int32_t selector, float factor) {
  jchain::for_each_link(chain, selector, [&](ChainLink& l) {
    l.velocity.x *= factor;
    l.velocity.y *= factor;
    l.velocity.z *= factor;
  });
}

float chain_total_length(const JointChain* chain) {
  float total = chain->tip.length;
  for (uint32_t j = chain->first; j <= chain->last && j < kChainJointSlots; ++j)
    total += chain->joints[j].length;
  return total;
}

void chain_bind_set(JointChain* chain, GameObject* object, Mat4* joint_matrix, Vec4* points,
                    uint32_t count, uint32_t first) {
  ChainOwnerBlock& o = chain->owner;
  o.target = object;
  o.target_matrix = joint_matrix;
  // Only the address is kept, so the points must stay in place until the release.
  o.path = points;
  // Capped before the cast: a count of 300 cut to 8 bits would be 44.
  o.path_count = uint8_t(count > 8 ? 8 : count);
  o.path_start = uint8_t(first);
}

void chain_bind_start(JointChain* chain) {
  chain->mode = kChainModeWrap;
  // A spring of 1.0 makes chain_link_pull_to_target land on the target in one call. Links with
  // kLinkSpringLocked keep their own spring, and base_spring is untouched for a later restore.
  chain_blend_spring(chain, kChainJoints, 1.0f, 0);
  chain_blend_spring(chain, kChainTip, 1.0f, 0);
}

void chain_bind_release(JointChain* chain) {
  // Mode 0 is kChainModeSimulate; any other mode, bound or not, is ended here. The springs keep
  // their present value until chain_restore_spring or another blend changes them.
  if (chain->mode == 0) return;
  chain->mode = kChainModeSimulate;
  ChainOwnerBlock& o = chain->owner;
  o.target = {};
  o.target_matrix = {};
  o.path = {};
  o.path_count = 0;
  o.path_start = 0;
}
