/*
 * Raises a standing column of hit volume at a struck object or at the tip of the owner's blade,
 * then a ring of short-lived pillars around it. The spawn call records owner, source and side in
 * RingWork, the init step turns them into an origin on the floor, and the main step moves through
 * waiting, placing, running out and ending. The volumes hang on the frame in that extra work, so
 * their points are relative to the origin. The work has to be filled before the part's first step,
 * which reads the owner and source from it.
 */
#include "game/part/wp08_ring.h"

#include "base/calc.h"
#include "game/effect2/attack_waves.h"
#include "game/effect2/fx16.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_trap_util.h"
#include "game/part/wp_waves.h"
#include "sdk/vu0_math.h"

namespace {

using wptrap::rand_float;
using wptrap::rand_word;

constexpr uint8_t kKind = 0x08;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint32_t kPoolPlayer = 7, kPoolCompanion = 0;
constexpr uint32_t kHitAttrPlayer = 0x210200, kHitAttrCompanion = 0x20200;
constexpr uint8_t kCompanionClass = 1;
constexpr uint8_t kHitKind = 5;
constexpr uint8_t kRow = 8;
// The first field is the row's id and has to equal kRow, by which the row is asked for.
constexpr AttackRecord kTable[] = {{8, 5, 300, 8, 0x1e, 0, 3, 0, 1, 0xffffffff, 0x601, 0x80080},
                                   kAttackEnd};
constexpr uint8_t kBladeKind = 0x0d;
constexpr float kFloorLift = 5.0f, kTopRise = 400.0f;
// Volume 0 is the column at the origin, so eight volumes make seven pillars, 1-7. The sequence has
// to outlast them: the seventh is placed in its frame 7 and goes down in frame 20, two before the
// count of 22 runs out.
constexpr uint8_t kWaitFrames = 2, kSequence = 22, kPillars = 8, kPillarLife = 14;
constexpr float kNear = 120.0f, kSpread = 320.0f;
// Wave-slot source, mode and reach.
constexpr uint8_t kSlotSource = 0, kSlotMode = 2;
constexpr float kSlotReach = 300.0f;

constexpr Vec4 pt(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }

RingWork* work(PartObject* p) { return reinterpret_cast<RingWork*>(p->extra_work.get()); }

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

Vec4 origin_of(PartObject* p) { return work(p)->frame.row[3]; }

void wp08_init(PartObject* p) {
  RingWork* w = work(p);
  GameObject* owner = w != nullptr ? part_recorded_owner(p, w->owner) : nullptr;
  if (owner == nullptr) {
    if (w != nullptr) end(p);
    return;
  }
  p->flags |= kObjCameraTest;
  Vu0IdentityMatrix(w->frame);
  // The struck object may be gone by now or have no model; the ring then starts from the tip of
  // the owner's blade.
  GameObject* source = part_object_at(w->source);
  Vec4 at = source != nullptr && source->model.get() != nullptr ? part_joint0_point(source)
                                                                : wave_blade_tip(owner, kBladeKind);
  at.y = obj_floor_height(at, nullptr, owner->position.y) + kFloorLift;
  at.w = 1.0f;
  w->frame.row[3] = at;
  p->position = at;
  w->top = Vec4{at.x, at.y + kTopRise, at.z, 1.0f};
  part_volume_setup(p, {0, 4, 1, pt(0, 0, 0), 100, pt(0, 300, 0), 100, kHitKind}, &w->frame);
  part_hit_window(p, 1, 1, part_table_copy(kTable), kRow);
  // Loading the row opens the strike, so the volumes are taken down again: the column waits for
  // the second main frame, each pillar for its own turn.
  hit_volume_deactivate_all(p);
  fx16_spawn_weapon_pair(p, 0, p->angles.y, w->top, at);
  part_go_routine(p, kRoutineMain);
}

// One pillar of the ring at the next angle, somewhere 120 to 440 out from the origin.
void place_pillar(PartObject* p) {
  RingWork* w = work(p);
  const Vec4 o = origin_of(p);
  const float s = calc_sin(w->angle), c = calc_cos(w->angle);
  const float out = kNear + kSpread * rand_float();
  // Each pillar stands on the floor under its own point, a higher one too.
  Vec4 g{o.x + s * out, w->top.y, o.z + c * out, 1.0f};
  g.y = obj_floor_height(g, nullptr, w->top.y) + kFloorLift;
  const uint8_t n = w->next;
  // The frame has no rotation, so world minus origin is the local point. The foot is raised by 50,
  // its own radius, and the top stands 130 out at the same angle, so a pillar placed 440 out leans
  // inward.
  part_volume_setup(p,
                    {n, 4, 1, pt(g.x - o.x, g.y - o.y + 50, g.z - o.z), 50,
                     pt(130 * s, 350, 130 * c), 50, kHitKind},
                    &w->frame);
  part_volume_set(p, n, true);
  w->life[n] = kPillarLife;
  fx16_spawn_weapon_pair(p, n, int16_t(w->angle), g,
                         Vec4{o.x + 60 * s, o.y + 400, o.z + 60 * c, 1});
  ++w->next;
  // The step is -2048 to -1, never zero or forward; the mask brings a sum below zero back into
  // range.
  w->angle = uint16_t((w->angle + int32_t((rand_word() >> 8) & 0x7ff) - 2048) & kAngleMask);
  if (w->next == kPillars) p->state = 2;
}

void wp08_main(PartObject* p) {
  RingWork* w = work(p);
  switch (p->state) {
    case 0:
      // The first frame returns before the volume update and the slot write at the end, so both
      // start with the second.
      if (++p->sub_state < kWaitFrames) return;
      w->counter = kSequence;
      w->next = 1;
      w->angle = uint16_t((rand_word() >> 8) & kAngleMask);
      part_volume_set(p, 0, true);
      p->state = 1;
      break;
    case 1:
      --w->counter;
      place_pillar(p);
      break;
    case 2:
      if (--w->counter == 0) p->state = 3;
      break;
    default:
      break;
  }
  bool standing = false;
  for (uint32_t i = 1; i < kPillars && i < p->hit_volume_count; ++i) {
    if (p->hit_volumes[i]->active == 0) continue;
    // The frame of placing counts too: 14 becomes 13 at once, and the volume goes down 13 frames
    // later. Volume 0 is outside this loop and stands until end().
    if (w->life[i] == 0 || --w->life[i] == 0)
      part_volume_set(p, i, false);
    else
      standing = true;
  }
  if (p->state == 3 && !standing) {
    end(p);
    return;
  }
  part_hit_volumes_update(p);
  wave_slot_write(w->slot, kSlotSource, kSlotMode, p->angles.y, kSlotReach, origin_of(p));
}

}  // namespace

void wp08_run(GameObject* o) { part_kind_step(o, wp08_init, wp08_main); }

GameObject* wp08_source(const GameObject* part) {
  // Extra work is laid out by kind, so class and kind are checked before it is read as RingWork.
  if (part == nullptr || part->class_id != 4 || part->kind != kKind) return nullptr;
  const auto* w = reinterpret_cast<const RingWork*>(part->extra_work.get());
  return w != nullptr ? part_object_at(w->source) : nullptr;
}

GameObject* wp08_spawn(GameObject* struck, uint8_t flag) {
  GameObject* owner = flag != 0 ? obj_first(kCompanionClass) : obj_player();
  if (owner == nullptr) return nullptr;
  PartObject* p =
      part_spawn(owner, kKind, 0, kNoAsset, flag != 0 ? kPoolCompanion : kPoolPlayer, 0);
  if (p == nullptr) return nullptr;
  RingWork* w = work(p);
  if (w == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return nullptr;
  }
  w->owner = emu::to_addr(owner);
  w->source = struck != nullptr ? emu::to_addr(struck) : 0;
  w->flag = flag;
  w->slot = flag != 0 ? kAttackWaveSlotCompanion : kAttackWaveSlotPlayer;
  p->hit_attr = flag != 0 ? kHitAttrCompanion : kHitAttrPlayer;
  // This yaw goes to the column's effect and the wave slot; the pillars take random angles
  // instead.
  p->angles.y = int16_t((struck != nullptr ? struck->angles.y : owner->angles.y) & kAngleMask);
  return p;
}
