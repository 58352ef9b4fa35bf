#include "game/state/effect2_world_link.h"

#include "game/effect2/effect2_world.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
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
  effect2_world_install(w);
}
