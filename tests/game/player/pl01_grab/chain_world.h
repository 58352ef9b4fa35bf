#pragma once
// The chain-weapon character armed with a chain weapon whose part holds two chains on the
// player's joints, with enemies of a given kind flag word and the charge level set by its time.
#include <new>

#include "class/c_jchain.h"
#include "game/enemy/core/enemy_object.h"
#include "game/player/pl01_actions.h"
#include "game/player/player_actions.h"
#include "grab_world.h"

namespace grabtest {

constexpr uint32_t kFirst = 1, kLast = 16;

class ChainWorld : public GrabWorld {
 protected:
  // The weapon's part with its chain on the player's joints 1-16.
  void arm(uint8_t weapon) {
    part_remove(player, b->weapon_kind, 0);
    b->weapon_kind = weapon;
    GameObject* part = weapon_part(weapon);
    ASSERT_NE(part, nullptr);
    chains = emu::console_static<JointChain>(2);
    ASSERT_NE(chains, nullptr);
    for (int i = 0; i < 2; ++i)
      chain_setup(&chains[i], player->model.get(), kFirst, kLast, Vec4{}, 5.0f, 5.0f, 0, 0.5f, 1);
    part->extra_work = emu::cptr<uint8_t>(emu::to_addr(chains));
  }

  // A listed enemy at the point with a lockable volume and the kind flag word.
  GameObject* enemy(uint32_t kind_flags) {
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(EnemyObject), 16));
    if (node == nullptr) return nullptr;
    auto* e = new (node + 1) EnemyObject();
    node->object = e;
    e->alive = 1;
    e->class_id = 2;
    e->routine = kRoutineMain;
    e->flags = kObjActive | kObjVisible;
    e->target_class = 3;
    e->kind_flags = kind_flags;
    obj_list_append(uint32_t(obj_list_of(2)), node);
    if (hit_volume_attach(e, 1) != 0) return nullptr;
    HitVolume* v = e->hit_volumes[0].get();
    v->flags = 0x80000000;
    v->owner = e;
    return e;
  }

  // The charge time that gives the charge level.
  void charge(int32_t level) {
    b->charge_rank = 1;
    for (b->charge_time = 0; b->charge_time < 8000; b->charge_time += 16)
      if (pl_charge_level(player) == level) return;
    FAIL() << "no charge time gives level " << level;
  }

  // One frame of combo C at its step: track 0 at the frame with its events, the attack held.
  int32_t combo_c(uint8_t step, int32_t frame, uint32_t events, bool held = true) {
    b->action = 0;
    b->act.combo_step = step;
    if (held) b->action_flags[0] |= kActAttackHeld;
    motion_script(frame, false, events);
    return pl01_combo_c(player);
  }

  JointChain* chains = nullptr;
};

}  // namespace grabtest
