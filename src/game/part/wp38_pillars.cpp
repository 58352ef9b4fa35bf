/*
 * Raises one pillar at the weapon and one under each of the nearest enemies in reach, up to four,
 * five or six of them by charge level. wp39_spawn_targets sorts the enemies, and spawn_pillar
 * records caster, target, level and index in the new part's extra work. wp38_init then waits out a
 * delay that grows with the index, rise() puts the pillar on the floor and arms its volume, and
 * wp38_main lifts that volume until the life runs out. Caster and target are kept as console
 * addresses and looked up again later, because either can vanish during the wait.
 */
#include "game/part/wp38_pillars.h"

#include "base/heap.h"
#include "class/c_system.h"
#include "game/effect2/attack_waves.h"
#include "game/effect2/fx20.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr AttackRecord kPillarTable[] = {
    {0x21, 2, 600, 30, 60, 0, 1, 3, 2, 0xffffffff, 0x701, 0x800080}, kAttackEnd};
// The lookup key of the attack; it must equal the first field of the row in kPillarTable.
constexpr uint8_t kPillarRow = 0x21;
constexpr uint8_t kKind = 0x38;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint32_t kPool = 7;
constexpr uint32_t kHitAttr = 0x210200;
constexpr uint8_t kHitKind = 10;
constexpr uint16_t kEnding = kObjTakenAway | kObjHidden;  // an object on its way out
// Index 0 rises on the first init call. Index 2 starts at 2 * 10 = 20, counts down over twenty
// calls and rises on the twenty-first.
constexpr uint16_t kDelayPerIndex = 10;
constexpr uint16_t kLife = 30;
constexpr uint16_t kRiseFrames = 8;
constexpr float kFloorLift = 5.0f;
constexpr uint8_t kEnemyClass = 2;
constexpr uint8_t kWeaponKind = 3;
constexpr uint8_t kSlotSource = 4;
constexpr uint32_t kHeapAlign = 16;

// The reach is stored squared to match distance_squared: 810000 is a reach of 900, 1440000 of 1200
// and 2250000 of 1500. The target count leaves out the weapon's own pillar, and rise is a step per
// frame.
struct Level {
  float reach_squared;
  uint32_t targets;
  float radius;
  float rise;
  uint32_t sound;
};
constexpr Level kLevels[3] = {{810000, 4, 60, 12, 0x1a000304},
                              {1440000, 5, 70, 14, 0x1b000304},
                              {2250000, 6, 80, 16, 0x1c000304}};

PillarWork* work(PartObject* p) { return reinterpret_cast<PillarWork*>(p->extra_work.get()); }

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// Where the pillar rises, before it is put on the floor.
Vec4 base_point(GameObject* caster, GameObject* target) {
  if (target != nullptr) {
    Vec4 at = part_joint0_point(target);
    // Joint 0 supplies x and z, while the height comes from the object's position and is what
    // rise() starts its floor search from.
    at.y = target->position.y;
    return at;
  }
  if (PartObject* weapon = part_find(caster, kWeaponKind, 0)) {
    if (const Mat4* m = part_joint_frame(weapon, 0)) {
      Vec4 at{};
      // The offset is in the weapon joint's axes, so the point turns with the weapon; the input w
      // of 1 lets the matrix translation take part.
      Vu0ApplyMatrix(at, *m, Vec4{-30, 0, 60, 1});
      at.w = 1.0f;
      return at;
    }
  }
  Vec4 at = part_joint0_point(caster);
  at.y = caster->position.y;
  return at;
}

void rise(PartObject* p) {
  PillarWork* w = work(p);
  const Level& lv = kLevels[w->level];
  GameObject* caster = part_recorded_owner(p, w->caster);
  if (caster == nullptr) {
    end(p);
    return;
  }
  GameObject* target = part_object_at(w->target);
  Vec4 at = base_point(caster, target);
  at.y = obj_floor_height(at, nullptr, at.y) + kFloorLift;
  p->position = at;
  Vu0IdentityMatrix(w->frame);
  // With no rotation in the frame, volume points are plain offsets from the pillar's position. The
  // volume is given the address of this matrix, so it has to live in the extra work and not on the
  // stack.
  w->frame.row[3] = at;
  p->angles = AngleVec{};
  w->timer0 = kLife;
  const Vec4 top{0, lv.radius, 0, 1};
  // Both ends start at the same point, one radius above the floor point; wp38_main later raises
  // only the start, which stretches the volume upward.
  part_volume_setup(p, {0, 2, 2, top, lv.radius, top, lv.radius, kHitKind, 0}, &w->frame);
  p->attack_table = part_table_copy(kPillarTable);
  p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), kPillarRow) ? 1 : 0;
  p->attack_latch = 1;
  fx20_spawn_weapon(p);
  se_request(lv.sound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
  w->timer1 = kRiseFrames;
  part_go_routine(p, kRoutineMain);
}

// Runs again on each step until rise() changes the routine, so the one-time setup is guarded by
// state 0 and the target is checked anew throughout the wait.
void wp38_init(PartObject* p) {
  PillarWork* w = work(p);
  if (w == nullptr || w->level >= 3) {
    end(p);
    return;
  }
  if (p->state == 0) {
    p->flags |= kObjCameraTest;
    w->timer0 = uint16_t(w->index * kDelayPerIndex);
    p->state = 1;
  }
  // A target that is gone, or that now holds another object, or is ending, keeps it down.
  if (w->target != 0) {
    const GameObject* t = part_object_at(w->target);
    if (t == nullptr || (t->flags & kEnding) != 0 || t->class_id != kEnemyClass) {
      end(p);
      return;
    }
  }
  if (w->timer0 > 0) {
    --w->timer0;
    return;
  }
  rise(p);
}

void wp38_main(PartObject* p) {
  PillarWork* w = work(p);
  hit_volume_deactivate_all(p);
  // Testing for zero first keeps the unsigned counter from wrapping. A life of 30 gives 29 active
  // calls, and the thirtieth ends the part.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    end(p);
    return;
  }
  const Level& lv = kLevels[w->level];
  if (w->timer1 > 0 && p->hit_volume_count != 0) {
    // Eight steps in all: at level 0 the start climbs from 60 to 60 + 8 * 12 = 156, then stays
    // there.
    p->hit_volumes[0]->local_start.y += lv.rise;
    --w->timer1;
  }
  part_volume_set(p, 0, true);
  part_hit_volumes_update(p);
  // The pillars share a single wave slot, so just the one with index 0 writes it and the others
  // don't overwrite its position.
  if (w->index == 0)
    wave_slot_write(kAttackWaveSlotPlayer, kSlotSource, w->level, p->angles.y, lv.radius,
                    p->position);
}

bool spawn_pillar(GameObject* owner, uint8_t level, GameObject* target, uint8_t index) {
  PartObject* p = part_spawn(owner, kKind, 0, kNoAsset, kPool, 0);
  if (p == nullptr) return false;
  PillarWork* w = work(p);
  if (w == nullptr) {
    // The part already exists here, so it is sent to its end routine instead of being left without
    // work data.
    part_go_routine(p, kRoutineEnd);
    return false;
  }
  p->hit_attr = kHitAttr;
  w->caster = emu::to_addr(owner);
  w->target = target != nullptr ? emu::to_addr(target) : 0;
  w->level = level;
  w->index = index;
  return true;
}

float distance_squared(const GameObject* a, const GameObject* b) {
  const float dx = a->position.x - b->position.x, dz = a->position.z - b->position.z;
  return dx * dx + dz * dz;
}

}  // namespace

void wp38_run(GameObject* o) { part_kind_step(o, wp38_init, wp38_main); }

int32_t wp39_spawn_targets(GameObject* owner) {
  if (owner == nullptr) return 0;
  const auto charge = part_world().owner_charge_level;
  const int32_t c = charge ? charge(owner) : 0;
  const uint8_t level = uint8_t(c < 0 ? 0 : c > 2 ? 2 : c);
  const Level& lv = kLevels[level];
  // The enemies nearest first, by horizontal distance; an equal distance goes behind the
  // earlier ones. With none there is nothing to sort and the weapon's pillar still rises.
  const uint32_t n = obj_count(kEnemyClass, kObjMatchAny, kObjMatchAny);
  uint32_t* block = nullptr;
  uint32_t listed = 0;
  if (n != 0) {
    HeapAllocator* heap = g_System.system_heap.get();
    // One block holds n addresses followed by n distances, four bytes each: for five enemies, 20
    // bytes of each.
    block = heap ? static_cast<uint32_t*>(heap_alloc(heap, 2 * n * 4, kHeapAlign)) : nullptr;
    if (block == nullptr) return 0;
    uint32_t* objects = block;
    auto* distances = reinterpret_cast<float*>(block + n);
    for (GameObject* e = obj_first(kEnemyClass); e != nullptr && listed < n; e = obj_next()) {
      if ((e->flags & kEnding) != 0 || e->target_class == 0) continue;
      const float d = distance_squared(e, owner);
      uint32_t at = listed;
      // Insertion from the back: with 4 and 9 listed, a new 4 shifts the 9 and stops behind the
      // first 4.
      while (at > 0 && distances[at - 1] > d) {
        distances[at] = distances[at - 1];
        objects[at] = objects[at - 1];
        --at;
      }
      distances[at] = d;
      objects[at] = emu::to_addr(e);
      ++listed;
    }
  }
  int32_t made = spawn_pillar(owner, level, nullptr, 0) ? 1 : 0;
  const uint32_t most = listed < lv.targets ? listed : lv.targets;
  for (uint32_t i = 0; i < most; ++i) {
    if (reinterpret_cast<const float*>(block + n)[i] > lv.reach_squared) continue;
    // The index is the number made so far, so a failed spawn leaves no gap in the delays.
    if (spawn_pillar(owner, level, emu::to_ptr<GameObject>(block[i]), uint8_t(made))) ++made;
  }
  if (block != nullptr) heap_free(g_System.system_heap.get(), block);
  return made;
}
