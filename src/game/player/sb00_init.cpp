// Kind sb00's set-up and its frame hook: the init by hidden and placed characters, the body with
// the hero's bow and grip, the hero's weapons, and the hook that twirls the grip, draws the
// string and shows the bow.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/pl00_setup.h"
#include "game/player/player_object.h"
#include "game/player/sb00.h"
#include "game/player/sb_body.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"

namespace {

// Prepares the hero's companion form once and then dresses it every frame. sb00_init branches on
// whether the character starts hidden or placed, and in both branches the weapons are set up
// between the begin and end calls. The hook it registers works on the bow state and show_extra
// that the state handlers write.
constexpr uint8_t kPower = 2;
constexpr float kEngageRange = 900.0f;
constexpr uint8_t kPoseVariant = 2, kPoseMode = 3;
constexpr uint32_t kEventMode = 0x40000000;


}  // namespace

Sb00Work* sb00_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb00Work>(o->extra_work.addr) : nullptr;
}

void sb00_body_setup_own(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  sb_hero_body_setup(w, k ? &k->bow : nullptr, false);
  sb_hero_lock_joints(w);
  if (k) sb_grip_reset(w, k->bow);
}

void sb00_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  sb_hero_weapon_setup(o, weapon, level);
}

void sb00_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  Sb00Work* k = sb00_work(w);
  const bool hidden = sb_hero_init_begin(w, false);
  w->frame_hook = obj_code_register(sb00_frame_hook);
  sb00_body_setup_own(w);
  w->sb.kind_flag = sb_area_in_list_a() ? 1 : 0;
  b->power = kPower;
  w->sb.engage_range = kEngageRange;
  if (hidden) {
    sb_hero_hidden_begin(w, b->weapon_kind);
    sb_face_bind(w);
    sb00_weapon_setup(w, b->weapon_kind, b->weapon_level);
    sb_hero_hidden_end(w);
    return;
  }
  sb_hero_placed_begin(w);
  // st_idle plays this word as the placement pose when the state word is 0x300.
  if (k) k->idle_motion = w->sb.place_word;
  sb00_weapon_setup(w, b->weapon_kind, b->weapon_level);
  sb_hero_placed_end(w);
  w->sb.engaged = 0;
  if (k) k->seq = k->seq_step = 0;
  // Mode 3 makes run_mode ask for state word 0x300, so this variant starts in the placement pose
  // and not in the follow.
  if (w->sub == kPoseVariant) {
    w->sb.mode = kPoseMode;
    w->sb.sub_mode = w->sb.mode_step = w->sb.mode_step2 = 0;
  }
  pl_motion_restart(w, true);
}

void sb00_seq_stop(GameObject* o) {
  Sb00Work* k = sb00_work(o);
  if (SequencePlayer* face = sb_face(o)) {
    seq_set(face, 0);
    seq_set_frame(face, 0);
    // Applied at once, so the face does not wait for the next frame hook.
    seq_apply(face);
  }
  if (k) k->bow.string_state = 0;
}

void sb00_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->kind == 0) {
    if (Sb00Work* k = sb00_work(w)) {
      sb_grip_twirl(w, k->bow, SbGripRule::kRestPhase);
      sb_bow_string(w, k->bow);
      Model* m = w->model.get();
      if (SequencePlayer* face = sb_face(w)) seq_apply(face);
      // Read after sb_grip_twirl, so a change the twirl makes to that flag counts in the same
      // frame.
      sb_part_hide(m, kSbShownPart, sb_part_hidden(m, kSbTwirlPart));
      // The bow shows when the event mode bit is clear and show_extra is set, which st_shoot does
      // for the length of the shot.
      sb_part_hide(m, kSbBowPart, (state_word_a() & kEventMode) || k->show_extra == 0);
    }
  }
  sb_volumes_frame(w);
}
