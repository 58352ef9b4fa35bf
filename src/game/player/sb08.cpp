// Kind sb08: the hero's double that poses at one fixed point, not hittable while it poses, with
// the hero's full weapon table, the bow string and the grip twirl.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl00_setup.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_body.h"
#include "game/player/sb_doubles.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"

namespace {

constexpr int32_t kEquipRank = 3;
constexpr uint32_t kPlacedHiddenParts[] = {20, 25};
constexpr uint8_t kInvulnPose = 255;
constexpr uint32_t kPoseWord = 0x40400;
constexpr uint32_t kRowFlags = 0x850;
constexpr uint8_t kRowBlend = 8;
constexpr int32_t kNormalSpeed = 0x100;
constexpr uint32_t kPairPosing = kSphereOff;
constexpr SbIdleRow kRows[5] = {
    {48, 0, 0x100, 0}, {48, 0, 0x100, 1}, {48, 0, 0x100, 1}, {48, 0, 0x100, 1}, {80, 0, 0x100, 1}};


const SbIdleRow& row_of(uint8_t step) { return kRows[step < 5 ? step : 0]; }

// Every one of mode 0's sub-modes: the character back at the fixed point, in its pose.
void sub_pose(SbWork* w) {
  w->position = kSbFixedPoint;
  sb_block(w)->invuln_timer = kInvulnPose;
  pl_state_word_set(w, kPoseWord);
}

void st_pose(SbWork* w) {
  sb_block(w)->invuln_timer = kInvulnPose;
  pl_track_speed(w, kNormalSpeed);
  if (w->step == 0) {
    w->step = 1;
    pl_motion_start(w, row_of(w->parameter).motion, kRowBlend, 0, kRowFlags);
    w->sphere_flags |= kPairPosing;
    w->busy = 1;
  }
  if (pl_keep(w)) {
    w->busy = 0;
    w->step = 0;
  }
}

}  // namespace

Sb08Work* sb08_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb08Work>(o->extra_work.addr) : nullptr;
}

void sb08_body_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb08Work* k = sb08_work(w);
  sb_hero_body_setup(w, k ? &k->bow : nullptr, true);
  sb_hero_lock_joints(w);
  if (k) sb_grip_reset(w, k->bow);
}

void sb08_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  sb_hero_weapon_setup(o, weapon, level);
}

void sb08_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const bool hidden = sb_hero_init_begin(w, true);
  w->frame_hook = obj_code_register(sb08_frame_hook);
  sb08_body_setup(w);
  w->sb.kind_flag = 0;
  if (hidden) {
    sb_hero_hidden_begin(w, w->sb.place_weapon);
    sb_face_bind(w);
    sb08_weapon_setup(w, b->weapon_kind, b->weapon_level);
    sb_hero_hidden_end(w);
    sb_part_hide(w->model.get(), kSbShownPart, false);
    return;
  }
  sb_hero_placed_begin(w);
  sb08_weapon_setup(w, b->weapon_kind, b->weapon_level);
  sb_hero_placed_end(w);
  pl_weapon_equip(w, kEquipRank);
  w->sb.engaged = 0;
}

void sb08_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->kind == 8) {
    if (Sb08Work* k = sb08_work(w)) {
      sb_grip_twirl(w, k->bow, SbGripRule::kWhileTwirlPartHidden);
      sb_bow_string(w, k->bow);
    }
    if (SequencePlayer* face = sb_face(w)) seq_apply(face);
    Model* m = w->model.get();
    sb_part_hide(m, kSbShownPart, !sb_part_hidden(m, kSbTwirlPart));
  }
  sb_volumes_frame(w);
}

void sb08_place(GameObject* o) {
  if (sb_hero_place(o))
    for (uint32_t p : kPlacedHiddenParts) sb_part_hide(o->model.get(), p, true);
}

void sb08_main(GameObject* o) {
  SbWork* w = sb_of(o);
  sb08_place(w);
  // All of mode 0's sub-modes pose, and so does any other sub-mode the placement byte gives.
  if (w->busy == 0) sub_pose(w);
  if (w->state == 0 && w->sub_state <= 3) sb_hero_st_idle(w, row_of(w->parameter));
  else if (w->state == 0 && w->sub_state == 4) st_pose(w);
  else sub_pose(w);  // state 1's handler, and that of the states without a row
}
