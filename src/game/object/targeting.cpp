// Target choice and the per-frame targeting table.
#include "game/object/targeting.h"

#include <initializer_list>
#include <utility>

#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/object_manager.h"

namespace {

constexpr float kFarthestSquared = 900000000.0f;  // 30000 squared
constexpr float kSightRaise = 50.0f;
constexpr uint32_t kModelHidden = 0x1;

// Two rebuilds share this table. target_candidates_rebuild, with add and remove, sets the victims;
// target_table_rebuild refills the slots, counts and kinds and leaves the victims alone.
TargetTable g_table;

ActorObject* actor(GameObject* o) { return static_cast<ActorObject*>(o); }
const ActorObject* actor(const GameObject* o) { return static_cast<const ActorObject*>(o); }

// Only these companion kinds stand as candidates: 0, 2, 3 and 5.
bool candidate_kind(const GameObject* o) {
  return o->class_id == 1 && (o->kind == 0 || o->kind == 2 || o->kind == 3 || o->kind == 5);
}

// A null victim finds nothing, so an empty record is never returned as a match.
TargetRecord* candidate_record_of(const GameObject* victim) {
  for (TargetRecord& r : g_table.candidates)
    if (victim && r.victim.get() == victim) return &r;
  return nullptr;
}

// Empty slots hold 30000 and insertion needs a strictly smaller distance, so an attacker at 30000
// or beyond never gets a slot.
void empty_slots(TargetRecord& r) {
  for (TargetAttacker& s : r.slots) s = TargetAttacker{kTargetEmptyDistance, {}};
}

float squared_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// True when the background stands between the two positions, both raised by 50.
bool sight_blocked(const Vec4& from, const Vec4& to) {
  CollisionWorld* world = collision_world();
  // Without a collision world nothing blocks the sight.
  if (!world) return false;
  // This is the world's own probe body, so each sight test overwrites its start and end.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, Vec4{from.x, from.y + kSightRaise, from.z, 1.0f});
  collision_probe_set_end(body, Vec4{to.x, to.y + kSightRaise, to.z, 1.0f});
  return collision_segment_blocked(body, world);
}

// target_point refers to the position inside the target, so it follows the target as it moves. The
// two fields are set together, and a null target clears both.
void aim_at(GameObject* object, GameObject* target) {
  actor(object)->target = emu::cptr<GameObject>(target);
  actor(object)->target_point = emu::cptr<Vec4>(target ? &target->position : nullptr);
}

// The enemy goes into slot 4 and then moves forward past every larger distance.
void insert_attacker(TargetRecord& r, GameObject* enemy, float distance) {
  // With slots at 100, 200, 300, 400 and 500, a distance of 250 replaces the 500, then passes 400
  // and 300, leaving 100, 200, 250, 300 and 400. On a tie the earlier enemy stays in front.
  if (!(distance < r.slots[kTargetAttackerSlots - 1].distance)) return;
  uint32_t i = kTargetAttackerSlots - 1;
  r.slots[i] = TargetAttacker{distance, emu::cptr<GameObject>(enemy)};
  while (i > 0 && r.slots[i - 1].distance > distance) {
    std::swap(r.slots[i - 1], r.slots[i]);
    --i;
  }
}

// The nearest qualifying object of a list by squared distance, with its distance; null for none.
GameObject* nearest_visible(GameObject* object, uint32_t list, float* best_out) {
  float best = kFarthestSquared;
  GameObject* found = nullptr;
  const int32_t index = obj_list_of(uint8_t(list));
  // best_out is not written on this path, so callers must test the returned pointer before they
  // read the distance.
  if (index < 0) return nullptr;
  for (ObjectNode* n = obj_manager()->head[index].get(); n; n = n->next.get()) {
    GameObject* r = n->object.get();
    if (!r || r == object || r->target_class == 0) continue;
    // Only a negative hp rules an object out; one at exactly 0 can still be chosen.
    if (actor(r)->hp < 0) continue;
    const Model* m = r->model.get();
    if (!m || (m->flags & kModelHidden)) continue;
    const float d = squared_distance(r->position, object->position);
    if (!(d < best)) continue;
    // The sight test comes last, so it runs only for objects nearer than the best so far. A
    // blocked object leaves best as it was, and a farther visible one can still win.
    if (sight_blocked(object->position, r->position)) continue;
    best = d;
    found = r;
  }
  *best_out = best;
  return found;
}

}  // namespace

TargetTable* target_table() { return &g_table; }

// Collects the engaged enemies and room characters first, then empties the slots and files each
// fighting enemy under its victim. The candidates' victims must be set beforehand, as class-1
// targets are matched against them.
void target_table_rebuild() {
  TargetTable& t = g_table;
  for (auto& e : t.engaged_enemies) e = {};
  for (auto& e : t.engaged_room_characters) e = {};
  t.engaged_enemy_count = t.engaged_room_character_count = 0;
  for (uint8_t& k : t.attacker_kinds) k = kTargetAnyKind;
  t.attacker_count = 0;
  ObjectManager* m = obj_manager();
  for (ObjectNode* n = m->head[obj_list_of(2)].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    // Engaged enemies beyond the 30 places are left out, which also bounds the count that
    // target_count_sharing walks.
    if (o && (actor(o)->actor_flags & kActorEngaged) &&
        t.engaged_enemy_count < kTargetEngagedEnemies)
      t.engaged_enemies[t.engaged_enemy_count++] = emu::cptr<GameObject>(o);
  }
  for (ObjectNode* n = m->head[obj_list_of(3)].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (o && (actor(o)->actor_flags & kActorEngaged) &&
        t.engaged_room_character_count < kTargetEngagedRoomCharacters)
      t.engaged_room_characters[t.engaged_room_character_count++] = emu::cptr<GameObject>(o);
  }
  // All slots are emptied before the first insertion, or attackers from the previous rebuild would
  // compete with the new ones.
  empty_slots(t.player);
  for (TargetRecord& r : t.candidates) empty_slots(r);
  for (ObjectNode* n = m->head[obj_list_of(2)].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (!o) continue;
    const ActorObject* a = actor(o);
    GameObject* target = a->target.get();
    if (!target || a->hp < 0 || o->target_class == 0 || (a->actor_flag_word & kActorNotInTable))
      continue;
    // Stays null when the target is of class 2 or above, or is a class-1 object without a
    // candidate record. Such an enemy gets no slot, but its kind is still counted below.
    TargetRecord* record = nullptr;
    if (target->class_id == 0)
      record = &t.player;
    else if (target->class_id == 1)
      record = candidate_record_of(target);
    // The order comes from the distance stored in the enemy itself; nothing is measured here.
    if (record) insert_attacker(*record, o, a->target_distance);
    if (t.attacker_count < kTargetEngagedEnemies) t.attacker_kinds[t.attacker_count++] = o->kind;
  }
}

// Takes candidates in list order, so the first two that qualify fill the two records.
void target_candidates_rebuild() {
  g_table.player.victim = emu::cptr<GameObject>(obj_player());
  for (TargetRecord& r : g_table.candidates) r.victim = {};
  for (ObjectNode* n = obj_manager()->head[obj_list_of(1)].get(); n; n = n->next.get())
    if (GameObject* o = n->object.get()) target_candidate_add(o);
}

// Adding an object twice has no effect, and neither does adding one when both records are taken.
void target_candidate_add(GameObject* object) {
  if (!object || !candidate_kind(object) || candidate_record_of(object)) return;
  for (TargetRecord& r : g_table.candidates)
    if (!r.victim) {
      r.victim = emu::cptr<GameObject>(object);
      return;
    }
}

// Frees the record for another candidate. Its slots keep their contents until the next
// target_table_rebuild.
void target_candidate_remove(GameObject* object) {
  if (TargetRecord* r = candidate_record_of(object)) r->victim = {};
}

// Every -1 leaves the old target in place. List 0 takes the player without any test of distance,
// hp or sight.
int32_t target_select(GameObject* object, uint32_t list) {
  if (!object) return -1;
  ActorObject* a = actor(object);
  GameObject* before = a->target.get();
  if (list == 0) {
    GameObject* player = obj_player();
    if (!player) return -1;
    aim_at(object, player);
    return before != player ? 1 : 0;
  }
  if (list > 3) return -1;
  float best;
  GameObject* r = nearest_visible(object, list, &best);
  if (!r) return -1;
  aim_at(object, r);
  return r != before ? 1 : 0;
}

// An enemy starts from the player, with no sight test, and changes only to a visible class-1 or
// class-3 object that is strictly nearer. With the player at 500 (250000 squared), a companion at
// 400 (160000) wins, and a room character at 450 (202500) then loses to it.
int32_t target_update(GameObject* object) {
  if (!object) return 0;
  // Room characters pick only from the enemies. Both 0 and -1 from target_select become 0 here.
  if (object->class_id == 3) return target_select(object, 2) == 1 ? 1 : 0;
  if (object->class_id != 2) return 0;
  ActorObject* a = actor(object);
  GameObject* before = a->target.get();
  GameObject* choice = obj_player();
  float best = choice ? squared_distance(choice->position, object->position) : kFarthestSquared;
  for (uint32_t list : {1u, 3u}) {
    float d;
    GameObject* pick = nearest_visible(object, list, &d);
    if (pick && d > 0.0f && d < best) {
      choice = pick;
      best = d;
    }
  }
  if (!choice) return 0;
  aim_at(object, choice);
  return choice != before ? 1 : 0;
}

// Chooses again only when the target is missing, taken away or has target class 0. Otherwise the
// present target stays, even if another is nearer.
void target_check(GameObject* object) {
  if (!object) return;
  const GameObject* t = actor(object)->target.get();
  if (!t || (t->flags & kObjTakenAway) || t->target_class == 0) target_update(object);
}

void target_retaliate(GameObject* object) {
  if (!object) return;
  const GameObject* attacker = object->last_hit.attacker.get();
  // The new target is the owner of whatever struck, not the striking object itself.
  GameObject* h = attacker ? attacker->owner.get() : nullptr;
  if (!h) return;
  const uint8_t c = h->class_id;
  // Enemies turn only on classes 0, 1 and 3, and room characters only on class 2. Victims of other
  // classes are not filtered.
  if (object->class_id == 2 && c != 0 && c != 1 && c != 3) return;
  if (object->class_id == 3 && c != 2) return;
  if (sight_blocked(object->position, h->position)) return;
  if (!obj_is_valid(h) || actor(h)->hp < 0) return;
  aim_at(object, h);
}

// Checks neither sight nor class. An invalid target or one with negative hp leaves the old target
// in place.
void target_set(GameObject* object, GameObject* target) {
  if (!object || !obj_is_valid(target) || actor(target)->hp < 0) return;
  aim_at(object, target);
}

// The object counts itself when it is in its engaged list. The lists date from the last rebuild,
// but each member's target is read as it is now.
uint32_t target_count_sharing(const GameObject* object) {
  if (!object) return 0;
  const GameObject* target = actor(object)->target.get();
  if (!target) return 0;
  const emu::cptr<GameObject>* list;
  uint32_t count;
  if (object->class_id == 2) {
    list = g_table.engaged_enemies;
    count = g_table.engaged_enemy_count;
  } else if (object->class_id == 3) {
    list = g_table.engaged_room_characters;
    count = g_table.engaged_room_character_count;
  } else {
    return 0;
  }
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (const GameObject* e = list[i].get(); e && actor(e)->target.get() == target) ++n;
  return n;
}

// Slot 0 is the nearest attacker. The position is as of the last target_table_rebuild, so an enemy
// that has changed target since may find no slot.
uint8_t target_slot_index(const GameObject* object) {
  if (!object) return kTargetNoSlot;
  const GameObject* target = actor(object)->target.get();
  if (!target) return kTargetNoSlot;
  // Victims of class 2 and above have no record, so their attackers are all answered as if they
  // were first.
  if (target->class_id >= 2) return 0;
  const TargetRecord* r = target->class_id == 0 ? &g_table.player : candidate_record_of(target);
  if (!r) return kTargetNoSlot;
  for (uint8_t i = 0; i < kTargetAttackerSlots; ++i)
    if (r->slots[i].attacker.get() == object) return i;
  return kTargetNoSlot;
}

// kTargetAnyKind gives the total over all kinds. Both answers stop at the 30 attackers the table
// can hold.
uint32_t target_slot_count(uint8_t kind) {
  if (kind == kTargetAnyKind) return g_table.attacker_count;
  uint32_t n = 0;
  for (uint32_t i = 0; i < g_table.attacker_count; ++i)
    if (g_table.attacker_kinds[i] == kind) ++n;
  return n;
}
