#pragma once
// The player of the hit tests: the state machine's player with the program's start-up, plus
// enemies with a class row and a lockable volume, weapon parts that strike, and attacking parts
// whose hit on the player is written into its received-hit record as the hit reception leaves it.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/hit_reception.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_record.h"
#include "player_world.h"

namespace hittest {

inline constexpr uint32_t kLockable = 0x10000000;

class HitWorld : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    motion_layers_assign(motion(), 0, 1, 2, 3);
    give_body();
    saved_difficulty_ = game_difficulty;
    game_difficulty = 1;
    state_word_a() &= ~kSysChallenge;
    attacker = enemy(5, 1);
    ASSERT_NE(attacker, nullptr);
    weapon = part_of(attacker, 60);
    ASSERT_NE(weapon, nullptr);
  }
  void TearDown() override {
    game_difficulty = saved_difficulty_;
    state_word_a() &= ~kSysChallenge;
    PlayerWorld::TearDown();
  }

  // A listed enemy of the kind and class row with one lockable volume in the frame's list.
  EnemyObject* enemy(uint8_t kind, uint8_t class_row, const Vec4& at = Vec4{0, 0, 100, 1}) {
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(EnemyObject), 16));
    if (node == nullptr) return nullptr;
    auto* e = new (node + 1) EnemyObject();
    node->object = e;
    e->alive = 1;
    e->class_id = 2;
    e->kind = kind;
    e->routine = kRoutineMain;
    e->flags = kObjActive | kObjVisible;
    e->position = at;
    e->class_row = class_row;
    e->target_class = 3;  // lockable
    obj_list_append(uint32_t(obj_list_of(2)), node);
    if (hit_volume_attach(e, 1) != 0) return nullptr;
    HitVolume* v = e->hit_volumes[0].get();
    v->flags = kLockable;
    v->owner = e;
    v->world_start = v->world_end = at;
    return e;
  }

  // A listed part of the kind owned by the owner, with one volume.
  PartObject* part_of(GameObject* owner, uint8_t kind, uint8_t key = 0) {
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(PartObject), 16));
    if (node == nullptr) return nullptr;
    auto* p = new (node + 1) PartObject();
    node->object = p;
    p->alive = 1;
    p->class_id = 4;
    p->kind = kind;
    p->part_key = key;
    p->routine = kRoutineMain;
    p->owner = owner;
    obj_list_append(uint32_t(obj_list_of(4)), node);
    if (hit_volume_attach(p, 1) != 0) return nullptr;
    p->hit_volumes[0]->owner = p;
    return p;
  }

  // The player's weapon part struck the object this frame; guarded: the struck volume is a guard.
  void strike(PartObject* part, GameObject* struck, bool guarded) {
    HitVolume* own = part->hit_volumes[0].get();
    HitVolume* theirs = struck->hit_volumes[0].get();
    own->record_count = 1;
    own->partners[0] = theirs;
    theirs->flags = guarded ? (theirs->flags | 0x10) : (theirs->flags & ~0x10u);
    part->hits_dealt = 1;
    part_hit_first(part);
  }


 public:
  // What an attack leaves in the player's received-hit record.
  struct Attack {
    uint32_t lo = 0, hi = 0;
    int32_t damage = 10;
    uint8_t reaction = 0;
    uint16_t push = 0;
    uint8_t dir = 0;
    int32_t sound = -1;
  };
 protected:
  void receive(PartObject* part, const Attack& a) {
    LastHitBlock& h = player->last_hit;
    h = LastHitBlock{};
    h.attacker = part;
    h.attack_flags = a.lo;
    h.second_flags = a.hi;
    h.damage = a.damage;
    h.param19 = a.reaction;
    h.stun_added = a.push;
    h.direction = a.dir;
    h.param20 = uint32_t(a.sound);
    if (GameObject* o = part ? part->owner.get() : nullptr) h.attacker_position = o->position;
    b->hit.received = 1;
  }

  void guard_up() { b->player_flags2 |= 0x2; }
  ActorObject* actor() { return pl_actor(player); }

  // An enemy (kind 5, class row 1) and its weapon part, the attacker of the received hits.
  EnemyObject* attacker = nullptr;
  PartObject* weapon = nullptr;

 private:
  uint8_t saved_difficulty_ = 0;
};

}  // namespace hittest
