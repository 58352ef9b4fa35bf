#include "game/state/effect2_world_link.h"

#include "game/effect2/effect2_world.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/character_records.h"
#include "game/player/weapon_part.h"

namespace {

// The parts keep no attachment record yet: every part's effects sit on the joint it hangs on.
Vec4 no_offset(const GameObject*) { return Vec4{0, 0, 0, 1}; }
// The finisher part, which would keep its target, is not built.
GameObject* no_target(const GameObject*) { return nullptr; }

}  // namespace

void effect2_world_link_install() {
  Effect2World w;
  w.part_find = [](GameObject* owner, uint32_t kind, uint32_t key) -> GameObject* {
    return part_find(owner, kind, key);
  };
  w.weapon_mode = pl_weapon_mode;
  w.finisher_part = wp08_spawn;
  w.part_offset = no_offset;
  w.part_target = no_target;
  w.hit_state = [](GameObject* p) { return pl_block_of(p)->hit_state; };
  w.action_flags = [](GameObject* p) { return pl_block_of(p)->action_flags[0]; };
  w.chain_state = pl_weapon_chain_state;
  w.weapon_action = pl_weapon_action;
  w.child_get = obj_child_get;
  w.weapon_part = [](GameObject* p) -> GameObject* {
    return part_find(p, pl_block_of(p)->weapon_kind, 0);
  };
  w.column_for = wp18_spawn;
  w.column_at = wp1a_spawn;
  effect2_world_install(w);
}
