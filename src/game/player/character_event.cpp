// The player as an event actor: an event that casts the player turns it into a passive
// routine-4 actor showing the event's look, and the event's end brings back its weapon, its parts
// and routine 1.
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_words.h"
#include "game/player/weapon_part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Switches the player between normal play and a passive event role. pl_area_enter notes the
// character type and the weapon to give back, sets up the event look and parks the object in
// kRoutinePassive. pl_area_weapon_sync compares that note with the weapon now held, undoes the
// part and group changes and returns to kRoutineMain. The note lives in event_character and
// event_weapon of the character block, so the enter call has to come first.
constexpr uint32_t kStateAHpBelowZero = 0x20000000;
constexpr uint32_t kControllerEventActor = 0x10;
constexpr uint32_t kPlEventClear = 0x810;
constexpr uint32_t kPlEventActor = kPlRestartPending;  // 0x100000
constexpr uint32_t kSoundHeld = 1295;
constexpr uint8_t kType1Weapon = 16;
constexpr uint8_t kType2Weapon = 32;
constexpr uint8_t kSheathedKind = 19;
constexpr uint16_t kResyncArea = 0x301;
constexpr uint16_t kFollowFlag = 0x0004;
constexpr uint32_t kEventGroup = 2;
constexpr uint32_t kNormalGroup = 3;

// Areas where type 1's variant 0 keeps its normal parts in events, and those where it does so
// only in events of kind 1.
constexpr uint16_t kKeepAreas[] = {0x704, 0x706, 0x708, 0x714, 0xA01, 0xA06, 0xA07};
constexpr uint16_t kKeepAreasKind1[] = {0x703, 0xC00, 0xC01};

bool listed(uint16_t area, const uint16_t* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == area) return true;
  return false;
}

// True where the event parts replace the normal ones. Area 0x703, for example, gives false during
// an event of kind 1 and true during other kinds.
bool type1_event_parts(uint16_t area) {
  if (listed(area, kKeepAreas, std::size(kKeepAreas))) return false;
  if (progress().event_kind == 1 && listed(area, kKeepAreasKind1, std::size(kKeepAreasKind1)))
    return false;
  return true;
}

// Part numbers are fixed by the callers, so a model with fewer parts is skipped here instead of
// being indexed past its end.
void translucent(Model* m, uint32_t i, bool on) {
  if (m == nullptr || i >= m->part_count) return;
  if (on)
    model_part_set_translucent(m, i);
  else
    model_part_clear_translucent(m, i);
}

void attach_held(GameObject* player) {
  GameObject* w = pl_weapon_part(player);
  if (w == nullptr || w->kind != kType2Weapon) return;
  if (w->model.get() != nullptr && player->model.get() != nullptr)
    model_joint_attach_rotated(w->model.get(), 0, player->model.get(), 16, -7.63f, -1.842f, 7.65f,
                               1024, 0, 3072);
}

GameObject* child_of_kind(GameObject* player, uint8_t kind) {
  for (const auto& slot : player->children) {
    GameObject* p = slot.get();
    if (p != nullptr && p->kind == kind) return p;
  }
  return nullptr;
}

void controller_flags(GameObject* player, bool set) {
  MotionController* c = player->motion_links.motion.get();
  if (c == nullptr) return;
  if (set)
    c->flags |= kControllerEventActor;
  else
    c->flags &= ~kControllerEventActor;
}

void face_inactive(GameObject* player) {
  if (SequencePlayer* face = pl_face_sequence(player)) seq_set_update_enabled(face, 0);
}

}  // namespace

void pl_area_enter(GameObject* player, int32_t entry, int32_t keep) {
  (void)entry;
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  auto* actor = pl_actor(player);
  Model* m = player->model.get();
  const uint8_t type = player->kind;
  const uint8_t v = pl_switch_variant(player);

  // Health can be stored as -1 for a depleted character; the event starts from 0 instead, and the
  // matching state bit is cleared along with it.
  if (actor->hp < 0) {
    state_word_a() &= ~kStateAHpBelowZero;
    actor->hp = 0;
  }
  b->event_character = type;
  // A weapon change still pending counts as the player's weapon, since weapon_kind holds the old
  // one until the change is done.
  uint8_t weapon = (b->weapon_change & kWcPending) ? b->pending_weapon_kind : b->weapon_kind;
  // Without a pending change, a weapon that pl_area_weapon_sync put off for this same character
  // type wins over the one held. The flag is cleared on use so that a later event does not apply
  // it again.
  if (!(b->weapon_change & kWcPending) && b->deferred_write_flag &&
      b->deferred_write_character == type) {
    weapon = b->deferred_write_weapon;
    b->deferred_write_flag = 0;
  }
  b->event_weapon = b->event_look = weapon;

  // Runs after event_weapon is recorded, so the weapon forced for the event's look is not mistaken
  // for the one to give back. A type 1 player holding weapon 17 notes 17, then requests 16.
  if (!keep) {
    if (type == 0) {
      pl_weapon_show(player, 0);
      pl_part_show(m, 22, false);
      pl_part_show(m, 25, true);
      translucent(m, 26, true);
      b->event_look = kEventLookProp;
    } else if (type == 1 || type == 2) {
      const uint8_t own = type == 1 ? kType1Weapon : kType2Weapon;
      if (b->weapon_kind != own) pl_weapon_change_request(player, own, kOwnLevel);
      b->event_look = own;
    }
  }

  if (type == 0) {
    pl_part_show(m, 23, false);
  } else if (type == 1) {
    pl_weapon_part_signal(player);
    if (v == 0) {
      if (type1_event_parts(area_current_code())) {
        pl_part_show(m, 24, false);
        pl_part_show(m, 13, true);
      }
      pl_physics_reset(player, 0);
    }
    if (GameObject* p = child_of_kind(player, kSheathedKind))
      if (const auto sheathe = pl_switch_link().part_sheathe) sheathe(p);
  } else if (type == 2) {
    attach_held(player);
    if (v == 1) pl_part_show(m, 21, true);
  } else if (type == 3) {
    for (uint32_t p = 16; p <= 24; ++p) pl_part_show(m, p, true);
  }

  actor->action_code = 0;
  actor->think_state = 0;
  b->char_state = 0;
  if (MotionController* c = player->motion_links.motion.get())
    c->root_step[0] = c->root_step[2] = 0;
  controller_flags(player, true);
  face_inactive(player);
  pl_special_mode_end(player);
  if (m != nullptr) {
    model_show_group(m, kEventGroup);
    model_hide_group(m, kNormalGroup);
  }
  se_stop(kSoundHeld, 0);

  // The cleared bits, 0x800 and 0x10, do not overlap the event bit 0x100000, so the bit just set
  // survives the mask.
  b->player_flags = (b->player_flags | kPlEventActor) & ~kPlEventClear;
  b->charge_time = 0;
  b->charge_flags = 0;
  player->routine = kRoutinePassive;
  player->state = player->sub_state = player->parameter = player->step = 0;
}

void pl_area_weapon_sync(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  Model* m = player->model.get();
  const uint8_t type = player->kind;
  const uint8_t v = pl_switch_variant(player);

  // The noted weapon belongs to the character that entered the event. If the player has become
  // another type since, the note is ignored and the new character keeps its own weapon.
  if (type == b->event_character && b->event_weapon != b->weapon_kind) {
    // The flag is spent here and forces the change at once, even while an event is still running.
    if (b->player_flags2 & kPl2Flag20000) {
      b->player_flags2 &= ~kPl2Flag20000;
      pl_weapon_change_request(player, b->event_weapon, kOwnLevel);
    } else if (pl_in_event()) {
      // With an event still running the change is stored rather than requested; the next
      // pl_area_enter for this type picks it up unless another change is pending by then.
      b->deferred_write_flag = 1;
      b->deferred_write_weapon = b->event_weapon;
      b->deferred_write_character = type;
    } else {
      pl_weapon_change_request(player, b->event_weapon, kOwnLevel);
    }
  }
  player->motion_links.motion_current = player->motion_links.motion;

  if (type == 0) {
    pl_part_show(m, 22, true);
    pl_part_show(m, 25, false);
    translucent(m, 26, false);
    pl_weapon_show(player, 1);
  } else if (type == 1) {
    // Runs in the listed areas too, where pl_area_enter left parts 24 and 13 alone; there it
    // simply sets the normal parts again.
    if (v == 0) {
      pl_part_show(m, 24, true);
      pl_part_show(m, 13, false);
      pl_physics_reset(player, 1);
      pl_part_show(m, 25, false);
    }
    GameObject* w = pl_weapon_part(player);
    if (w != nullptr && (w->flags & kFollowFlag)) {
      switch (w->kind) {
        case 16:
        case 17:
        case 18:
        case 21:
        case 27:
          if (const auto follow = pl_switch_link().part_follow) follow(w);
          break;
        default:
          break;
      }
    }
    if (area_current_code() == kResyncArea) pl_weapon_resync(player);
  } else if (type == 2) {
    pl_part_show(m, 8, true);
    pl_part_show(m, 19, false);
    if (v == 1) pl_part_show(m, 21, false);
  } else if (type == 3) {
    for (uint32_t p = 16; p <= 24; ++p) pl_part_show(m, p, false);
  }

  controller_flags(player, false);
  if (m != nullptr) {
    model_hide_group(m, kEventGroup);
    model_show_group(m, kNormalGroup);
  }
  if (SequencePlayer* face = pl_face_sequence(player)) seq_set_frame(face, 0);
  // This is the same bit as kPlRestartPending, so it is set ahead of pl_motion_restart. The
  // kPlEventClear mask further down does not remove it.
  b->player_flags |= kPlEventActor;
  pl_motion_restart(player, true);
  face_inactive(player);
  b->player_flags &= ~kPlEventClear;
  b->charge_time = 0;
  b->charge_flags = 0;
  pl_action_reset(player);
  // State and step words go back to 0 before the routine changes, so the main routine begins at
  // its first step.
  player->state = player->sub_state = player->parameter = player->step = 0;
  player->routine = kRoutineMain;
}
