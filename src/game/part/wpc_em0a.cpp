// The blade fighter's weapons: the morphing main weapon (0xc4), the segmented second weapon
// (0xc5) and the blast (0xc6) with its effect set.
#include "game/part/wpc_em0a.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_screen_services.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

// Gives part_kind_step an init and a main routine for three weapon kinds, and updates the effects
// of the third. The first weapon copies event bits of its owner's motion into trails and hiding.
// The second shows and hides its model parts on timers that wpc5_set_timer starts, until a throw
// request makes it its own owner and it flies on its own velocity. The third finds the first
// weapon on its owner, places a large hit volume near it and spawns effect instances, which
// wpc6fx_update steers by the top byte of their id. Parts that lose their owner end, except a
// thrown one.
static_assert(sizeof(SegmentWork) <= kSegmentPartWork && sizeof(BlastWork) <= kBlastPartWork);

namespace {

constexpr const char* kModule = "game\\part\\wpc_em0a";
constexpr uint8_t kMainKind = 0xc4, kSegmentKind = 0xc5;
constexpr uint8_t kHitKind = 2;

// A row's first number is its key, not its position: 8 and 9 are skipped, so the row for
// kBlastRow, 16, sits at index 14. Callers pass such keys, among them the owner's action code.
constexpr AttackRecord kEm0aTable[] = {
    {0, 8, 280, 16, 10, 3, 4, 4, 1, 0xe000a02, 0x10, 16},
    {1, 2, 260, 14, 10, 4, 5, 5, 2, 0xe000a02, 0x10, 16},
    {2, 2, 210, 10, 10, 3, 4, 4, 1, 0xe000a02, 0x8, 16},
    {3, 9, 210, 10, 10, 4, 5, 4, 1, 0xe000a02, 0x8, 16},
    {4, 5, 260, 14, 10, 3, 4, 4, 16, 0xe000a02, 0x10, 16},
    {5, 5, 160, 16, 10, 5, 6, 5, 16, 0x11000a02, 0x10, 16},
    {6, 8, 210, 10, 10, 4, 5, 4, 1, 0xe000a02, 0x10, 16},
    {7, 5, 210, 10, 10, 4, 5, 4, 2, 0xe000a02, 0x10, 16},
    {10, 8, 330, 18, 10, 2, 4, 6, 4, 0xf000a02, 0x10, 16},
    {11, 4, 230, 12, 10, 4, 5, 4, 1, 0xf000a02, 0x10, 16},
    {12, 6, 260, 14, 10, 3, 4, 4, 15, 0xf000a02, 0x10, 16},
    {13, 8, 280, 16, 10, 4, 5, 4, 1, 0xf000a02, 0x10, 16},
    {14, 4, 270, 14, 10, 3, 4, 4, 1, 0xf000a02, 0x8, 16},
    {15, 4, 230, 10, 10, 4, 5, 4, 15, 0xf000a02, 0x10, 16},
    {16, 4, 370, 16, 10, 3, 4, 7, 15, 0x27000a02, 0x601, 16},
    kAttackEnd,
};

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }

template <class W>
W* work_of(GameObject* p) {
  // The descriptor's extra size is checked against W before the cast, so a kind registered with a
  // smaller block yields null instead of a view past its end.
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(W)) return nullptr;
  return reinterpret_cast<W*>(p->extra_work.get());
}

void sound_at(GameObject* p, uint32_t id, const Vec4& at, uint32_t flags = 0) {
  // The object's address goes along with the sound id; throw_step passes the same pair to se_stop
  // to end the flight sound.
  se_request(id, int32_t(emu::to_addr(p)), &at, flags, 0, 0, 0);
}

void show_part(Model* m, uint32_t i, bool shown) {
  if (m == nullptr || i >= m->part_count) return;
  // The flag means hidden, so showing clears it and hiding sets it; the part's other flag bits are
  // kept.
  if (ModelPart* part = model_part(m, i))
    part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
}
bool part_shown(const Model* m, uint32_t i) {
  const ModelPart* part = m != nullptr && i < m->part_count ? model_part(m, i) : nullptr;
  // A part that does not exist counts as not shown.
  return part != nullptr && (part->flags & kPartHidden) == 0;
}

const MotionController* owner_controller(const GameObject* owner) {
  return owner != nullptr ? owner->motion_links.motion_current.get() : nullptr;
}
uint8_t owner_action(const GameObject* owner) {
  // Class 4 objects are parts and have no ActorObject layout, so the cast is kept from them and
  // they report action 0, as a null owner does.
  return owner != nullptr && owner->class_id != 4
             ? static_cast<const ActorObject*>(owner)->action_code
             : 0;
}

// ---- Kind 0xc4: the morphing main weapon

constexpr uint8_t kMainBone = 16;
constexpr PartVolume kMainVolume{0, 3, 3, {0, 0, -40, 1}, 25, {0, 0, 70, 1}, 30, kHitKind};
// Compared with kMainVolume, the second point moves out from z 70 to z 120 and the first radius
// grows from 25 to 30.
constexpr PartVolume kMainVolumeLong{0, 4, 3, {0, 0, -30, 1}, 30, {0, 0, 120, 1}, 30, kHitKind};
constexpr Vec4 kMainTrailTip[2] = {{0, 0, -38.5f, 1}, {0, 0, -38.5f, 1}};
constexpr uint32_t kKeyTrail = 0x80, kKeyHide = 0x2;
constexpr uint8_t kTrailStart = 19, kTrailEnd = 20;

void main_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_hang_on_bone(p, kMainBone, -16.87f, -4.8f, 65.5f);
  part_volume_setup(p, kMainVolume, part_joint_frame(p, 0));
  p->effect_flag = 0;
  p->trail_mask = 1;
  // The weapon gets a copy of the points, which wpc4_hit_volume_set later writes through; the
  // constant itself stays untouched.
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kMainTrailTip, sizeof kMainTrailTip));
  fx07_spawn_part_trails(p, 0, 1, 0);
  p->attack_table = part_table_copy(kEm0aTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  // The sequence is optional: with no player, no registered data or a failed bind, the weapon
  // still goes on to its main routine.
  if (SequencePlayer* s = p->sequence.get()) {
    const uint32_t data = seqreg_find_ssq(p->class_id, p->kind, p->sub);
    if (data != 0 && seq_bind(s, data, p->model.get()) != 0) seq_set(s, 0);
  }
  p->routine = kRoutineMain;
}

void main_main(PartObject* p) {
  part_routine_main(p);
  // The shared routine may have moved the part on, for instance to its end, and then no trail may
  // be spawned for it.
  if (p->routine != kRoutineMain) return;
  const MotionController* c = owner_controller(part_owner_checked(p));
  if (c == nullptr) return;
  // Comparing this frame's event bits with the last frame's tells a bit that has just risen or
  // fallen from one that is held.
  const uint32_t now = c->event, last = c->prev_event;
  if (now & kKeyTrail) {
    // The trail is spawned on the frame the bit rises; while it stays set, just effect_flag is
    // renewed.
    if (!(last & kKeyTrail)) fx07_spawn_part_trails(p, kTrailStart, 1, 0);
    p->effect_flag = 2;
  }
  if (now & kKeyHide) {
    p->flags |= kObjHidden;
  } else if (last & kKeyHide) {
    // Reached on the first frame after the hide bit falls, so the weapon reappears once, together
    // with its own trail effect.
    p->flags &= uint16_t(~kObjHidden);
    fx07_spawn_part_trails(p, kTrailEnd, 1, 0);
  }
}

// ---- Kind 0xc5: the segmented weapon

constexpr uint8_t kSegmentBone = 20;
constexpr uint32_t kHoldMask = 0x8000000;
constexpr uint32_t kThrowRequest = 0x8000;
constexpr uint16_t kRetractFirst = 9, kRetractStep = 3;
constexpr uint32_t kRetractHidden = 0x8010000;
constexpr uint16_t kThrowFlags = 0x40;  // cleared once retracted
constexpr float kThrowSpeed = 20.0f;
constexpr uint16_t kThrowFrames = 180;
constexpr uint32_t kThrowRow = 7;
constexpr uint32_t kSoundThrow = 0x6000a02, kSoundWall = 0x8000a02;
constexpr float kThrownCull = 50.0f;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;
// The two volumes cross at height 12: one runs along z from 26 to -26, the other along x over the
// same span.
constexpr PartVolume kSegmentVolumes[2] = {
    {0, 2, 3, {0, 12, 26, 1}, 25, {0, 12, -26, 1}, 25, kHitKind},
    {1, 2, 3, {26, 12, 0, 1}, 25, {-26, 12, 0, 1}, 25, kHitKind},
};
enum SegmentPhase : uint8_t { kExtend = 0, kRetract = 1 };

SegmentWork* segment_work(GameObject* p) { return work_of<SegmentWork>(p); }

void segment_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_hang_on_bone(p, kSegmentBone, 7.62f, 0, 0);
  Model* m = p->model.get();
  const GameObject* owner = p->owner.get();
  // With an event-held owner, parts 0 and 1 show and the rest are hidden, ready to extend.
  // Otherwise it is the reverse: the segments are out and the weapon starts in the retract phase.
  if (owner != nullptr && (owner->flags & kObjEventHeld)) {
    for (uint32_t i = 2; m != nullptr && i < m->part_count; ++i) show_part(m, i, false);
    p->state = kExtend;
  } else {
    show_part(m, 0, false);
    show_part(m, 1, false);
    p->state = kRetract;
  }
  for (const PartVolume& v : kSegmentVolumes) part_volume_setup(p, v, part_joint_frame(p, 0));
  p->attack_table = part_table_copy(kEm0aTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  // In the extend phase 0 means idle until wpc5_set_timer is called; in the retract phase it keeps
  // the timers armed.
  p->sub_state = 0;
  // Step 0 is the held weapon and 1 the thrown one; segment_main branches on it before looking at
  // the owner.
  p->step = 0;
  p->routine = kRoutineMain;
}

// Sub-state 1 reveals the lowest hidden part from index 2 up whenever timer0 runs out, and
// sub-state 2 reveals them all at once. Both then hand over to the retract phase with sub-state 0.
// With a period of 4 and three hidden parts, parts appear on calls 4, 8 and 12.
void extend_step(PartObject* p, SegmentWork* w) {
  Model* m = p->model.get();
  const uint32_t count = m != nullptr ? m->part_count : 0;
  if (p->sub_state == 1) {
    if (w->timer0 > 0) --w->timer0;
    if (w->timer0 == 0) {
      // timer1 holds the period and is not counted down in this phase; timer0 is the running count
      // reloaded from it.
      w->timer0 = w->timer1;
      show_part(m, 0, false);
      show_part(m, 1, false);
      bool shown = false;
      for (uint32_t i = 2; i < count && !shown; ++i)
        if (!part_shown(m, i)) {
          show_part(m, i, true);
          shown = true;
        }
      // The phase changes one period after the last part appeared, when a search finds nothing
      // left to show: call 16 in the example above.
      if (!shown) {
        p->sub_state = 0;
        p->state = kRetract;
      }
    }
  } else if (p->sub_state == 2) {
    show_part(m, 0, false);
    show_part(m, 1, false);
    for (uint32_t i = 2; i < count; ++i) show_part(m, i, true);
    p->sub_state = 0;
    p->state = kRetract;
  } else {
    return;
  }
  // Reached when the weapon was extending in this call; the idle sub-state has returned already.
  if (m != nullptr) model_hide_group(m, 1);
}

// The timers change roles here: timer0 is the index of the part to hide and timer1 the frames
// until the next one. Starting at 9 with a step of 3, sub-state 1 walks down to part 1 in 27 calls
// and leaves part 0 alone.
void retract_step(PartObject* p, SegmentWork* w) {
  // Rearming on every idle call means that a retraction starts from part 9 with a full first
  // interval, whatever the extend phase left in the timers.
  if (p->sub_state == 0) {
    w->timer0 = kRetractFirst;
    w->timer1 = kRetractStep;
    return;
  }
  if (p->sub_state != 1) return;
  if (w->timer1 > 0) --w->timer1;
  if (w->timer1 != 0) return;
  w->timer1 = kRetractStep;
  Model* m = p->model.get();
  // A model with fewer segments has nothing to hide past its last part.
  if (m != nullptr && w->timer0 < m->part_count)
    if (ModelPart* part = model_part(m, w->timer0)) part->flags |= kRetractHidden;
  if (w->timer0 > 0) --w->timer0;
  if (w->timer0 == 0) {
    // Sub-state 2 matches no branch of this phase, so the weapon rests here until wpc5_set_timer
    // puts it back into the extend phase.
    p->sub_state = 2;
    p->flags &= uint16_t(~kThrowFlags);
  }
}

// Cuts the weapon loose from its owner, aims it at the player and sets up the flight that
// throw_step carries on in the same call.
void throw_launch(PartObject* p, SegmentWork* w) {
  GameObject* owner = p->owner.get();
  Model* m = p->model.get();
  if (MotionController* c = part_hanging_controller(owner != p ? owner : nullptr)) {
    // The controller is released only while it still holds this very model; something else
    // attached in the meantime keeps its bone.
    if (c->attached.get() == m) {
      c->flags &= ~kMotionBoneAttached;
      c->attached = nullptr;
      c->other = nullptr;
    }
  }
  if (m != nullptr) {
    // The first joint now hangs on the model's own root instead of the owner's bone, so the root
    // matrix that throw_step writes is what moves the model.
    if (m->joint_count > 0) model_joint(m, 0)->parent_matrix = emu::to_addr(&m->root);
    p->position = xyz1(m->root.row[3]);
    m->bound_radius = kThrownCull;
  }
  // The first wall test starts from the launch point, not from a position left over from the time
  // in the hand.
  p->prev_position = p->position;
  p->angles = AngleVec{};
  // Without a player the aim is the weapon's own position; the distance is then 0 and the velocity
  // below becomes zero.
  const Vec4 aim = obj_player() != nullptr ? part_joint0_point(obj_player()) : p->position;
  Vec4 d{aim.x - p->position.x, aim.y - p->position.y, aim.z - p->position.z, 0};
  const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // destination holds the velocity per frame here, not a target point. An offset of (30, 0, 40)
  // has length 50 and gives (12, 0, 16), which is 20 units a frame. The test on n keeps a zero
  // distance from dividing.
  p->destination =
      n > 0 ? Vec4{d.x / n * kThrowSpeed, d.y / n * kThrowSpeed, d.z / n * kThrowSpeed, 0}
            : Vec4{0, 0, 0, 0};
  // The old owner's slot is emptied so that it no longer reaches the weapon through its children;
  // the local pointer is needed because p->owner is replaced next.
  if (owner != nullptr && owner != p)
    for (auto& slot : owner->children)
      if (slot.get() == p) slot = nullptr;
  p->owner = p;
  p->number = 1;  // the thrown sub-step
  // At 20 units a frame, 180 frames bound the flight to 3600 units.
  w->timer0 = kThrowFrames;
  w->timer1 = 0;
  sound_at(p, kSoundThrow, p->position);
}

void throw_step(PartObject* p, SegmentWork* w) {
  // Launch and first move share a call, so the weapon does not hang still for a frame.
  if (p->number == 0) throw_launch(p, w);
  if (w->timer0 > 0) --w->timer0;
  w->timer1 = uint16_t((w->timer1 - 256) & 0xfff);
  const Vec4& v = p->destination;
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  // The two angles come packed in one word: the low half is the first argument of the rotation,
  // the high half the second.
  const uint32_t angles = calc_vec_to_angles(v);
  if (Model* m = p->model.get()) {
    calc_rot_matrix_xy(m->root, int32_t(angles & 0xffff), int32_t(angles >> 16));
    m->root.row[3] = p->position;
  }
  Vec4 hit{}, normal{};
  const bool wall = part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal);
  if (w->timer0 != 0 && !wall) {
    // Flags and mask are both 1, so the window does not depend on a motion while the weapon flies.
    part_hit_window(p, 1, 1, p->attack_table.get(), kThrowRow);
    hit_volume_update(p);
  } else {
    p->flags |= kObjHidden;
    // Sparks and the impact sound belong to a wall hit; a flight that runs out of time ends
    // without them.
    if (wall) {
      fx00_spawn_sparks_dir(hit, normal);
      sound_at(p, kSoundWall, p->position);
    }
    se_stop(kSoundThrow, int32_t(emu::to_addr(p)));
    part_go_routine(p, kRoutineEnd);
  }
  sound_at(p, kSoundThrow, p->position, 4);
}

void segment_main(PartObject* p) {
  SegmentWork* w = segment_work(p);
  if (w == nullptr) return;
  // A thrown weapon is its own owner, so the owner checks and phases below must not run for it.
  if (p->step != 0) {
    throw_step(p, w);
    return;
  }
  GameObject* owner = part_owner_checked(p);
  const MotionController* c = owner_controller(owner);
  // The owner's motion flags open the hit window and its action code selects the table row, so the
  // damage follows the move being played.
  part_hit_window(p, part_motion_flags(c), kHoldMask, p->attack_table.get(), owner_action(owner));
  if (owner == nullptr || part_owner_ending(owner) || owner->routine == kRoutineEnd ||
      owner->routine == kRoutineFree) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->state == kExtend)
    extend_step(p, w);
  else if (p->state == kRetract)
    retract_step(p, w);
  if (owner->frame_flags & kThrowRequest) {
    p->step = 1;
    // A zero number makes throw_step run throw_launch before its first move.
    p->number = 0;
    throw_step(p, w);
  }
}

// ---- Kind 0xc6: the blast

constexpr uint16_t kBlastFrames = 30;
constexpr float kBlastRadius = 600.0f;
constexpr uint32_t kBlastRow = 16;
constexpr uint32_t kFxCategory = 0x40200;
constexpr uint32_t kFlashId = 0x00ff0012, kPuffId = 0x02ff0012, kBlastId = 0x05ff0012,
                   kFlameId = 0x06ff0012;
// The kind is the top byte of an effect id: kBlastId, 0x05ff0012, shifted right by 24 gives 5.
// wpc6fx_update switches on it.
enum FxKind : uint8_t { kFlash = 0, kPuff = 2, kBlast = 5, kFlame = 6 };
constexpr uint32_t kPuffs = 5;
constexpr uint32_t kBlastSound = 0x21000a02;
constexpr uint16_t kRippleAreaA = 0x309, kRippleAreaB = 0x39;
constexpr float kRippleStrength = 512.0f;
constexpr uint32_t kFlames = 85, kNearFlames = 42;
constexpr uint16_t kBlastSize = 256, kBlastReach = 500;

BlastWork* blast_work(GameObject* p) { return work_of<BlastWork>(p); }

EffectInstance* fx_new(uint32_t id) {
  EffectInstance* e = effect_create(id, kFxCategory);
  // Every instance of the set gets the same update routine; the id alone decides how it behaves.
  if (e != nullptr) e->update = effect_routine_id(wpc6fx_update);
  return e;
}

void blast_effects(PartObject* p, const Vec4& weapon_root) {
  const Vec4 top{weapon_root.x, weapon_root.y + 150, weapon_root.z, 1};
  for (uint32_t i = 0; i < kPuffs; ++i)
    if (EffectInstance* e = fx_new(kPuffId)) e->position = top;
  // The flash and the blast are bound to the part through owner2 and end early if it goes away.
  // The puffs above are unbound and fade out on their own.
  if (EffectInstance* e = fx_new(kFlashId)) {
    e->owner2 = p;
    e->position = top;
  }
  if (EffectInstance* e = fx_new(kBlastId)) {
    e->owner2 = p;
    e->position = top;
    e->scale = kBlastSize;
    // The reach is split over two bytes, low one first: 500 is stored as 244 and 1, and
    // blast_update rebuilds 244 + 256.
    e->parameters[4] = uint8_t(kBlastReach & 0xff);
    e->parameters[5] = uint8_t(kBlastReach >> 8);
  }
  const uint16_t area = g_AreaState.area;
  if (area == kRippleAreaA || area == kRippleAreaB) water_add_ripple_special(top, kRippleStrength);
  sound_at(p, kBlastSound, top);
  light_point_add(top.x, top.y, top.z, 0xffffff, 5000.0f, 2.0f, 0x80, 0);
  water_special_set_pos(top);
  // 0x80 is 128, the value from which blast_update lowers this byte as the light dies down.
  water_special_set_byte(0x80);
}

void blast_init(PartObject* p) {
  BlastWork* w = blast_work(p);
  GameObject* owner = p->owner.get();
  // The blast goes off from the owner's main weapon with key 0. An owner that is missing, invalid
  // or the blast itself gives no weapon, and the part ends without striking.
  GameObject* weapon = owner != nullptr && owner != p && obj_is_valid(owner)
                           ? part_find(owner, kMainKind, 0)
                           : nullptr;
  if (w == nullptr || weapon == nullptr) {
    // No weapon to go off from: the blast ends before it strikes.
    if (w == nullptr) DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  const Model* wm = weapon->model.get();
  const Mat4* root = wm != nullptr ? &wm->root : nullptr;
  const Vec4 at = root != nullptr ? xyz1(root->row[3]) : weapon->position;
  Vec4 centre = at;
  // The centre lies 300 units back along the weapon's y axis and 150 forward along its z axis. For
  // an unrotated root that is an offset of (0, -300, 150).
  if (root != nullptr)
    centre = Vec4{at.x - 300 * root->row[1].x + 150 * root->row[2].x,
                  at.y - 300 * root->row[1].y + 150 * root->row[2].y,
                  at.z - 300 * root->row[1].z + 150 * root->row[2].z, 1};
  Vu0IdentityMatrix(w->frame[0]);
  // The hit volume is given the address of this matrix, so the centre has to live in the part's
  // work block, not in a local.
  w->frame[0].row[3] = centre;
  const Vec4 origin{0, 0, 0, 1};
  // Both points are the same origin with the same radius, which makes the volume a sphere of 600
  // around the centre.
  hit_volume_setup(p, 0, 1, 1, &w->frame[0], kBlastRadius, &origin, kBlastRadius, &origin, kHitKind,
                   kHitAttacker);
  part_volume_set(p, 0, true);
  p->attack_table = part_table_copy(kEm0aTable);
  // The row is loaded directly and the volume switched on above, because the blast has no motion
  // whose flags could open a window.
  part_attack_load(p, &p->attack, p->attack_table.get(), kBlastRow);
  p->frame_hook = obj_code_register(part_volumes_follow);
  w->timer0 = kBlastFrames;
  // The part's own height stands in for the ground when there is no collision world.
  w->ground = p->position.y;
  if (CollisionWorld* world = collision_world())
    collision_ground_height(world, p->position, &w->ground, nullptr);
  // The effects start from the weapon's root, not from the shifted centre of the volume.
  blast_effects(p, at);
  p->routine = kRoutineMain;
}

void blast_main(PartObject* p) {
  BlastWork* w = blast_work(p);
  const GameObject* owner = p->owner.get();
  const bool owner_ends = owner == nullptr || !obj_is_valid(owner) ||
                          owner->routine == kRoutineEnd || owner->routine == kRoutineFree;
  // The volume stays live for 30 calls and the next one ends the part. A missing or ending owner
  // cuts this short.
  if (w != nullptr && !owner_ends && w->timer0 != 0) {
    --w->timer0;
    return;
  }
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// ---- The blast's effects

uint32_t with_alpha(uint32_t colour, uint32_t a) {
  // The alpha is limited to 255 before the shift, as a larger value would lose its high bits and
  // wrap.
  return (colour & 0x00ffffff) | (std::min<uint32_t>(a, 255) << 24);
}
uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
float rnd() { return float(rand_real2()); }
// The frame count takes bytes 2 and 3; byte 0 is the short-form switch, 4 and 5 hold the blast's
// reach and 6 its brightness.
uint16_t& fx_frames(EffectInstance* e) { return *reinterpret_cast<uint16_t*>(&e->parameters[2]); }
constexpr uint32_t kFlashColour = 0xafd2acad;  // bytes 173, 172, 210, 175
constexpr uint32_t kPuffColour = 0x9fd2acad;
constexpr uint32_t kFlameColour = 0xffaf7f8f;  // bytes 143, 127, 175, 255
constexpr uint32_t kFlameTrail = 0x17f1003;

// The short form grows from 128 by 255 and loses a third of its alpha a frame, 175, 117, 78,
// ending on frame 7. The long form keeps the scale it was given, adds 384 a frame and has alpha 25
// left when it ends on frame 30.
void flash_update(EffectInstance* e) {
  const bool short_flash = e->parameters[0] == 1;
  if (e->state[0] == 0) {
    e->state[0] = 1;
    e->flags |= kEffectVisible;
    e->colour = kFlashColour;
    if (short_flash) e->scale = 128;
  }
  const uint16_t frames = ++fx_frames(e);
  if (short_flash) {
    e->scale = uint16_t(e->scale + 255);
    e->colour = with_alpha(e->colour, alpha_of(e) - alpha_of(e) / 3);
    if (frames >= 7) fx_end(e);
  } else {
    e->scale = uint16_t(e->scale + 384);
    e->colour = with_alpha(e->colour, alpha_of(e) > 5 ? alpha_of(e) - 5 : 0);
    if (frames >= 30) fx_end(e);
  }
}

void puff_update(EffectInstance* e) {
  const bool short_puff = e->parameters[0] == 1;
  if (e->state[0] == 0) {
    e->state[0] = 1;
    e->flags |= kEffectVisible;
    e->colour = kPuffColour;
    e->scale = short_puff ? 256 : 768;
    e->rotation = uint16_t(rand_int32() & 0xfff);
  }
  if (short_puff) {
    e->scale = uint16_t(e->scale + 2 * (rand_int32() & 127));
    e->colour = with_alpha(e->colour, alpha_of(e) - alpha_of(e) / 3);
    if (++fx_frames(e) >= 7) fx_end(e);
    return;
  }
  e->scale = uint16_t(e->scale + 127);
  const uint8_t a = alpha_of(e);
  // Steps of 8 and then 1 reach exactly 0 without wrapping: 159 falls to 7 in 19 frames and to 0
  // in 7 more. The scale has then grown from 768 to 4070.
  const uint8_t next = a >= 8 ? uint8_t(a - 8) : a > 0 ? uint8_t(a - 1) : 0;
  e->colour = with_alpha(e->colour, next);
  if (next == 0) fx_end(e);
}

// The first call scatters the flames, then the light and the water byte fade for 20 frames and the
// instance ends on the next. Frame 1 has brightness 243 and water 122; frame 20 has 15 and 8.
void blast_update(EffectInstance* e) {
  constexpr uint8_t kStartBrightness = 255, kBrightnessStep = 12, kWaterStep = 6;
  constexpr uint16_t kLitFrames = 20;
  if (e->state[0] == 0) {
    e->state[0] = 1;
    e->parameters[6] = kStartBrightness;
    const float reach = float(e->parameters[4] | e->parameters[5] << 8);
    for (uint32_t i = 0; i < kFlames; ++i) {
      EffectInstance* f = fx_new(kFlameId);
      if (f == nullptr) break;
      const int32_t a = int32_t(rand_int32() & 0xfff);
      // The first 42 flames stand in a ring 500 to 800 units out, the other 43 anywhere within
      // 500. Byte 0 records which group a flame is in.
      const float d = i < kNearFlames ? rnd() * 300 + reach : rnd() * 500;
      f->position =
          Vec4{e->position.x + calc_sin(a) * d, e->position.y, e->position.z + calc_cos(a) * d, 1};
      f->parameters[0] = i >= kNearFlames ? 1 : 0;
      // prev_position carries the blast's centre, around which flame_move picks new places.
      f->prev_position = e->position;
    }
  }
  const uint16_t frames = ++fx_frames(e);
  if (frames > kLitFrames) {
    // The last lit frame leaves the water byte at 8, so it is cleared here explicitly.
    water_special_set_byte(0);
    fx_end(e);
    return;
  }
  const uint8_t grey = uint8_t(std::max(0, e->parameters[6] - kBrightnessStep));
  e->parameters[6] = grey;
  light_point_add(e->position.x, e->position.y, e->position.z, uint32_t(grey) * 0x010101u, 5000.0f,
                  1.0f, 1, 0);
  water_special_set_byte(uint8_t(std::max(0, 128 - kWaterStep * frames)));
}

void flame_move(EffectInstance* e) {
  const int32_t a = int32_t(rand_int32() & 0xfff);
  // The ranges repeat those of blast_update, so a flame stays in its group; a change of
  // kBlastReach must be made here too.
  const float d = e->parameters[0] != 0 ? rnd() * 500 : rnd() * 300 + 500;
  const Vec4& c = e->prev_position;  // the blast's centre
  e->position = Vec4{c.x + calc_sin(a) * d, e->position.y, c.z + calc_cos(a) * d, 1};
}

void flame_update(EffectInstance* e) {
  if (e->state[0] == 0) {
    e->state[0] = 1;
    if (trail_create(e, kFlameTrail) == 0) {
      fx_end(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->colour = kFlameColour;
    e->scale = 4095;
    effect_frame_list(e, rand_int32() & 7);
    float ground = e->position.y;
    if (CollisionWorld* world = collision_world())
      collision_ground_height(world, e->position, &ground, nullptr);
    e->velocity = Vec4{0, ground, 0, 0};  // the column's foot
  }
  const Vec4 at = e->position;
  // The shaken point is there for trail_push alone. The position is put back afterwards, so the
  // shaking, up to 15 units sideways and 40 up, does not build up into drift.
  e->position = Vec4{at.x + (rnd() - 0.5f) * 30, at.y + rnd() * 40, at.z + (rnd() - 0.5f) * 30, 1};
  trail_push(e, kTrailShift);
  e->position = at;
  // On average every eighth frame throws off a puff and a flash, both in the short form chosen by
  // byte 0.
  if ((rand_int32() & 7) == 0) {
    if (EffectInstance* puff = fx_new(kPuffId)) {
      puff->position = at;
      puff->parameters[0] = 1;
    }
    if (EffectInstance* flash = fx_new(kFlashId)) {
      flash->position = at;
      flash->parameters[0] = 1;
    }
  }
  if (++fx_frames(e) % 10 == 0) flame_move(e);
  const uint8_t a = alpha_of(e);
  // The alpha loses a tenth a frame: 255, 230, 207. Below 10 the integer tenth is 0 and the fade
  // would stall, which is why the flame ends there.
  const uint8_t next = uint8_t(a - a / 10);
  e->colour = with_alpha(e->colour, next);
  if (next < 10) fx_end(e);
}

}  // namespace

void wpc4_run(GameObject* part) { part_kind_step(part, main_init, main_main); }
void wpc5_run(GameObject* part) { part_kind_step(part, segment_init, segment_main); }
void wpc6_run(GameObject* part) { part_kind_step(part, blast_init, blast_main); }

void wpc4_hit_volume_set(GameObject* part) {
  if (part == nullptr || part->class_id != 4) return;
  auto* p = static_cast<PartObject*>(part);
  part_volume_setup(p, kMainVolumeLong, part_joint_frame(p, 0));
  if (Vec4* tip = p->trail_points.get()) tip[0] = tip[1] = kMainTrailTip[0];
}

GameObject* wpc5_set_timer(GameObject* actor, int32_t value) {
  // The lookup covers a null actor, a missing weapon and a missing work block, each of which
  // returns null with nothing changed.
  PartObject* p = actor != nullptr ? part_find(actor, kSegmentKind, 0) : nullptr;
  SegmentWork* w = p != nullptr ? segment_work(p) : nullptr;
  if (w == nullptr) return nullptr;
  p->state = kExtend;
  w->timer0 = w->timer1 = uint16_t(value);
  p->sub_state = value != 0 ? 1 : 2;
  return p;
}

void wpc6fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  const GameObject* bound = e->owner2.get();
  // Unbound instances skip this test; a bound one ends as soon as its object is invalid, taken
  // away or hidden.
  if (bound != nullptr && (!obj_is_valid(bound) || (bound->flags & (kObjTakenAway | kObjHidden)))) {
    fx_end(e);
    return;
  }
  switch (uint8_t(e->id >> 24)) {
    case kFlash:
      flash_update(e);
      break;
    case kPuff:
      puff_update(e);
      break;
    case kBlast:
      blast_update(e);
      break;
    case kFlame:
      flame_update(e);
      break;
    default:
      fx_end(e);
      break;
  }
}
