// Kind sb07: the hero's double that only stands. Hidden, it carries the player's current weapon;
// placed, its placement's; variant 0 also carries the kind-166 chain object.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_body.h"
#include "game/player/sb_doubles.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_work.h"

namespace {

// Runs a character that stands in one idle motion. Init builds the body, then splits: a hidden
// character copies the weapon of the object from obj_player(), a placed one uses the weapon that
// sb_hero_placed_begin stored in its own character block. After that main keeps it in the idle
// state, while the frame hook registered by init turns the grip, applies the face sequence and
// updates the hit volumes. Body set-up and hook share the bow record in the extra work, and both
// cope with its absence.
constexpr const char* kModule = "sb07";
constexpr uint32_t kFreezeCompanionHooks = 0x400000;
constexpr uint32_t kCharacterParts[] = {34, 35, 36};
constexpr int32_t kHeroCharacter = 0, kOwnVariant = 255;
constexpr int32_t kOwnRank = 16;
constexpr SbIdleRow kIdleRow{48, 0, 0x100, 0};


// Joint 0 of the chain's model is tied to joint 0 of the character's with no offset, so the chain
// follows the body's root.
void chain_object(SbWork* w) {
  GameObject* chain = obj_create(ObjectCreateParams{6, 166, 0, 8, 2, 5, kCreateBuildModel});
  if (chain == nullptr) {
    // No room for it: the character stands without its chain.
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  Model* own = w->model.get();
  if (Model* cm = chain->model.get(); cm && own) model_joint_attach(cm, 0, own, 0, 0, 0, 0);
  if (PointChain* pc = chain->point_chains.get()) pchain_set_user(pc, emu::to_addr(own));
  chain->owner = static_cast<GameObject*>(w);
}

void sub_idle(SbWork* w) {
  w->sb.use_home = 0;
  pl_state_word_set(w, 0);
}

}  // namespace

Sb07Work* sb07_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb07Work>(o->extra_work.addr) : nullptr;
}

// sb_variant_of also gives 0 when no variant function is linked, so the grip is reset in that case
// too.
void sb07_grip_reset(GameObject* o) {
  if (sb_variant_of(o, kHeroCharacter) != 0) return;
  if (Sb07Work* k = sb07_work(o)) sb_grip_reset(o, k->bow);
}

void sb07_body_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb07Work* k = sb07_work(w);
  sb_hero_body_setup(w, k ? &k->bow : nullptr, true);
  // This variant is asked for with 255, the grip's with character 0; they are separate queries and
  // not interchangeable.
  if (sb_variant_of(w, kOwnVariant) == 0) chain_object(w);
  sb07_grip_reset(w);
}

void sb07_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level) {
  sb_hero_weapon_parts(o, weapon, level, SbWeaponTable::kSb07);
  // The rest angle is read from weapon_flags, so the reset comes after the parts and sees the
  // flags as they left them.
  sb07_grip_reset(o);
}

void sb07_init(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  const bool hidden = sb_hero_init_begin(w, true);
  w->frame_hook = obj_code_register(sb07_frame_hook);
  sb07_body_setup(w);
  w->sb.kind_flag = sb_area_in_list_a() ? 1 : 0;
  if (hidden) {
    sb_hero_hidden_begin(w, w->sb.place_weapon);
    sb_face_bind(w);
    // With no player object the double gets no weapon parts, but the rest of the hidden set-up
    // still runs.
    if (GameObject* player = obj_player()) {
      const CharacterBlock* pb = pl_block_of(player);
      sb07_weapon_setup(w, pb->weapon_kind, pb->weapon_level);
    }
    // Quiets the child parts, so it has to follow the weapon set-up that makes them.
    sb_hero_hidden_end(w);
    const uint8_t hero_variant = sb_variant_of(w, kHeroCharacter);
    if (hero_variant == 1)
      for (uint32_t p : kCharacterParts) sb_part_hide(w->model.get(), p, true);
    // Variants 1 to 3 skip the equip; variant 0 and those from 4 up take it.
    if (hero_variant < 1 || hero_variant > 3) pl_weapon_equip(w, kOwnRank);
    return;
  }
  sb_hero_placed_begin(w);
  sb07_weapon_setup(w, b->weapon_kind, b->weapon_level);
  sb_hero_placed_end(w);
  pl_weapon_equip(w, kOwnRank);
}

void sb07_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  // The extra work is read as an Sb07Work only for kind 7; the volumes below are updated for
  // whatever kind carries the hook.
  if (w->kind == 7) {
    Sb07Work* k = sb07_work(w);
    if (k && !(state_word_b() & kFreezeCompanionHooks) && sb_variant_of(w, kHeroCharacter) == 0)
      sb_grip_twirl(w, k->bow, SbGripRule::kPlain);
    if (SequencePlayer* face = sb_face(w)) seq_apply(face);
  }
  sb_volumes_frame(w);
}

void sb07_main(GameObject* o) {
  SbWork* w = sb_of(o);
  // Every sub-mode runs the one handler the kind has: the placement byte may give any.
  if (w->busy == 0) sub_idle(w);
  // States without a row (the framework's reaction states) take state 1's: back to state 0.
  if (w->state == 0 && w->sub_state == 0) sb_hero_st_idle(w, kIdleRow);
  else sub_idle(w);
}
