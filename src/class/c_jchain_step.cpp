// Joint chains: the frame step (first-frame pose reset, following the animation, the free
// simulation) and writing the links back into the model's matrices.
#include "class/c_jchain.h"
#include "class/c_jchain_internal.h"
#include "class/c_model.h"
#include "class/c_pchain_vec.h"
#include "sdk/vu0_math.h"

using pchain::add;
using pchain::scale;
using pchain::sub;

namespace {

Model* model_of(JointChain* chain) { return chain->model.get(); }

Vec4 point_in(const Mat4& m, const Vec4& p) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, p);
  return out;
}

// (0, 0, tip base rest length, 1) in the tip's anchor.
Vec4 tip_rest_position(const ChainLink& tip) {
  return point_in(*tip.anchor, Vec4{0.0f, 0.0f, tip.base_length, 1.0f});
}

// The joint matrix from the joint's local matrix in its anchor; the link sits at its translation.
void place_on_pose(ChainLink& l) {
  Vu0MultiplyMatrix(*l.joint_matrix, *l.anchor, l.model_joint->local);
  l.position = l.joint_matrix->row[3];
  l.position.w = 1.0f;
}

// Visits the joint links in ascending order, which chain_straighten needs because it lays each
// link out from its predecessor. The second bound stops at the end of the joints array when last
// lies beyond it, and nothing runs when first is greater than last.
template <typename F>
void each_joint_link(JointChain* chain, F&& f) {
  for (uint32_t j = chain->first; j <= chain->last && j < kChainJointSlots; ++j)
    f(chain->joints[j]);
}

// Adds a whole frame of gravity to the velocity, then takes half of it back from the position, so
// a frame covers v + g/2. From rest with gravity -2, the velocity becomes -2 and y drops by 1.
// Pinned or held links stay put.
void fall(ChainLink& l) {
  if ((l.flags & kLinkPinned) != 0 || l.hold != 0) return;
  l.velocity.y += l.gravity;
  l.position.x += l.velocity.x;
  l.position.y += l.velocity.y;
  l.position.z += l.velocity.z;
  l.position.y -= l.gravity / 2.0f;
}

void step_link(ChainLink& l, const Vec4* plane) {
  chain_link_blend_length_step(&l);
  chain_link_blend_spring_step(&l);
  fall(l);
  chain_link_constrain(&l, plane);
}

// The distance correction runs last, so it has the final say over what the constraint did.
void final_pass(ChainLink& l, const Vec4* plane) {
  if ((l.flags & kLinkNoFinalPass) != 0) return;
  chain_link_constrain(&l, plane);
  chain_link_distance(&l);
}

}  // namespace

// Previous and current positions are made equal and the joint and tip velocities zeroed, so the
// first step does not see a jump from the old positions.
void chain_reset_pose(JointChain* chain, const Vec4* plane) {
  ChainLink& root = chain->root;
  root.position = root.previous = point_in(*root.anchor, chain->root_offset);
  each_joint_link(chain, [&](ChainLink& l) {
    place_on_pose(l);
    if ((chain->flags & kChainNoResetClamp) == 0 && plane != nullptr) {
      // The link's centre has to stay one radius above the plane: with the plane at 10 and a
      // radius of 3, a link at y 11 is lifted to 13.
      const float floor = jchain::plane_height(*plane, l.position.x, l.position.z) + l.radius;
      if (l.position.y < floor) l.position.y = floor;
    }
    l.previous = l.position;
    l.velocity = Vec4{};
  });
  chain->tip.position = chain->tip.previous = tip_rest_position(chain->tip);
  chain->tip.velocity = Vec4{};
}

// Old positions are saved before anything moves, and the velocities wait until the joint links and
// the tip all stand in the new pose.
void chain_follow_pose(JointChain* chain) {
  jchain::for_each_link(chain, kChainAll, [](ChainLink& l) { l.previous = l.position; });
  chain->root.position = point_in(*chain->root.anchor, chain->root_offset);
  each_joint_link(chain, place_on_pose);
  chain->tip.position = tip_rest_position(chain->tip);
  each_joint_link(chain, [](ChainLink& l) { chain_link_velocity(&l); });
  chain_link_velocity(&chain->tip);
}

// Keeps only the direction from root to tip and lays the chain along it at its full length: root
// at 0, tip at y -30 and a total of 20 put the tip at -20. Without a usable direction the chain is
// left alone.
void chain_straighten(JointChain* chain) {
  const float total = chain_total_length(chain);
  Vec4 u;
  if (!pchain::normalise(u, sub(chain->tip.position, chain->root.position))) return;
  const Vec4 root = chain->root.position;
  chain->tip.position =
      Vec4{root.x + total * u.x, root.y + total * u.y, root.z + total * u.z, chain->tip.position.w};
  each_joint_link(chain, [&](ChainLink& l) {
    const Vec4 p = add(*l.predecessor, scale(u, l.length));
    l.position = Vec4{p.x, p.y, p.z, l.position.w};
  });
}

void chain_simulate(JointChain* chain, const Vec4* plane) {
  // These flags describe one step only, so they are cleared before the links move;
  // chain_links_settle later picks its damping by kLinkTouching.
  constexpr uint32_t kFrameFlags = kLinkTouching | kLinkHardLanding;
  chain->root.previous = chain->root.position;
  jchain::for_each_link(chain, kChainJoints, [](ChainLink& l) {
    l.previous = l.position;
    l.flags &= ~kFrameFlags;
  });
  chain->tip.previous = chain->tip.position;
  chain->tip.flags &= ~kFrameFlags;

  chain->root.position = point_in(jchain::unscaled(*chain->root.anchor), chain->root_offset);
  each_joint_link(chain, [&](ChainLink& l) { step_link(l, plane); });
  step_link(chain->tip, plane);

  if (chain->kind == 1 &&
      calc_vec_distance(chain->root.position, chain->tip.position) > chain_total_length(chain))
    chain_straighten(chain);

  // Correcting one link changes the distance to the next, so the sweep from first link to tip is
  // repeated. With zero iterations only final_pass corrects distances.
  for (uint32_t i = 0; i < chain->iterations; ++i) {
    each_joint_link(chain, [](ChainLink& l) { chain_link_distance(&l); });
    chain_link_distance(&chain->tip);
  }
  each_joint_link(chain, [&](ChainLink& l) { final_pass(l, plane); });
  final_pass(chain->tip, plane);

  each_joint_link(chain, [](ChainLink& l) {
    chain_link_write_position(&l);
    chain_link_velocity(&l);
    chain_link_orient(&l);
  });
  chain_link_velocity(&chain->tip);
}

// Returns 0 when no step ran (no chain, no model or not active), 1 after a step and 2 for an
// active chain in another mode. The pose reset comes before the active test, so an inactive chain
// is initialised too.
int32_t chain_update(JointChain* chain, const Vec4* plane) {
  if (chain == nullptr || !chain->model) return 0;
  if ((chain->flags & kChainInitialised) == 0) {
    chain->flags |= kChainInitialised;
    chain_reset_pose(chain, plane);
  }
  if ((chain->flags & kChainActive) == 0) return 0;
  switch (chain->mode) {
    case kChainModeSimulate:
      chain_simulate(chain, plane);
      return 1;
    case kChainModeFollow:
      chain_follow_pose(chain);
      return 1;
    default:
      return 2;
  }
}

namespace {

// The joint the root hangs from turns toward the first joint link; its own skinning follows.
void orient_root_joint(JointChain* chain, Model* m, Mat4* skin) {
  const uint8_t hung_from = model_joint(m, chain->first)->parent;
  if (hung_from >= m->joint_count) return;  // the root hangs from the model's root matrix
  const ChainLink& root = chain->root;
  Mat4& world = *pchain::world_of(m, hung_from);
  if ((root.flags & kLinkNoOrient) == 0) {
    Vec4 d = sub(chain->joints[chain->first].position, world.row[3]);
    if ((root.flags & kLinkOrientBackward) != 0) d = scale(d, -1.0f);
    // The binds hold four floats per joint and this takes the third: for first = 5 that is float
    // 22.
    const float bind_z = emu::to_ptr<float>(m->binds)[4 * chain->first + 2];
    jchain::orient_along(world, d, pchain::world_of(m, 0)->row[1], (root.flags & kLinkStretch) != 0,
                         false, bind_z);
  }
  if (skin) Vu0MultiplyMatrix(skin[hung_from], world, model_joint(m, hung_from)->inverse_bind);
}

}  // namespace

void chain_write_joints(JointChain* chain) {
  if (chain == nullptr || !chain->model) return;
  Model* m = model_of(chain);
  Mat4* skin = pchain::skinning_of(m);
  orient_root_joint(chain, m, skin);
  if (skin) {
    each_joint_link(chain, [&](ChainLink& l) {
      // The slot in the joints array is also the joint's number in the model, so the pointer
      // difference indexes the skinning matrices.
      const uint32_t j = uint32_t(&l - chain->joints);
      Vu0MultiplyMatrix(skin[j], *l.joint_matrix, l.model_joint->inverse_bind);
    });
  }
  // With the flag clear, chain_update takes no step and chain_links_settle returns at once, so
  // settling has to happen before this call.
  chain->flags &= ~kChainActive;
}

void chain_links_settle(JointChain* chain, const Vec4* plane) {
  if ((chain->flags & kChainActive) == 0) return;
  // Velocity is rebuilt from the distance covered since previous, then damped: a move of -10 in y
  // gives -9 for a free tip but -1 for a touching one.
  const auto moved = [](const ChainLink& l, float touching, float free) {
    const float k = (l.flags & kLinkTouching) != 0 ? touching : free;
    const Vec4 d = sub(l.position, l.previous);
    return Vec4{d.x * k, d.y * k, d.z * k, 0.0f};
  };
  ChainLink& tip = chain->tip;
  if (tip.hold != 0) {
    tip.velocity = Vec4{0.0f, 0.0f, 0.0f, tip.velocity.w};
  } else {
    chain_link_ground(&tip, plane);
    tip.velocity = moved(tip, 0.1f, 0.9f);
  }
  // The index is signed because the loop counts down: with first = 0 an unsigned one would wrap
  // round instead of going below it.
  for (int32_t j = chain->last; j >= int32_t(chain->first); --j) {
    ChainLink& l = chain->joints[j];
    if (l.hold != 0) {
      l.velocity = Vec4{0.0f, 0.0f, 0.0f, l.velocity.w};
      continue;
    }
    chain_link_ground(&l, plane);
    if (uint32_t(j) > chain->first + 2u) {
      l.velocity = moved(l, 0.1f, 0.9f);
    } else {
      // The first three links also carry some of their predecessor's move.
      const bool t = (l.flags & kLinkTouching) != 0;
      const Vec4 own = moved(l, 0.05f, 0.8f);
      // This runs from the link's own old position to where its predecessor stands now, so it
      // includes the gap between them. A free link that moved -10 in y with d.y = 20 gets -8 + 2 =
      // -6.
      const Vec4 d = sub(*l.predecessor, l.previous);
      const float k = t ? 0.05f : 0.1f;
      l.velocity = Vec4{own.x + d.x * k, own.y + d.y * k, own.z + d.z * k, 0.0f};
    }
  }
}
