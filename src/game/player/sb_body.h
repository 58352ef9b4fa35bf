#pragma once
// The companion body set-up the humanoid kinds share, over a record of the kind's values: the
// controllers and their joint masks, the collision probes, the two hit volumes, the collision
// sphere, the parts made with the body, the lock point, the model's reference sphere and the
// joint-point tables.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

inline constexpr int32_t kSbRootFrame = -1;  // a volume on the model's root matrix

struct SbBodyVolume {
  int32_t joint;  // model joint, or kSbRootFrame
  float radius;
  Vec4 point;
  uint32_t flags;
};

struct SbBodyRecord {
  bool masked;          // the first controller is bound with the joint mask
  uint32_t joint_mask;  // of the first controller
  SbBodyVolume volumes[2];
  Vec4 sphere;      // radius, height
  Vec4 sphere_aux;  // the offset row the kind's actions move the sphere to
  uint8_t part_kinds[2];  // class-4 parts made with the body, 0 for none
  bool second_parented;   // the second part has the character as its parent
  float model_radius;
};

extern const SbBodyRecord kSb00Body;
extern const SbBodyRecord kSb01Body;
extern const SbBodyRecord kSb03Body;

// The set-up; hit kind of both volumes as given. The parts made, in their order (null where the
// pool was full, with one report), go to `parts` when it is given.
void sb00_body_setup(GameObject* o, const SbBodyRecord& r, uint32_t volume_kind,
                     PartObject** parts = nullptr);

// The weapon part of the kind made for the character: its motions become the character's bank
// 1 and it hangs on the bone at the offset. Null (reported once) when the pool has no room.
// A second part of the same weapon comes from pool 2.
PartObject* sb_weapon_part_make(GameObject* o, uint8_t kind, uint8_t level, uint8_t bone,
                                const Vec4& offset, const int16_t (&angles)[3],
                                uint32_t pool = 1);
// The character's child parts lose their run and shown bits (the hidden characters' set-up).
void sb_children_quiet(GameObject* o);
