// The character switch: the player object rebuilt in place for another character type, with its
// model built in the model buffer the previous load did not use.
#include <cstring>

#include "class/c_asset.h"
#include "class/c_trail.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_records_detail.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint8_t kType4 = 4;
constexpr uint8_t kType4WeaponA = 57;
constexpr uint8_t kType4WeaponB = 58;
constexpr int32_t kSwitchEffect = 3;

struct ModelBuffers {
  uint32_t base = 0;
  uint32_t generation = 0;
  uint32_t next = 0;  // the buffer the next load builds in
};
ModelBuffers g_buffers;

// Carves both buffers as one run of 204800 bytes, again whenever the static region's generation
// has changed. If that fails, base stays 0 and the next call tries once more.
void ensure_buffers() {
  if (g_buffers.base != 0 && g_buffers.generation == emu::console_static_generation()) return;
  void* at = emu::console_static_bytes(2 * kPlModelBufferBytes, 64);
  g_buffers.base = at ? emu::to_addr(at) : 0;
  g_buffers.generation = emu::console_static_generation();
  g_buffers.next = 0;
}

bool is_type4_weapon(uint8_t kind) { return kind == kType4WeaponA || kind == kType4WeaponB; }

}  // namespace

uint32_t pl_model_buffer(uint32_t i) {
  ensure_buffers();
  // Buffer 1 starts 102400 bytes after buffer 0.
  return g_buffers.base == 0 || i > 1 ? 0 : g_buffers.base + i * kPlModelBufferBytes;
}

uint32_t pl_model_buffer_next() {
  ensure_buffers();
  return pl_model_buffer(g_buffers.next);
}

// The model load moves on to the other buffer once a model was built in this one.
void pl_model_buffer_advance() {
  // Has to come before the toggle, because carving sets next back to 0 and would undo it.
  ensure_buffers();
  g_buffers.next ^= 1;
}

// Saves the outgoing character, adjusts record 0 when type 4 comes or goes, then loads the new
// model from the record and puts the old placement back. The order matters: each step reads what
// the one before left in the records.
int32_t pl_character_switch(GameObject* player, int32_t type, int32_t variant) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  if (type != player->kind) pl_special_mode_end(player);
  // Copied now and restored after the load, so that the new character stands where the old one
  // stood.
  const AngleVec angles = player->angles;
  const Vec4 position = player->position;
  const Vec4 prev_position = player->prev_position;

  if (!pl_state_save(player, player->kind)) return 0;
  // Must follow the save: if the request names the character being left, the save would overwrite
  // the weapon written here.
  pl_pending_weapon_commit(player);

  // Type 4 plays on record 0 with its own two weapons, which no other type may keep.
  if (CharacterRecord* r0 = pl_char_record(0)) {
    // Entering type 4 with kind 13 on record 0 changes it to 57 at level 0; a record already
    // holding 57 or 58 keeps its weapon and level.
    if (type == kType4) {
      if (!is_type4_weapon(r0->weapon_kind)) {
        r0->weapon_kind = kType4WeaponA;
        r0->weapon_level = 0;
      }
      r0->equip_slot = kNoEquipSlot;
    } else if (player->kind == kType4) {
      if (is_type4_weapon(r0->weapon_kind)) {
        r0->weapon_kind = 0;
        r0->weapon_level = 0;
      }
      r0->equip_slot = 0;
      ribbon_player_off();
    }
  }

  // Read after the adjustments above, so the load receives the corrected weapon.
  const CharacterRecord* r = pl_char_record(type);
  if (r == nullptr) return 0;
  seqreg_drop_area();
  if (variant == kOwnLevel) variant = r->variant;
  player->cloth = {};
  hit_volume_detach_all(player);

  if (!pl_character_model_load(player, type, variant, r->weapon_kind, r->weapon_level,
                               r->charge_rank))
    return 0;

  player->angles = angles;
  player->position = position;
  player->prev_position = prev_position;
  pl_motion_restart(player, true);
  if (b->player_flags & kPlSpecialMode) fx14_spawn_on_object(player, kSwitchEffect);
  return 1;
}

// The sub and key choose only the asset set; objects of the class and kind are ended whatever
// their sub. They are hidden and sent to the end routine before the set is unregistered.
void obj_end_kind_and_unbind(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t key, int32_t extra) {
  (void)extra;
  for (GameObject* o = obj_first(cls); o != nullptr; o = obj_next()) {
    if (o->class_id != cls || o->kind != kind || !obj_is_valid(o)) continue;
    o->flags &= ~kObjVisible;
    o->routine = kRoutineEnd;
    o->state = o->sub_state = o->parameter = o->step = 0;
  }
  asset_unregister(cls, kind, sub, key, 1);
}

void pl_motion_bank_bind(GameObject* player) {
  if (player == nullptr) return;
  const AssetSet* s = asset_find(player->class_id, player->kind, kAssetAny, 0);
  const uint32_t bank = s ? s->data[3] : 0;
  player->motion_banks[3] = bank;
  // The motion controller has its own copy of the bank, so both are set together. Without an asset
  // set both become 0.
  if (MotionController* c = player->motion_links.motion.get()) c->motion_bank[3] = bank;
}

// Clears bank 3 in the object and its controller, the counterpart of pl_motion_bank_bind, and runs
// the type's own release routine if it has one before the motion restarts.
void pl_form_release(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  pl_state_reset(player);
  player->motion_banks[3] = 0;
  if (MotionController* c = player->motion_links.motion.get()) c->motion_bank[3] = 0;
  b->player_flags |= kPlFormReleased;
  obj_destroy_pool(kPoolWeaponSpawns);
  if (const CharacterTypeRoutines* t = pl_type_routines(player->kind); t && t->form_release)
    t->form_release(player);
  pl_motion_restart(player, true);
  // Only type 0 has a face sequence; for the others the pointer is null and nothing is stopped.
  if (SequencePlayer* face = pl_face_sequence(player)) seq_set_update_enabled(face, 0);
}
