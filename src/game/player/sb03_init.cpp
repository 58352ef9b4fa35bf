// Kind sb03's set-up and the work around its main: the init by variant and area, the body and
// the kind-40 weapon, the frame hook with its nine aura parts, and the duel's time limit.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_pad.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_state_util.h"
#include "game/player/sb03.h"
#include "game/player/sb_body.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

constexpr const char* kModule = "sb03";
constexpr uint16_t kInitFlags = 0x46;
constexpr uint32_t kPlViewRequest = 0x100000;
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kCollisionMask = 0x10001100;
constexpr float kPushWeight = 0.8f;
constexpr uint8_t kWeapon = 40;
constexpr uint8_t kPower = 1;
constexpr uint32_t kAuraFirst = 16, kAuraLast = 24;
constexpr uint32_t kPartHidden = 0x8000000;
constexpr uint32_t kAlpha = 0x44;
constexpr uint16_t kFreeArea = 0x00f, kTexturedArea = 0xc03;
constexpr uint32_t kDuelEndFlag = 3072;
constexpr uint8_t kGuardWindow[4] = {2, 1, 1, 1};
constexpr uint8_t kHandBone = 16;
constexpr Vec4 kHandOffset{-11.0f, -2.8f, 0.0f, 1.0f};
constexpr int16_t kNoTurn[3] = {0, 0, 0};
constexpr uint32_t kHitSound = 0x15000301;
constexpr uint32_t kMarkerJoint = 10;

bool duel_area(uint16_t a) { return a == kSbDuelArea || a == kSbLongDuelArea; }

// The range is inclusive, parts 16 to 24, and is cut short when the model has fewer parts. Only
// the hidden bit changes; the other flags stay.
void aura_hidden(SbWork* w, bool hidden) {
  Model* m = w->model.get();
  if (m == nullptr) return;
  for (uint32_t i = kAuraFirst; i <= kAuraLast && i < m->part_count; ++i) {
    ModelPart* p = model_part(m, i);
    p->flags = hidden ? p->flags | kPartHidden : p->flags & ~kPartHidden;
  }
}

void aura_setup(SbWork* w) {
  Model* m = w->model.get();
  if (m == nullptr) return;
  if (area_current_code() == kTexturedArea) {
    for (uint32_t i : {11u, 12u})
      if (i < m->part_count) model_part_set_alpha_blend(m, i, kAlpha, 0);
  }
  for (uint32_t i = kAuraFirst; i <= kAuraLast && i < m->part_count; ++i) {
    model_part_set_alpha_blend(m, i, kAlpha, 0);
    // All flags are wiped, the hidden bit among them, so the aura starts visible and any hiding
    // has to come after this.
    model_part(m, i)->flags = 0;
  }
}

// The two joints are set even without the tables. The tables are stored as console addresses, so
// they must stay in console memory for as long as the character uses them.
void grab_fields(SbWork* w) {
  Sb03GrabTables* t = sb03_grab_tables();
  w->grab_joint = 0;
  w->sb.throw_joint = 20;
  if (t == nullptr) return;
  w->grab_motions[0].addr = emu::to_addr(t->grab_a);
  w->grab_motions[1].addr = emu::to_addr(t->grab_b);
  w->sb.throw_tables[0].addr = emu::to_addr(t->throw_a);
  w->sb.throw_tables[1].addr = emu::to_addr(t->throw_b);
}

// The end of the duel: the aura hidden; the game flag, the pad and the weapon's attack once.
void duel_end(SbWork* w, Sb03Work* k) {
  // sb03_timer_check comes back here on each call after the end, so the aura is hidden again every
  // time, while the ended mark lets the rest run once.
  aura_hidden(w, true);
  if (k->ended != 0) return;
  k->ended = 1;
  // The flag belongs to the two duel areas; a duel that ends elsewhere leaves it alone.
  if (duel_area(area_current_code())) game_flag_set(kDuelEndFlag);
  if (GameObject* player = obj_player()) pad_act_init(pl_block_of(player)->pad_port);
  sb_block(w)->player_flags |= kPlViewRequest;
  // Clearing the level and the latch drops an attack that was still under way when the duel ended.
  if (PartObject* p = sb03_weapon_part(w)) {
    p->attack_level = 0;
    p->attack_latch = 0;
  }
}

}  // namespace

// Null when the object or its extra work is missing; the callers here test for that before they
// touch the record.
Sb03Work* sb03_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb03Work>(o->extra_work.addr) : nullptr;
}

PartObject* sb03_weapon_part(GameObject* o) { return part_find(o, kWeapon, 0); }

void sb03_body_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  // Cleared first, so sound_part becomes null if the body set-up fills in no part.
  PartObject* parts[2] = {};
  sb00_body_setup(w, kSb03Body, w->sub == 0 ? 4 : 0, parts);
  if (Sb03Work* k = sb03_work(w)) k->sound_part = parts[0];
  // The marker on the chest; the body goes on without it when it cannot be made.
  GameObject* marker = obj_create(ObjectCreateParams{5, 215, 0, 1, 0, 0, kCreateBuildModel});
  if (marker == nullptr) return;
  // The marker belongs to the character and is tied to its joint 10 with no offset, provided both
  // have a model.
  marker->owner = static_cast<GameObject*>(w);
  Model* mm = marker->model.get();
  if (const Model* own = w->model.get(); mm && own)
    model_joint_attach(mm, 0, own, kMarkerJoint, 0.0f, 0.0f, 0.0f);
}

void sb03_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // Only weapon 40 gets a part made on the hand bone and its weapon fields reset; any weapon
  // number is then passed on to the selection.
  if (weapon == kWeapon) {
    sb_weapon_part_make(w, kWeapon, level, kHandBone, kHandOffset, kNoTurn);
    b->weapon_flags = 0;
    b->weapon_type = 0;
    b->gauge = 0;
  }
  pl_weapon_select(w, weapon);
}

// One init with two ways out: a held character is made ready as the opponent with weapon 40 and
// returns early, while the others take weapon and level from their placement. The body, the grab
// fields and the aura are common to both.
void sb03_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const uint16_t area = area_current_code();
  // Taken before the init flags are merged into w->flags, so it shows the state the object was
  // created with.
  const bool hidden = (w->flags & kObjEventHeld) != 0;
  w->flags |= kInitFlags;
  b->player_flags |= kPlViewRequest;
  b->collide_flags = 0;
  b->hit_state = 0;
  w->busy = 0;
  w->sb.use_home = 0;
  if (hidden) {
    // The variant must be settled first, because sb03_body_setup and the duel values below both
    // depend on it.
    if (duel_area(area)) w->sub = kSbDuelVariant;
    sb_model_groups_update(w);
    MotionController* s = w->motion_links.motion_secondary.get();
    if (Model* m = w->model.get(); s && m) motion_bind_model(s, m, 0);
  }
  w->frame_hook = obj_code_register(sb03_frame_hook);
  sb03_body_setup(w);
  grab_fields(w);
  Sb03Work* k = sb03_work(w);
  if (w->sub == kSbDuelVariant) {
    const bool long_duel = area == kSbLongDuelArea;
    // The long duel gives 3500 hit points and a limit of 7200 calls of the timer; the other gives
    // 2200 and 4200.
    w->hp_max = w->hp = long_duel ? 3500 : 2200;
    if (k) {
      k->duel_time_limit = long_duel ? 7200 : 4200;
      k->duel_guard_window = kGuardWindow[pl_hit_difficulty()];
    }
    w->sb.follow_ally = 1;
  }
  aura_setup(w);
  if (hidden) {
    sb_model_groups_update(w);
    b->collide_flags = kCollideStill;
    b->weapon_kind = kWeapon;
    b->weapon_level = 0;
    b->power = kPower;
    sb03_weapon_setup(w, kWeapon, 0);
    sb_children_quiet(w);
    obj_set_order_byte(w, 1);
    // The mark is set although the aura is shown on the next line. It keeps the frame hook's
    // passive branch from hiding the aura, and the first call after the hold ends clears it.
    if (k) k->parts_hidden = 1;
    aura_hidden(w, false);
    return;
  }
  obj_set_order_byte(w, 1);
  sb_model_groups_update(w);
  // The body may be absent, in which case no mask is set and the init goes on.
  if (CollisionBody* body = w->body.get()) collision_set_mask(body, kCollisionMask);
  w->push_weight = kPushWeight;
  b->weapon_kind = w->sb.place_weapon;
  b->weapon_level = w->sb.place_level;
  b->power = kPower;
  sb03_weapon_setup(w, b->weapon_kind, b->weapon_level);
  w->sb.engaged = 0;
  // Undoes the value the duel branch gave above, so only the held path keeps follow_ally at 1.
  w->sb.follow_ally = 0;
}

void sb03_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  Sb03Work* k = sb03_work(w);
  // Hides the aura once while the routine is passive. A held character then leaves below with it
  // hidden; one that is not held has it shown again in the same call.
  if (k && w->routine == kRoutinePassive && k->parts_hidden == 0) {
    k->parts_hidden = 1;
    aura_hidden(w, true);
  }
  if (w->flags & kObjEventHeld) return;
  if (k && k->parts_hidden) {
    k->parts_hidden = 0;
    aura_hidden(w, false);
  }
  // The sound is played at the player, not at this character, on each call in which the part
  // counts a hit dealt.
  if (GameObject* part = k ? k->sound_part.get() : nullptr;
      part && obj_is_valid(part) && part->hits_dealt != 0) {
    if (GameObject* player = obj_player()) pl_joint_sound(player, kHitSound, 0);
  }
  // The volumes are switched before hit_volume_update, so the update already works with this
  // frame's choice.
  if (b->invuln_timer != 0) hit_volume_disable_all(w);
  else hit_volume_enable_all(w);
  hit_volume_update(w);
}

void sb03_duel_guard_window_copy(GameObject* companion) {
  // Other classes do not have this record, so the class is checked before extra work is read as
  // one.
  if (companion == nullptr || companion->class_id != kSbClass) return;
  if (const Sb03Work* k = sb03_work(companion))
    pl_block_of(companion)->hit.guard_window = uint8_t(k->duel_guard_window);
}

// The ended mark is tested first, so a finished duel stays finished whatever the hit points or the
// clock say. Without a work record there is no limit and the answer is true.
bool sb03_timer_check(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb03Work* k = sb03_work(w);
  if (k == nullptr) return true;
  if (k->ended != 0) {
    duel_end(w, k);
    return false;
  }
  if (k->parts_hidden) {
    k->parts_hidden = 0;
    aura_hidden(w, false);
  }
  // Only the duel variant is timed, and in one area not even that: there neither the clock nor
  // zero hit points end the duel.
  if (w->sub != kSbDuelVariant || area_current_code() == kFreeArea) return true;
  // The value before the increment is compared, so with a limit of 4200 the calls that read 0 to
  // 4199 may go on and the next one ends the duel.
  const uint16_t frames = w->sb.kind_word;
  w->sb.kind_word = uint16_t(w->sb.kind_word + 1);
  if (frames < k->duel_time_limit) {
    if (w->hp > 0) return true;
    GameObject* player = obj_player();
    const uint8_t s = player ? player->state : 0;
    // At zero hit points the end is put off while the player is in one of these states, so their
    // reaction can finish. A run-out clock does not wait for it.
    if (s == 10 || s == 11 || s == 19) return true;
  }
  duel_end(w, k);
  return false;
}
