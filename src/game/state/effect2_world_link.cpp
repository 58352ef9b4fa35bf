/*
 * Fills one Effect2World with callables and hands it to effect2_world_install, so that the effect
 * code reaches parts and player state through these hooks. Some entries are the part and player
 * functions themselves; the small lambdas read a field from the player block or the sb06 data at
 * the time of each call, so nothing is cached here. The offset and swing hooks answer with
 * constants.
 */
#include "game/state/effect2_world_link.h"

#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/wp08_ring.h"
#include "game/part/wp37_wave.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "game/player/sb06.h"
#include "game/player/weapon_part.h"

namespace {

// The parts keep no attachment record yet: every part's effects sit on the joint it hangs on.
Vec4 no_offset(const GameObject*) { return Vec4{0, 0, 0, 1}; }
// The weapon parts keep no swing index yet.
uint8_t no_swing(const GameObject*) { return 0; }

}  // namespace

void effect2_world_link_install() {
  Effect2World w;
  w.part_find = [](GameObject* owner, uint32_t kind, uint32_t key) -> GameObject* {
    return part_find(owner, kind, key);
  };
  w.weapon_mode = pl_weapon_mode;
  w.finisher_part = wp08_spawn;
  w.part_offset = no_offset;
  w.part_target = wp08_source;
  w.swing_index = no_swing;
  w.blade_work = wp37_motion;
  w.hit_state = [](GameObject* p) { return pl_block_of(p)->hit_state; };
  w.action_flags = [](GameObject* p) { return pl_block_of(p)->action_flags[0]; };
  w.chain_state = pl_weapon_chain_state;
  w.weapon_action = pl_weapon_action;
  w.weapon_kind = [](GameObject* p) { return pl_block_of(p)->weapon_kind; };
  w.child_get = obj_child_get;
  w.mode_byte = [](GameObject* c) { return pl_block_of(c)->mode; };
  // Ignores its argument and packs the shared body colour with byte 0 lowest: 0x10, 0x20, 0x30
  // gives 0x302010, top byte 0.
  w.aura_colour = [](GameObject*) {
    const uint8_t* rgb = sb06_player_fields().body_rgb;
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
  };
  w.control_byte = [](GameObject*) { return sb06_player_fields().flags; };
  w.lockon_flags = [](GameObject* p) { return pl_block_of(p)->lockon_flags; };
  w.lock_target = [](GameObject* p) { return pl_block_of(p)->lockon_target.get(); };
  // Hands out a pointer, so the caller can change the mask in place. Classes above 1 get null,
  // which callers must expect.
  w.effect_mask = [](GameObject* c) -> uint32_t* {
    return c->class_id <= 1 ? &pl_block_of(c)->effect_mask : nullptr;
  };
  w.companion = []() { return sb06_globals().live.get(); };
  w.state_query = pl_state_query;
  w.column_for = wp18_spawn;
  w.column_at = wp1a_spawn;
  effect2_world_install(w);
}
