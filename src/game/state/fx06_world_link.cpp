/*
 * Gives the orb effects their access to the game as a table of callbacks. The readers fill a
 * record passed in by the effect code; for an enemy that record also carries addresses inside the
 * live object, so what the orbs write there lands in the enemy itself. Other entries forward to
 * the hit point, pickup, challenge, angle and ground services.
 */
#include "game/state/fx06_world_link.h"

#include "game/effect/fx06_world.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_object.h"
#include "game/menu/challenge.h"
#include "game/menu/hud.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stageobj/seal_kinds.h"

namespace {

constexpr uint8_t kDrawing = 0x1, kTook = 0x2;

// Without a character block it returns false and leaves the record untouched.
bool player_of(Fx06Player* out) {
  CharacterObject& p = game_player();
  const CharacterBlock* b = pl_block_of(&p);
  if (!b) return false;
  out->position = p.position;
  out->model = p.model.get();
  out->kind = p.kind;
  out->hp = p.hp;
  out->hp_max = p.hp_max;
  out->flags = b->player_flags;
  out->drawing = b->sound_flags & kDrawing;
  out->lock_target = b->lockon_target.addr;
  out->stock = b->stock;
  out->gauge_max = b->gauge_max;
  out->gauge_need = pl_weapon_gauge_need(&p);
  return true;
}

// Sets bit 0x2 beside the drawing bit that player_of reads from the same byte; the OR keeps both.
void player_took() {
  CharacterObject& p = game_player();
  if (CharacterBlock* b = pl_block_of(&p)) b->sound_flags |= kTook;
}

// An enemy's orbs are its drop counts, with its shedding timer, absorb point, last hit and kind
// flags. A stage object that absorbs orbs keeps its own store.
bool object_of(GameObject* o, Fx06Object* out) {
  out->cls = o->class_id;
  out->kind = o->kind;
  out->flags = o->flags;
  out->yaw = o->angles.y;
  out->position = o->position;
  out->model = o->model.get();
  // Hit points are read only for classes 0 to 3, whose objects are actors; other classes report 0.
  out->hp = o->class_id <= 3 ? static_cast<const ActorObject*>(o)->hp : 0;
  if (o->class_id == kFx06EnemyClass) {
    EnemyObject* e = enemy_of(o);
    out->hit_flags = e->last_hit.attack_flags;
    out->kind_flags = e->kind_flags;
    out->orbs = e->drop_counts;
    out->orb_timer = &e->orb_timer;
    out->absorb_offset = &e->absorb_offset;
    out->absorb_joint = &e->absorb_joint;
  } else {
    // The enemy fields, such as the timer and the absorb point, stay as the caller set them on
    // this path.
    out->orbs = sobj_orb_store(o);
  }
  return true;
}

bool ground_of(const Vec4& point, float* height) {
  // The probe's 0 becomes true here.
  return collision_ground_height(collision_world_get(), point, height, nullptr) == 0;
}

}  // namespace

void fx06_world_link_install() {
  Fx06World w;
  w.player = player_of;
  w.player_took = player_took;
  w.object = object_of;
  w.enemy_add_hp = [](GameObject* e, int32_t hp) { enemy_add_hp(e, hp); };
  w.pickup = pickup_apply;
  w.challenge_number = [] { return int32_t(g_Challenge.challenge_number); };
  w.angle_diff = angle_diff_to_point;
  w.ground = ground_of;
  fx06_set_world(w);
}
