// Chain weapons: binding, targets, the pull, the release, going slack, the grab and the owner's
// corrections of the links' motion.
#include <cmath>

#include "base/calc.h"
#include "class/c_jchain_internal.h"
#include "class/c_pchain_vec.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/chain_weapon.h"
#include "game/player/chain_weapon_internal.h"
#include "game/player/character_records.h"
#include "game/player/player_services.h"
#include "sdk/vu0_math.h"

using pchain::sub;

namespace chain_weapon {

void hold(ChainLink& link, uint32_t held) { link.hold = link.hold_after_blend = held; }

// The blend flag is dropped with the write, because a blend still running would go on changing the
// length.
void set_length_now(ChainLink& l, float length) {
  l.length = length;
  l.flags &= ~kLinkLengthBlend;
}

void set_spring_now(ChainLink& l, float spring) {
  l.spring = spring;
  l.flags &= ~kLinkSpringBlend;
}

void slow_once(ChainLink& l, float factor) {
  l.flags |= kLinkVelocityFactorOnce;
  l.velocity_factor = factor;
}

// The result points into the caller's storage, which must outlive its use. A null character or one
// without an active motion gives null.
const Vec4* owner_plane(GameObject* character, Vec4& storage) {
  if (character == nullptr || !character->motion_links.motion_current) return nullptr;
  const MotionController* c = character->motion_links.motion_current.get();
  if (c->plane_valid != 0) return nullptr;
  storage = Vec4{c->plane[0], c->plane[1], c->plane[2], c->plane[3]};
  return &storage;
}

}  // namespace chain_weapon

using namespace chain_weapon;

namespace {

// Compared with the part's kind through owner_kind, which gives 0 without a part and so leads to
// the default branches.
constexpr uint8_t kKindWhip = 17, kKindHook = 18, kKindFlail = 21;
constexpr uint8_t kKindLong = 16, kKindLongB = 27;
// The flail is held at joint 5 instead of its last joint; the pull and the release must name the
// same one.
constexpr uint32_t kFlailHeldJoint = 5;
constexpr float kFlailLengthCut = 120.0f;
constexpr float kSlackSpring = 0.1f;
constexpr float kSlackFactor = 0.2f;

// Both ends are inclusive: first 1 and last 8 give 8. The pull divides by this, so it must not be
// 0.
uint32_t joint_count(const JointChain* c) { return uint32_t(c->last - c->first + 1); }

// An index past the slots falls back to slot 0 instead of reading outside the array.
ChainLink& joint(JointChain* c, uint32_t j) { return c->joints[j < kChainJointSlots ? j : 0]; }

void place_at(ChainLink& l, const Vec4& q, float lift = 0.0f) {
  l.position = Vec4{q.x, q.y + lift, q.z, 1.0f};
}

float link_distance(JointChain* c, uint32_t a, uint32_t b) {
  return calc_vec_distance(joint(c, a).position, joint(c, b).position);
}

}  // namespace

// The player object is looked up once, at the time of binding.
void chain_bind_owner(JointChain* chain, GameObject* part, uint8_t first_path_link,
                      uint8_t last_path_link, uint8_t hit_slot) {
  chain_part_bind(chain, obj_player(), part, first_path_link, last_path_link, hit_slot);
}

void chain_part_bind(JointChain* chain, GameObject* character, GameObject* part,
                     uint8_t first_path_link, uint8_t last_path_link, uint8_t hit_slot) {
  ChainOwnerBlock& o = chain->owner;
  // Clears the target, path and pull point of an earlier binding, so targets have to be set after
  // the bind.
  o = ChainOwnerBlock{};
  o.character = character;
  o.part = part;
  o.first_path_link = first_path_link;
  o.last_path_link = last_path_link;
  o.hit_slot = hit_slot;
}

void chain_set_target(JointChain* chain, GameObject* target, Mat4* target_matrix, Vec4* points,
                      uint8_t count, uint8_t start) {
  ChainOwnerBlock& o = chain->owner;
  o.target = target;
  // The matrix and the points are kept by address and read again on each wrap frame, so both must
  // stay valid while the wrap lasts.
  o.target_matrix = target_matrix;
  o.path = points;
  // A count of 12 is stored as 8. The start index is stored unchecked; the path code uses 0 when
  // it lies past the count.
  o.path_count = count <= kChainPathPoints ? count : uint8_t(kChainPathPoints);
  o.path_start = start;
}

void chain_part_set_target(JointChain* chain, GameObject* target, Mat4* target_matrix, Vec4* points,
                           uint8_t count, uint8_t start) {
  chain_set_target(chain, target, target_matrix, points, count, start);
}

// Spreads the total length over the joints by weapon kind, blends to it over the given frames, and
// fixes one joint at the point. The point must not be null: it is read here and, through its kept
// address, on each pull frame.
void chain_pull_to(JointChain* chain, Vec4* point, uint32_t frames, float total) {
  const uint8_t kind = owner_kind(chain);
  const uint32_t n = frames;
  const Vec4 q = *point;
  switch (kind) {
    case kKindWhip:
      // All joints share the total equally: 400 over joints 1-8 blends each to 50. Their springs
      // fade to 0 for the length of the pull.
      chain_blend_length(chain, kChainJoints, total / float(joint_count(chain)), n);
      chain_restore_length(chain, kChainTip, n);
      chain_blend_spring(chain, kChainJoints, 0.0f, n);
      hold(joint(chain, chain->last), 1);
      place_at(joint(chain, chain->last), q);
      break;
    case kKindHook: {
      // The last joint is held and takes no share, so the divisor is one less: 350 over joints 1-8
      // gives joints 1-7 a length of 50 each.
      const float each =
          chain->last > chain->first ? total / float(chain->last - chain->first) : total;
      for (uint32_t j = chain->first; j < chain->last; ++j)
        chain_blend_length(chain, int32_t(j), each, n);
      chain_restore_length(chain, kChainTip, n);
      chain_restore_spring(chain, kChainJoints, n);
      hold(joint(chain, chain->last), 1);
      place_at(joint(chain, chain->last), q);
      hold(chain->tip, 1);
      // The tip sits 1 unit above the held joint, so the two links do not share a position.
      // chain_pull_step repeats this offset.
      place_at(chain->tip, q, 1.0f);
      // The ground flag and the kind set here last until chain_release puts them back.
      chain->tip.flags |= kLinkNoGround;
      chain->kind = 0;
      chain_set_link_flags(chain, kChainAll, kLinkSkipVelocityOnce);
      break;
    }
    case kKindFlail: {
      // All joints go back to their own length first; the loop below then overrides joints 1-4. In
      // the other order the restore would cancel the pull.
      chain_restore_length(chain, kChainJoints, n);
      chain_restore_length(chain, kChainTip, n);
      // From 120 up, joints 2-4 get 50, 40 and 30 on top of an equal quarter of the rest. A total
      // of 200 gives t = 20 and lengths 20, 70, 60 and 50, which add up to 200 again; a total of
      // 80 gives 20 each.
      const bool long_pull = total >= kFlailLengthCut;
      const float t = (long_pull ? total - kFlailLengthCut : total) * 0.25f;
      const float extra[4] = {0.0f, 50.0f, 40.0f, 30.0f};
      for (uint32_t j = 1; j <= 4; ++j)
        chain_blend_length(chain, int32_t(j), t + (long_pull ? extra[j - 1] : 0.0f), n);
      chain_restore_spring(chain, kChainJoints, n);
      // Again an override of the restore above: joints 1-4 and the tip fade to 0, joints from 5 on
      // return to their own spring.
      for (uint32_t j = 1; j <= 4; ++j) chain_blend_spring(chain, int32_t(j), 0.0f, n);
      chain_blend_spring(chain, kChainTip, 0.0f, n);
      hold(joint(chain, kFlailHeldJoint), 1);
      place_at(joint(chain, kFlailHeldJoint), q);
      break;
    }
    default:
      // Shares the length as the whip does, but the springs return to their own values.
      chain_blend_length(chain, kChainJoints, total / float(joint_count(chain)), n);
      chain_restore_length(chain, kChainTip, n);
      chain_restore_spring(chain, kChainJoints, n);
      hold(joint(chain, chain->last), 1);
      place_at(joint(chain, chain->last), q);
      break;
  }
  chain->owner.pull_target = point;
  chain->mode = kChainModePull;
}

// Rereads the point, so a moving point carries the held links along. Links without the hold bit
// are left to the simulation that follows.
void chain_pull_step(JointChain* chain) {
  if (!chain->owner.pull_target) return;
  const Vec4 q = *chain->owner.pull_target;
  jchain::for_each_link(chain, kChainJoints, [&](ChainLink& l) {
    if (l.hold & 1) place_at(l, q);
  });
  if (chain->tip.hold & 1) {
    place_at(chain->tip, q);
    if (owner_kind(chain) == kKindHook) chain->tip.position.y += 1.0f;
  }
}

void chain_hook_apply(JointChain* chain, uint8_t hit_kind) {
  if (chain == nullptr) return;
  ChainOwnerBlock& o = chain->owner;
  GameObject* part = o.part.get();
  GameObject* target = o.target.get();
  // Both part and target must still be valid, otherwise nothing is changed, not even the flags.
  if (part == nullptr || target == nullptr || !obj_is_valid(part) || !obj_is_valid(target)) return;
  // The two flags change together: while the wrap's volume block is set, attack() returns before
  // it looks at the pending grab.
  chain->flags = (chain->flags | kChainGrabPending) & ~kChainVolumesOffWrap;
  if (GameObject* owner = o.character.get()) static_cast<ActorObject*>(owner)->action_code = hit_kind;
  // Copied by value, so it keeps the joint's placement at the moment of the hook while the target
  // moves on.
  if (const Mat4* m = o.target_matrix.get()) o.saved_target = *m;
}

// Undoes chain_pull_to by kind, so the part must still have the kind it had at the pull for the
// right joint to be freed. The mode changes at once, while lengths and springs blend back over the
// next 7 or 8 frames.
void chain_release(JointChain* chain) {
  switch (owner_kind(chain)) {
    case kKindWhip:
      hold(joint(chain, chain->last), 0);
      chain_restore_length(chain, kChainAll, 8);
      // The whip's springs come from the character's profile instead of the links' own values.
      pl_chain_spring_profile(chain->owner.character.get(), 8);
      break;
    case kKindHook:
      hold(joint(chain, chain->last), 0);
      hold(chain->tip, 0);
      chain_restore_length(chain, kChainAll, 8);
      chain_restore_spring(chain, kChainAll, 7);
      chain->tip.flags &= ~kLinkNoGround;
      chain->kind = 1;
      break;
    case kKindFlail:
      hold(joint(chain, kFlailHeldJoint), 0);
      chain_restore_length(chain, kChainAll, 8);
      chain_restore_spring(chain, kChainAll, 7);
      break;
    default:
      hold(joint(chain, chain->last), 0);
      chain_restore_length(chain, kChainAll, 8);
      chain_restore_spring(chain, kChainAll, 8);
      break;
  }
  chain->mode = kChainModeSimulate;
}

namespace {

// Every joint link from first to last (inclusive) at the length, spring by joint, slowed once.
template <typename SpringOf>
void slack_links(JointChain* chain, uint32_t last, float length, SpringOf spring_of) {
  // Length and spring are set without a blend, so the chain goes loose on this very frame. The
  // second bound keeps a larger last inside the chain.
  for (uint32_t j = chain->first; j <= last && j <= chain->last; ++j) {
    ChainLink& l = chain->joints[j];
    set_length_now(l, length);
    set_spring_now(l, spring_of(j));
    slow_once(l, kSlackFactor);
  }
}

void end_wrap(JointChain* chain, uint32_t mode) {
  // Clearing the wrap's volume block lets attack() reach the hit window again.
  chain->flags &= ~(kChainWrapping | kChainVolumesOffWrap);
  chain->mode = mode;
}

}  // namespace

// Measures the straight distance between two links and gives the joints a fixed share of it as
// their new length. A chain already simulating is left alone, so its lengths are not measured and
// cut again.
void chain_slacken(JointChain* chain) {
  if (chain->mode == kChainModeSimulate) return;
  const auto flat = [](uint32_t) { return kSlackSpring; };
  float tip_factor = 0.0f;
  switch (owner_kind(chain)) {
    case kKindLong:
    case kKindLongB:
      // A fourteenth of the distance, then 0.8 of that: 140 between joints 3 and 8 gives a length
      // of 8.
      slack_links(chain, chain->last, link_distance(chain, 3, 8) * 0.071428575f * 0.8f, flat);
      tip_factor = 0.2f;
      break;
    case kKindWhip:
      // A ninth, then 0.75: a distance of 180 gives 15.
      slack_links(chain, chain->last, link_distance(chain, 1, 8) * 0.11111111f * 0.75f, flat);
      tip_factor = 0.2f;
      break;
    case kKindHook: {
      // Measured from the root to joint 4: 90 gives 90 / 9 * 0.7 = 7. The last joint keeps its
      // length and spring.
      const float l = calc_vec_distance(chain->root.position, joint(chain, 4).position);
      if (chain->last > chain->first)
        slack_links(chain, chain->last - 1u, l * 0.11111111f * 0.7f, flat);
      tip_factor = 0.4f;
      break;
    }
    case kKindFlail:
      // A distance of 100 gives 100 * 0.2 * 0.9 = 18. Only joints 1-4 go soft; those beyond get
      // spring 1.
      slack_links(chain, chain->last, link_distance(chain, 1, 4) * 0.2f * 0.9f,
                  [](uint32_t j) { return j <= 4 ? kSlackSpring : 1.0f; });
      tip_factor = 0.2f;
      break;
    // Other kinds keep their links as they are; only the wrap flags and the mode change.
    default:
      break;
  }
  if (tip_factor > 0.0f) slow_once(chain->tip, tip_factor);
  // A chain that was following stays so; each other mode ends in free simulation.
  end_wrap(chain, chain->mode == kChainModeFollow ? kChainModeFollow : kChainModeSimulate);
}

// Uses the whip's measure for each kind of part and ends in follow mode, whatever the mode was
// before.
void chain_part_slacken(JointChain* chain) {
  if (chain->mode == kChainModeSimulate) return;
  slack_links(chain, chain->last, link_distance(chain, 1, 8) * 0.11111111f * 0.75f,
              [](uint32_t) { return kSlackSpring; });
  slow_once(chain->tip, kSlackFactor);
  end_wrap(chain, kChainModeFollow);
}

void chain_grab(JointChain* chain, uint8_t attack_row) {
  ChainOwnerBlock& o = chain->owner;
  GameObject* part = o.part.get();
  if (!obj_is_valid(part) || !obj_is_valid(o.target.get())) return;
  // As in chain_hook_apply, the volume block must go for the pending grab to be taken up by the
  // next weapon frame.
  chain->flags = (chain->flags & ~kChainVolumesOffWrap) | kChainGrabPending;
  if (GameObject* character = o.character.get()) pl_block_of(character)->attack_row = attack_row;
  PartObject* p = static_cast<PartObject*>(part);
  // With the latch at 0 the grab counts as a new opening, even if an attack window was open when
  // it came.
  p->attack_latch = 0;
  p->attack_found = 0;
  if (o.target_matrix) o.saved_target = *o.target_matrix;
}

void chain_impact_damp(JointChain* chain) {
  const GameObject* part = chain->owner.part.get();
  // In part states 6 and 7 the impact changes nothing.
  if (part && (part->state == 6 || part->state == 7)) return;
  // Joint springs go back to their base at once; the tip's spring is not touched here.
  jchain::for_each_link(chain, kChainJoints,
                        [](ChainLink& l) { set_spring_now(l, l.base_spring); });
  const auto damp = [](ChainLink& l) {
    // Previous is set to the present position, so the move up to the impact is not taken for speed
    // again. The velocity keeps a tenth: 20 becomes 2.
    l.previous = l.position;
    l.velocity = Vec4{l.velocity.x * 0.1f, l.velocity.y * 0.1f, l.velocity.z * 0.1f, 0.0f};
  };
  jchain::for_each_link(chain, kChainJoints, damp);
  damp(chain->tip);
}

namespace chain_weapon {

void settle(JointChain* chain, const Vec4* plane) { chain_links_settle(chain, plane); }

}  // namespace chain_weapon

void chain_settle(JointChain* chain, const Vec4* plane) { settle(chain, plane); }
void chain_part_settle(JointChain* chain, const Vec4* plane) { settle(chain, plane); }

// Turns all links to one direction while each keeps its own speed times the factor: a link at
// speed 10 with factor 0.5 leaves at 5.
void chain_redirect_velocity(JointChain* chain, const Vec4& direction, float factor) {
  GameObject* character = chain->owner.character.get();
  const int32_t yaw = character ? pl_block_of(character)->yaw12 : 0;
  Mat4 r;
  // The angle has 4096 steps to a turn, so 2048 adds half a turn: at yaw 0 a direction of +z comes
  // out as -z, and y is unchanged.
  calc_rot_matrix_y(r, yaw + 2048);
  Vec4 turned, u;
  Vu0ApplyMatrix(turned, r, Vec4{direction.x, direction.y, direction.z, 0.0f});
  // A zero direction cannot be normalised; the velocities then stay as they were.
  if (!pchain::normalise(u, turned)) return;
  const auto redirect = [&](ChainLink& l) {
    const float speed = calc_vec_length(l.velocity) * factor;
    l.velocity = Vec4{u.x * speed, u.y * speed, u.z * speed, 0.0f};
  };
  jchain::for_each_link(chain, kChainJoints, redirect);
  redirect(chain->tip);
}

int32_t chain_report_landing(JointChain* chain) {
  // The flag stays set after the report and is not cleared here, so later landings give 0 until it
  // is cleared elsewhere. The tip's landing does not count.
  if ((chain->flags & kChainLandingReported) != 0) return 0;
  bool landed = false;
  jchain::for_each_link(chain, kChainJoints,
                        [&](ChainLink& l) { landed |= (l.flags & kLinkHardLanding) != 0; });
  if (!landed) return 0;
  chain->flags |= kChainLandingReported;
  return 1;
}

void chain_bounce_damp(JointChain* chain) {
  jchain::for_each_link(chain, kChainJoints, [](ChainLink& l) {
    l.velocity.x *= 0.4f;
    l.velocity.z *= 0.4f;
    // The absolute value sends a falling link upward: -10 and +10 both become 4.
    l.velocity.y = 0.4f * std::fabs(l.velocity.y);
  });
  jchain::for_each_link(chain, kChainJoints,
                        [](ChainLink& l) { set_spring_now(l, l.base_spring); });
  // For the tip only the spring is reset; its velocity is left alone.
  set_spring_now(chain->tip, chain->tip.base_spring);
}
