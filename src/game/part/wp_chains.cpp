/*
 * Runs the chain weapons as parts: joint chains laid over the handle model's joints, with hit
 * volumes, trails and glows driven by the owner's motion keys. On the first step init sets up the
 * chains, then the volumes, and registers the frame hook. After that main_step opens the glow
 * windows and flags the chains, and the hook steps them, writes their joints into the model and
 * refreshes the volumes. The setters called from outside change a chain's mode, lengths and
 * springs between steps. The chains live in the part's extra work, and the calls up into the
 * player's weapon code go through g_link.
 */
#include "game/part/wp_chains.h"

#include <cstring>

#include "base/calc.h"
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pad.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/flow/state_words.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"

namespace {

constexpr const char* kModule = "game\\part\\wp_chains";

// Each use tests its entry before calling it, so a part also runs with an empty link: its chain is
// then shaped but not stepped, while chain_frame still writes its joints.
ChainPartLink g_link{};

constexpr uint8_t kHitKindWeapon = 5;
constexpr uint8_t kClassTwin = 1;
constexpr uint32_t kTrailMask = 0x40000000;
constexpr uint32_t kSecondTrail = 0x2000000;
constexpr uint32_t kAttackMask = 0x80000000;
constexpr uint32_t kSecondAttack = 0x4000000;
constexpr uint32_t kPairWindow = kAttackMask | kSecondAttack;
constexpr uint8_t kTrailOwnType = 0x80;       // the owner's trail type names a trail, not a glow
constexpr uint32_t kOwnerNoGlowWindow = 0x1;  // bit of the owner's high action flags

// The chain's mode word as the setters read it.
constexpr uint32_t kReaching = kChainModeSettleFollow;  // 10
constexpr uint32_t kSlack = kChainModeFollow;           // 1
constexpr uint32_t kPreset = kChainModeSimulate;        // 0

// The rope's flash.
constexpr uint32_t kFlashActionFlag = 0x4;  // owner's low action flags
constexpr float kFlashSwing = 0.45f;
constexpr uint8_t kFlashStep = 24;
constexpr uint8_t kFlashState = 8;
constexpr float kFlashSpin = 0.2f;
constexpr uint32_t kFlashChainFlag = 0x1000;
constexpr uint32_t kFlashSound = 0x1a001204;
constexpr uint8_t kFlashDelay = 35;
constexpr uint16_t kFlashShake = 640;
constexpr int16_t kFlashShakeFrames = 10;
constexpr int kFlashPadFrames = 2;
// Attack ids of the rope, not volume numbers: while one of these rows is current, chain_frame
// shuts volumes 0 and 1.
constexpr uint8_t kRopeQuietRows[] = {83, 85};  // volumes 0 and 1 stay off

// An index into kVolumes11, whose entry 6 is the kOnOwner volume; the two have to move together.
constexpr uint8_t kBodySlot = 6;  // kind 0x11's volume on the owner's body

// One row per code path. The two-element arrays are indexed by chain, and kinds with one chain
// leave the second element at zero, which the loops up to chains do not reach.
struct Kind {
  uint8_t kind;  // the code it runs: 0x10, 0x11, 0x12 or 0x15
  uint8_t chains;
  // Inclusive model joints. Kind 0x15 splits its model into joints 1 to 10 for chain 0 and 11 to
  // 14 for chain 1. last[0] also serves as the tip joint of the kOnTip volumes.
  uint8_t first[2], last[2];  // joint ranges
  uint8_t path_first[2], path_last[2], hit_slot[2];
  uint16_t reach_length, reach_spring;  // frames of the reach
};
constexpr Kind kKinds[] = {
    {0x10, 1, {3, 0}, {17, 0}, {8, 0}, {17, 0}, {5, 0}, 16, 4},
    {0x11, 1, {1, 0}, {9, 0}, {8, 0}, {9, 0}, {5, 0}, 12, 12},
    {0x12, 1, {3, 0}, {11, 0}, {4, 0}, {10, 0}, {6, 0}, 18, 17},
    {0x15, 2, {1, 11}, {10, 14}, {4, 13}, {5, 14}, {10, 10}, 16, 8},
};

// Kind 0x1b shares the row of 0x10, so k->kind reads 0x10 for both. Code that must tell them
// apart, such as the glow choice and the attack table lookup, has to test the part's own kind.
// Null means the kind is not a chain weapon.
const Kind* kind_of(uint8_t kind) {
  if (kind == 0x1b) kind = 0x10;
  for (const Kind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

// ---- Hit volumes: one point each, on a joint of the part's model (or the owner's world
// matrix), radius by variant.
constexpr int8_t kOnOwner = -1;
constexpr int8_t kOnTip = -2;  // the last joint of the chain
// The position in a table is the volume number, which other code uses directly (kBodySlot, the
// side loops of pair_window, the quiet rope rows), so entries cannot be reordered alone. The three
// radii are picked by the part's sub.
struct Volume {
  int8_t joint;
  uint8_t rows, columns;
  float radius[3];
  Vec4 point;
  float end_radius[3];  // 0: a single point
  Vec4 end;
};
constexpr Volume kVolumes10[] = {
    {17, 1, 3, {29, 29, 29}, pt(0, 0, 0), {}, {}},
    {13, 1, 3, {28, 28, 28}, pt(0, 0, 0), {}, {}},
    {9, 1, 3, {26, 26, 26}, pt(0, 0, 0), {}, {}},
    {5, 1, 2, {24, 24, 24}, pt(0, 0, 0), {}, {}},
    {0, 1, 1, {22, 22, 22}, pt(0, 0, 0), {}, {}},
    {kOnTip, 1, 1, {50, 50, 50}, pt(0, 0, 0), {}, {}},
};
constexpr Volume kVolumes11[] = {
    {1, 1, 1, {22, 25, 28}, pt(0, 0, 0), {}, {}},
    {3, 1, 1, {22, 25, 28}, pt(0, 0, 0), {}, {}},
    {5, 1, 2, {22, 25, 28}, pt(0, 0, 0), {}, {}},
    {7, 1, 2, {22, 25, 28}, pt(0, 0, 0), {}, {}},
    {9, 1, 3, {22, 25, 28}, pt(0, 0, 0), {}, {}},
    {kOnTip, 1, 1, {50, 50, 50}, pt(0, 0, 0), {}, {}},
    {kOnOwner, 1, 1, {40, 40, 40}, pt(0, 75, 120), {}, {}},
    {0, 1, 1, {22, 22, 22}, pt(0, 0, 0), {}, {}},
};
constexpr Volume kVolumes12[] = {
    {2, 1, 1, {25, 25, 25}, pt(0, 0, 0), {}, {}},
    {4, 1, 2, {25, 28, 31}, pt(0, 0, 0), {}, {}},
    {6, 1, 2, {25, 28, 31}, pt(0, 0, 0), {}, {}},
    {8, 1, 2, {25, 28, 31}, pt(0, 0, 0), {}, {}},
    {10, 1, 2, {25, 28, 31}, pt(0, 0, 0), {}, {}},
    {11, 1, 3, {27, 32, 38}, pt(0, 0, 4), {}, {}},
    {kOnTip, 1, 1, {50, 50, 50}, pt(0, 0, 0), {}, {}},
};
// Volumes 0 to 4 follow the first attack key and 5 to 9 the second, as pair_window closes them.
// Volume 10 is in neither group.
constexpr Volume kVolumes15[] = {
    {0, 1, 1, {30, 30, 30}, pt(0, 0, 20), {}, {}},
    {0, 1, 1, {30, 30, 30}, pt(0, 0, -20), {}, {}},
    {1, 1, 1, {25, 27, 29}, pt(0, 0, 15), {}, {}},
    {2, 1, 1, {25, 27, 29}, pt(0, 0, 15), {}, {}},
    {3, 1, 1, {25, 27, 29}, pt(0, 0, 15), {}, {}},
    {11, 1, 1, {25, 27, 29}, pt(0, 0, -15), {}, {}},
    {12, 1, 1, {25, 27, 29}, pt(0, 0, -15), {}, {}},
    {13, 1, 1, {25, 27, 29}, pt(0, 0, -15), {}, {}},
    {10, 2, 2, {23, 27, 32}, pt(0, 0, 0), {22, 26, 30}, pt(0, 0, 20)},
    {14, 2, 2, {23, 27, 32}, pt(0, 0, 0), {22, 26, 30}, pt(0, 0, 20)},
    {0, 1, 1, {22, 22, 22}, pt(0, 0, 0), {}, {}},
};
constexpr uint32_t kPairFirstSide = 0x1f;    // volumes 0-4: the first blade's window
constexpr uint32_t kPairSecondSide = 0x3e0;  // volumes 5-9: the second's

template <size_t N>
void setup_volumes(PartObject* p, const Volume (&list)[N], uint8_t tip_joint) {
  // Variants above 2 share the last radius column: sub 5 takes radius[2].
  const uint32_t v = p->sub < 3 ? p->sub : 2;
  const Model* m = p->model.get();
  GameObject* owner = p->owner.get();
  // The shorter of the table and the part's own volume count wins, so a part with fewer volumes
  // drops the tail of the table.
  for (uint32_t i = 0; i < N && i < p->hit_volume_count; ++i) {
    const Volume& d = list[i];
    const Mat4* frame = nullptr;
    if (d.joint == kOnOwner)
      frame = owner && owner->model ? &owner->model->root : nullptr;
    else if (m != nullptr)
      frame = model_world_matrix(m, d.joint == kOnTip ? tip_joint : uint32_t(d.joint));
    // A volume without a matrix is reported and left out, but the loop goes on, so the others keep
    // their numbers.
    if (frame == nullptr) {
      DbgReportOnce(kModule, __LINE__);
      continue;
    }
    // Without an end radius the start point and radius are passed twice, so both ends coincide.
    // Volume 8 of kind 0x15 with sub 1 instead runs from radius 27 at the joint to radius 26 at z
    // 20.
    const bool swept = d.end_radius[v] != 0.0f;
    hit_volume_setup(p, i, d.rows, d.columns, frame, d.radius[v], &d.point,
                     swept ? d.end_radius[v] : d.radius[v], swept ? &d.end : &d.point,
                     kHitKindWeapon, kHitAttacker);
  }
}

// ---- Trail edges and glows, made at the first frame and again after an area load.
constexpr Vec4 kEdge11[2] = {pt(0, 0, 0), pt(0, 0, 14)};
constexpr Vec4 kEdge12[3][2] = {
    {pt(0, 0, 0), pt(0, 0, 16)}, {pt(0, 0, 0), pt(0, 0, 20)}, {pt(0, 0, 0), pt(0, 0, 24)}};
constexpr Vec4 kEdge15[3][4] = {
    {pt(0, 0, 0), pt(0, 0, 80), pt(0, 0, 0), pt(0, 0, -80)},
    {pt(0, 0, 0), pt(0, 0, 90), pt(0, 0, 0), pt(0, 0, -90)},
    {pt(0, 0, 0), pt(0, 0, 100), pt(0, 0, 0), pt(0, 0, -100)},
};

// The part's trail_points refer to a console copy of the points and not to the constant table
// itself; count is in points, not bytes.
Vec4* edge_copy(const Vec4* points, uint32_t count) {
  return emu::to_ptr<Vec4>(part_console_copy(points, count * uint32_t(sizeof(Vec4))));
}

// Kinds other than 0x10 and 0x1b get their trail points before their glow is spawned. As the area
// start hook runs this again, it has to depend on nothing but the part's kind and sub.
void glows_spawn(PartObject* p, const Kind& k) {
  const uint32_t v = p->sub < 3 ? p->sub : 2;
  switch (k.kind) {
    case 0x10:
      // The part's own kind is tested here because k.kind is 0x10 for weapon 0x1b too.
      fx07_spawn_part_glow(p, p->kind == 0x1b ? 27 : 0, 0);
      break;
    case 0x11:
      p->trail_points = edge_copy(kEdge11, 2);
      fx07_spawn_part_glow(p, 3, 0);
      break;
    case 0x12:
      p->trail_points = edge_copy(kEdge12[v], 2);
      fx07_spawn_part_glow(p, 9, 0);
      break;
    default:
      p->trail_points = edge_copy(kEdge15[v], 4);
      fx07_spawn_part_glow(p, 6, 0);
      fx07_spawn_part_glow(p, 21, 1);
      break;
  }
}

void glows_respawn(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (const Kind* k = kind_of(p->kind)) glows_spawn(p, *k);
}

// The owner's ground plane of its motion, or none.
const Vec4* owner_plane(const GameObject* owner, Vec4& storage) {
  const MotionController* c = owner ? owner->motion_links.motion_current.get() : nullptr;
  if (c == nullptr || c->plane_valid != 0) return nullptr;
  // The result points into the caller's storage, so that variable has to outlive the chain_update
  // call that reads the plane.
  storage = Vec4{c->plane[0], c->plane[1], c->plane[2], c->plane[3]};
  return &storage;
}

// ---- The chains' set-up.
void chain_shape(JointChain* c, const Kind& k, uint32_t i) {
  switch (k.kind) {
    case 0x10:
      chain_set_link_flags(c, kChainAll, kLinkNoGround);
      chain_set_link_flags(c, kChainJoints, kLinkStretch);
      chain_set_link_flags(c, kChainRoot, kLinkStretch);
      for (int32_t s : {kChainJoints, kChainTip}) {
        // These base values are what reach and follow restore to, so a released chain of this kind
        // goes back to links of 0.01 with no spring, not to the lengths set by the presets.
        chain_set_base_length(c, s, 0.01f);
        chain_set_base_spring(c, s, 0.0f);
      }
      chain_set_follow(c, kChainTip, 0.0f);
      chain_set_damping(c, kChainAll, 0.9f);
      break;
    case 0x11:
      chain_set_base_spring(c, kChainAll, 1.0f);
      chain_set_link_flags(c, kChainAll, kLinkNoGround | kLinkNoFinalPass);
      chain_set_link_flags(c, kChainRoot, kLinkNoOrient);
      break;
    case 0x12:
      chain_set_link_flags(c, kChainAll, kLinkNoGround | kLinkStretch);
      chain_set_link_flags(c, 11, kLinkOrientFromPredecessor);
      chain_set_link_flags(c, kChainJoints, kLinkStageGround | kLinkNoFinalPass);
      // The rope hangs heavier towards its weight: longer, stiffer links at the end.
      for (int32_t j = 8; j <= 11; ++j) {
        chain_set_base_length(c, j, 12.0f);
        chain_set_base_spring(c, j, 0.6f);
      }
      chain_set_base_spring(c, kChainTip, 0.8f);
      break;
    default:
      chain_set_link_flags(c, kChainAll, kLinkNoGround);
      // The one setting that differs between the two chains: 0.5 for the ten-joint chain, 0.7 for
      // the four-joint one.
      chain_set_base_spring(c, kChainJoints, i == 0 ? 0.5f : 0.7f);
      chain_set_damping(c, kChainAll, 0.92f);
      break;
  }
}

// Per chain the order is set-up, shape, bind: chain_shape adjusts what chain_setup has just laid
// down, and the player's weapon code is handed a finished chain. Binding happens here alone, once
// per part.
void chains_setup(PartObject* p, const Kind& k) {
  Model* m = p->model.get();
  for (uint32_t i = 0; i < k.chains; ++i) {
    JointChain* c = wp_chain_of(p, i);
    // A chain measures its links by the model's bind pose: a model without one carries none.
    if (c == nullptr || m == nullptr || m->binds == 0) {
      DbgReportOnce(kModule, __LINE__);
      return;
    }
    switch (k.kind) {
      case 0x10:
        chain_setup(c, m, k.first[i], k.last[i], Vec4{0, 0, 0.01f, 1}, 0.01f, 5.0f, 0, 0.41f, 30);
        c->flags |= kChainImpactArmed;
        break;
      case 0x11:
        chain_setup(c, m, k.first[i], k.last[i], Vec4{0, 0, 10, 1}, 10.0f, 10.0f, 0, 0.5f, 2);
        break;
      case 0x12:
        chain_setup(c, m, k.first[i], k.last[i], Vec4{0, 0, 8, 1}, 8.0f, 8.0f, 0, 0.5f, 3);
        break;
      default:
        chain_setup(c, m, k.first[i], k.last[i], Vec4{0, 0, 6, 1}, 6.0f, 6.0f, 0, 0.5f, 2);
        break;
    }
    chain_shape(c, k, i);
    if (g_link.bind) g_link.bind(c, p, k.path_first[i], k.path_last[i], k.hit_slot[i]);
  }
}

void volumes_setup(PartObject* p, const Kind& k) {
  switch (k.kind) {
    case 0x10:
      return setup_volumes(p, kVolumes10, k.last[0]);
    case 0x11:
      return setup_volumes(p, kVolumes11, k.last[0]);
    case 0x12:
      return setup_volumes(p, kVolumes12, k.last[0]);
    default:
      // The table of kind 0x15 has no kOnTip entry, so the tip joint passed here goes unread.
      return setup_volumes(p, kVolumes15, k.last[0]);
  }
}

// ---- The per-frame chain step.
void rope_flash(PartObject* p, JointChain* c, GameObject* owner) {
  // fade serves as the flash's cooldown. A flash sets it to 35, the next 35 calls only count it
  // down, and the 36th is the first that can flash again.
  if (p->fade != 0) {
    --p->fade;
    return;
  }
  if (p->hits_dealt == 0 || owner == nullptr) return;
  const PartWorld& w = part_world();
  // A missing entry reads as 0, which matches neither case below, so the flash then stays off.
  const uint32_t act = w.owner_action_flags ? w.owner_action_flags(owner) : 0;
  const uint8_t step = w.owner_action_step ? w.owner_action_step(owner) : 0;
  // The action flag is tested first: with it set the limit is 0.45 even at step 24 in state 8,
  // which alone would give 0.2. Any other action has no flash.
  float threshold;
  if (act & kFlashActionFlag)
    threshold = kFlashSwing;
  else if (step == kFlashStep && owner->state == kFlashState)
    threshold = kFlashSpin;
  else
    return;
  // Mode 0 is what preset sets, so a chain that is reaching or slack does not flash.
  if (c->mode != kPreset || !(c->flags & kFlashChainFlag)) return;
  // The speed of the chain's last link in this frame's step.
  if (calc_vec_length(c->tip.velocity) <= threshold) return;
  pad_vibrate(0, kFlashPadFrames);
  screfc_shake_request(0, kFlashShake, kFlashShake, kFlashShakeFrames);
  se_request(kFlashSound, 0, &c->tip.position, 0, 0, 0, 0);
  p->fade = kFlashDelay;
}

bool quiet_rope_row(const PartObject* p) {
  for (uint8_t r : kRopeQuietRows)
    if (uint8_t(p->attack.id) == r) return true;
  return false;
}

// Opens the trail and hit windows of the two-chain kind from the owner's motion keys. While
// kPausePlayerUpdate is set it leaves everything as it was, so a pause neither closes a window nor
// uses up a pending grab.
void pair_window(PartObject* p, GameObject* owner) {
  if (state_word_b() & kPausePlayerUpdate) return;
  const MotionController* mc = owner->motion_links.motion_current.get();
  uint32_t keys = part_motion_flags(mc);
  // One bit per trail: the first key gives 1, the second 2, both give 3.
  p->trail_mask = uint8_t(((keys & kTrailMask) ? 1 : 0) | ((keys & kSecondTrail) ? 2 : 0));
  const uint8_t trail = part_world().owner_trail_type ? part_world().owner_trail_type(owner) : 0;
  part_effect_window(p, keys, kTrailMask | kSecondTrail, trail, 2, 0);
  bool grab = false;
  for (uint32_t i = 0; i < 2; ++i)
    if (JointChain* c = wp_chain_of(p, i); c && (c->flags & kChainGrabPending)) grab = true;
  // A pending grab acts as if the first attack key were on, so part_hit_window handles the attack
  // row on a frame whose motion has no key.
  if (grab) keys |= kAttackMask;
  // Read before part_hit_window, which can change the latch; the test at the end needs the old
  // value to see the window open.
  const bool was_open = p->attack_latch != 0;
  const uint8_t row = part_owner_attack_row(owner);
  part_hit_window(p, keys, kPairWindow, wp15_window_table(), row);
  // part_hit_window is given both keys as one mask, so it does not tell the sides apart. These
  // loops then shut the side whose own key is off: with the second key alone, volumes 0 to 4 close
  // and 5 to 9 are left as they are.
  if (!(keys & kAttackMask))
    for (uint32_t s = 0; s < 5; ++s) part_volume_set(p, s, false);
  if (!(keys & kSecondAttack))
    for (uint32_t s = 5; s < 10; ++s) part_volume_set(p, s, false);
  // This has to follow the window call, which may have switched volumes on: the grab gets its
  // attack row but strikes with no volume. Clearing the flags makes a grab last one pass.
  if (grab) {
    for (uint32_t i = 0; i < 2; ++i)
      if (JointChain* c = wp_chain_of(p, i)) c->flags &= ~kChainGrabPending;
    hit_volume_deactivate_all(p);
  }
  // Vibrates on the frame the latch goes from zero to nonzero, not for as long as the window is
  // open, and stays quiet while an event runs.
  if (!was_open && p->attack_latch != 0 && (state_word_a() & kSAEventRuns) == 0)
    pad_vibrate(0, kFlashPadFrames);
}

// The part's frame hook. Parts that are ending or freed are skipped. Otherwise the chains are
// stepped and written to the model first, then the kind's own rules override the volumes, and the
// volume update comes last so that it works with this frame's joints and switches.
void chain_frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  const Kind* k = kind_of(p->kind);
  if (k == nullptr || p->routine == kRoutineEnd || p->routine == kRoutineFree) return;
  GameObject* owner = part_owner_checked(p);
  // Looked up by the part's own kind, so 0x1b gets its stronger rows although it shares the code
  // of 0x10.
  const AttackRecord* table = wp_chain_table(p->kind);
  for (uint32_t i = 0; i < k->chains; ++i) {
    JointChain* c = wp_chain_of(p, i);
    if (c == nullptr) continue;
    if (g_link.frame) g_link.frame(c, table);
    chain_write_joints(c);
  }
  JointChain* c = wp_chain_of(p, 0);
  if (c != nullptr && owner != nullptr) {
    switch (k->kind) {
      case 0x11:
        // Rows without flag bit 0 keep the body out of the strike: ids 110 to 115 are built
        // without it, so row 113 shuts volume 6 while row 83 leaves it alone.
        if (p->attack_found && !(p->attack.attack_flags & 0x1))
          part_volume_set(p, kBodySlot, false);
        break;
      case 0x12:
        rope_flash(p, c, owner);
        // Comes after the chain step, so the two volumes end the frame off even if the step
        // switched them on.
        if (quiet_rope_row(p)) {
          part_volume_set(p, 0, false);
          part_volume_set(p, 1, false);
        }
        break;
      case 0x15:
        pair_window(p, owner);
        break;
      default:
        break;
    }
  }
  part_hit_volumes_update(p);
}

// Ends a pull if there is one, then updates each chain against the owner's ground plane. init
// calls it once the chains are set up; later calls come through the wp10_follow family. An owner
// that is ending sends the part to its end routine and leaves the chains untouched.
void follow(PartObject* p, const Kind& k) {
  GameObject* owner = p->owner.get();
  if (part_owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  for (uint32_t i = 0; i < k.chains; ++i) {
    JointChain* c = wp_chain_of(p, i);
    if (c == nullptr) return;
    if (c->mode == kChainModePull) {
      // Tied to chain 0, so the owner is not told twice when both chains pull. It lets go before
      // the chain itself is released.
      if (i == 0 && g_link.owner_detach && owner) g_link.owner_detach(owner);
      if (g_link.release) g_link.release(c);
      if (k.kind == 0x10 || k.kind == 0x11) {
        // Zero frames means at once. Kinds 0x12 and 0x15 skip this and keep the lengths they had
        // during the pull.
        for (int32_t s : {kChainJoints, kChainTip}) {
          chain_restore_length(c, s, 0);
          chain_restore_spring(c, s, 0);
        }
      }
      // Leaving pull mode keeps the next call from releasing the chain again.
      c->mode = kSlack;
    }
    Vec4 storage;
    chain_update(c, owner_plane(owner, storage));
  }
  // Done on every call for these kinds, whether or not a chain was pulling.
  if (k.kind == 0x10 || k.kind == 0x11) {
    p->state = 0;
    p->sub_state = 0;
  }
}

// The player-side owner's weapon model shown.
void weapon_show(GameObject* owner) {
  if (g_link.owner_weapon_show && owner != nullptr && owner->class_id <= kClassTwin)
    g_link.owner_weapon_show(owner, 1);
}

void init(PartObject* p) {
  // Not tested for null, here or in main_step, because wp_chain_step turns away kinds without a
  // row first.
  const Kind* k = kind_of(p->kind);
  GameObject* owner = p->owner.get();
  if (part_owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const PartWorld& w = part_world();
  p->flags |= kObjVisible | kObjCameraTest;
  p->frame_hook = obj_code_register(chain_frame);
  p->area_start_hook = obj_code_register(glows_respawn);
  chains_setup(p, *k);
  volumes_setup(p, *k);
  if (w.weapon_hitstop && owner != nullptr && owner->class_id <= kClassTwin)
    p->hit_reaction = obj_code_register(w.weapon_hitstop);
  if (Model* m = p->model.get()) model_hide_group(m, 1);
  follow(p, *k);
  p->effect_flag = 0;
  // One bit per chain, so both trails start enabled on the two-chain kind; pair_window rewrites
  // the mask from the keys.
  p->trail_mask = k->chains == 2 ? 3 : 1;
  glows_spawn(p, *k);
  p->routine = kRoutineMain;
  weapon_show(owner);
}

// The part's step once it is set up. It opens the glow windows and raises the owner's chain flags
// but does not move the chains, which is left to chain_frame.
void main_step(PartObject* p) {
  const Kind* k = kind_of(p->kind);
  GameObject* owner = part_weapon_owner(p);
  if (owner == nullptr) return;
  const PartWorld& w = part_world();
  if (w.weapon_power_model && owner->class_id <= kClassTwin) w.weapon_power_model(owner, p);
  p->position = owner->position;
  const uint32_t keys = part_motion_flags(owner->motion_links.motion_current.get());
  const uint8_t trail = w.owner_trail_type ? w.owner_trail_type(owner) : 0;
  const uint32_t hi = g_link.owner_action_flags_hi ? g_link.owner_action_flags_hi(owner) : 0;
  // The player keeps no glow type of its own action: the glow window spawns the trail type's.
  constexpr uint32_t kOwnerGlow = 0;
  switch (k->kind) {
    case 0x10:
      if (!(hi & kOwnerNoGlowWindow))
        part_effect_window2(p, keys, kTrailMask, kOwnerGlow, trail, 0);
      break;
    case 0x11:
    case 0x12:
      // Bit 7 picks the kind of window and the low seven bits the trail: 0x83 opens trail 3
      // through part_effect_window, while 0x03 goes to the glow window as type 3.
      if (trail & kTrailOwnType)
        part_effect_window(p, keys, kTrailMask, trail & 0x7f, 1, 0);
      else
        part_effect_window2(p, keys, kTrailMask, kOwnerGlow, trail, 0);
      if (k->kind == 0x12) weapon_show(owner);
      break;
    // No effect window is opened here for kind 0x15: pair_window does it from the frame hook, with
    // both trail keys.
    default:
      weapon_show(owner);  // both chains' pieces
      break;
  }
  // The frame hook steps only the chains flagged this frame.
  if (g_link.owner_chain_flag)
    for (uint32_t i = 0; i < k->chains; ++i) g_link.owner_chain_flag(owner, int32_t(i));
}

// The chain's joint links and tip back to their base length and spring over the frames (at
// once for 0), and its mode word.
void reach(JointChain* c, uint32_t length_frames, uint32_t spring_frames, uint32_t mode) {
  // The root link is not selected, so it keeps its length and spring.
  for (int32_t s : {kChainJoints, kChainTip}) {
    chain_restore_length(c, s, length_frames);
    chain_restore_spring(c, s, spring_frames);
  }
  c->mode = mode;
}

// Switching on sends the chain reaching over the kind's own frames, 18 for length and 17 for
// spring on kind 0x12. Switching off restores both at once and leaves the chain slack.
void trail_set(GameObject* part, bool on, uint32_t i) {
  const Kind* k = part ? kind_of(part->kind) : nullptr;
  JointChain* c = wp_chain_of(part, i);
  if (k == nullptr || c == nullptr) return;
  if (on)
    reach(c, k->reach_length, k->reach_spring, kReaching);
  else
    reach(c, 0, 0, kSlack);
}

// The guard's presets: the joint links collapse at once, then open to the length over 8 frames.
void preset(GameObject* part, float length) {
  JointChain* c = wp_chain_of(part, 0);
  if (c == nullptr) return;
  c->mode = kPreset;
  // The order matters: the zero-frame blend first drops the links to 0.05, so the second opens
  // them from there and not from whatever length they had.
  chain_blend_length(c, kChainJoints, 0.05f, 0);
  chain_blend_length(c, kChainJoints, length, 8);
  chain_restore_length(c, kChainTip, 8);
  // The springs stiffen in 4 frames, half the time the links take to open.
  chain_blend_spring(c, kChainJoints, 0.99f, 4);
  chain_blend_spring(c, kChainTip, 0.99f, 4);
}

}  // namespace

// Copies the table, so the caller's need not stay alive. It has to be installed before a chain
// part runs init, because that is the one place where a chain is bound.
void wp_chain_link_install(const ChainPartLink& link) { g_link = link; }

// The gate to the chain memory: besides class, kind and index it checks that the descriptor
// reserves room for i + 1 chains, so chain 1 needs two whole JointChains of extra work. Callers
// take null as nothing to do.
JointChain* wp_chain_of(GameObject* part, uint32_t i) {
  if (part == nullptr || part->class_id != 4 || !part->extra_work) return nullptr;
  const Kind* k = kind_of(part->kind);
  if (k == nullptr || i >= k->chains) return nullptr;
  const ObjectDescriptor* d = obj_descriptor_find(part->class_id, part->kind);
  if (d == nullptr || d->extra_size < (i + 1) * uint32_t(sizeof(JointChain))) return nullptr;
  return reinterpret_cast<JointChain*>(part->extra_work.get()) + i;
}

// A kind without a row is reported once and given the default routine; the others are split
// between init and main_step by part_kind_step.
void wp_chain_step(GameObject* o) {
  if (kind_of(o->kind) == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_routine_default(static_cast<PartObject*>(o));
    return;
  }
  part_kind_step(o, init, main_step);
}

void wp10_follow(GameObject* part) {
  // A chain was found, so kind_of cannot return null here. The row comes from the part's kind,
  // which is why the other three follow functions can share this one.
  if (part != nullptr && wp_chain_of(part, 0) != nullptr)
    follow(static_cast<PartObject*>(part), *kind_of(part->kind));
}
void wp11_follow(GameObject* part) { wp10_follow(part); }
void wp12_follow(GameObject* part) { wp10_follow(part); }
void wp15_follow(GameObject* part) { wp10_follow(part); }

void wp10_trail_set(GameObject* part, bool on) { trail_set(part, on, 0); }

void wp11_trail_set(GameObject* part, bool on) {
  // Unlike the rope's setter, switching on a slack chain here still goes through the off path,
  // which puts its length and spring back to base at once.
  JointChain* c = wp_chain_of(part, 0);
  if (c == nullptr) return;
  // A slack chain asked to reach stays slack.
  trail_set(part, on && c->mode != kSlack, 0);
}

void wp12_trail_set(GameObject* part, bool on) {
  JointChain* c = wp_chain_of(part, 0);
  if (c == nullptr) return;
  // Returning early leaves a reach in progress alone instead of starting its frames again.
  // Switching off is not held back by the mode.
  if (on && (c->mode == kSlack || c->mode == kReaching)) return;
  trail_set(part, on, 0);
}

void wp15_trail_set(GameObject* part, bool on, bool second) { trail_set(part, on, second ? 1 : 0); }

void wp_chain_trail_reach(GameObject* part, bool short_reach) {
  const Kind* k = part ? kind_of(part->kind) : nullptr;
  if (k == nullptr) return;
  for (uint32_t i = 0; i < k->chains; ++i) {
    JointChain* c = wp_chain_of(part, i);
    if (c == nullptr) return;
    // Cleared before the mode tests, so a slack chain loses the flag too.
    if (k->kind == 0x10 || k->kind == 0x12) c->flags &= ~kChainVolumesOffWrap;
    if (c->mode == kSlack) continue;
    if ((k->kind == 0x12 || k->kind == 0x15) && c->mode == kReaching) continue;
    // Integer halves: kind 0x12 goes from 18 and 17 frames to 9 and 8.
    if (short_reach)
      reach(c, k->reach_length / 2, k->reach_spring / 2, kReaching);
    else
      reach(c, k->reach_length, k->reach_spring, kReaching);
  }
}

void wp10_trail_preset_a(GameObject* part) { preset(part, 2.0f); }
void wp10_trail_preset_b(GameObject* part) { preset(part, 4.0f); }
