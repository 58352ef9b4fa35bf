// Kind 0xff: one volume the size of its owner's model on the owner's root joint, loaded and on
// from its first frame. The owner keeps it through body_attack_on and keeps it armed through its
// hit-stop and hit guard; once both have run out the volume stays off for good.
#include "class/c_model.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp_body.h"

namespace {

constexpr uint8_t kHitKindWeapon = 5;
constexpr uint16_t kInitFlags = kObjCameraTest;
constexpr uint8_t kReactionRows = 3;  // a reaction part strikes with the row 3 above
constexpr uint8_t kReactionLevel = 100;
constexpr uint32_t kWeakest = 0x4;  // owner's actor_flag_word
constexpr uint32_t kStrongest = 0x8;

constexpr AttackRecord kRows[] = {
    {0, 5, 150, 32, 60, 8, 8, 1, 2, 0xffffffff, 0x1400, 16},
    {1, 5, 250, 32, 60, 11, 11, 1, 2, 0xffffffff, 0x1400, 144},
    {2, 5, 450, 32, 60, 15, 15, 1, 15, 0xffffffff, 0x1400, 144},
    {3, 5, 150, 32, 60, 1, 1, 4, 2, 0xffffffff, 0x1400, 256},
    {4, 5, 250, 32, 60, 1, 1, 6, 2, 0xffffffff, 0x1400, 384},
    {5, 5, 450, 32, 60, 1, 1, 8, 15, 0xffffffff, 0x1400, 384},
    kAttackEnd,
};

bool reaction(const PartObject* p) { return (p->part_flags & kWpffReaction) != 0; }

uint8_t owner_hitstop(const GameObject* owner) {
  const auto read = part_world().owner_hitstop;
  return read ? read(owner) : owner->hit_stop;
}

// The row by the owner's flags: bit 2 wins over bit 3.
uint8_t row_of(const ActorObject* owner) {
  if (owner->actor_flag_word & kWeakest) return 0;
  if (owner->actor_flag_word & kStrongest) return 2;
  return 1;
}

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

void init(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4) {
    end(p);
    return;
  }
  p->flags |= kInitFlags;
  const Model* om = owner->model.get();
  const Mat4* frame = om ? model_world_matrix(om, 0) : nullptr;
  if (frame != nullptr && p->hit_volume_count > 0) {
    const Vec4 origin{0, 0, 0, 1};
    hit_volume_setup(p, 0, 1, 3, frame, om->bound_radius, &origin, 0.0f, &origin, kHitKindWeapon,
                     kHitAttacker);
  }
  p->attack_table = part_table_copy(kRows);
  p->frame_hook = obj_code_register(part_volumes_follow);
  uint8_t row = row_of(static_cast<const ActorObject*>(owner));
  if (reaction(p)) {
    row = uint8_t(row + kReactionRows);
    p->attack_level = kReactionLevel;
  }
  part_attack_load(p, &p->attack, p->attack_table.get(), row);
  hit_volume_activate_all(p);
  p->routine = kRoutineMain;
}

void main_step(PartObject* p) {
  // An owner freed or replaced this frame is not read at all: the part just ends.
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner->class_id == 4) {
    end(p);
    return;
  }
  if (p->hits_dealt != 0 && reaction(p))
    if (const auto set = part_world().player_hitstop_set) set(p->attack.hit_stop);
  if (owner_hitstop(owner) == 0 && owner->countdown == 0) hit_volume_deactivate_all(p);
  if (static_cast<const ActorObject*>(owner)->body_attack_on == 0 ||
      owner->routine == kRoutineEnd) {
    for (auto& slot : owner->children)
      if (slot.get() == p) slot = nullptr;
    end(p);
  }
}

}  // namespace

void wpff_run(GameObject* part) { part_kind_step(part, init, main_step); }
