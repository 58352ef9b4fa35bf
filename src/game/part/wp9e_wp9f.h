#pragma once
// The arena minion's beam (part kind 0x9e), which runs out of its head until it meets a wall or
// the arena's floor and hurts near its end, and its shot (kind 0x9f), which a guard throws back
// and a blow turns round; both are shown by their own effect sets.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

// The beam's extra work.
struct MinionBeamWork {
  Mat4 frame;        // identity rotation with the beam's end; its volume lives in it
  uint32_t thrower;  // console address of the firer
  uint8_t prev_wall_hit, wall_hit;
  uint8_t thrower_number;  // picks the beam's sound
  uint8_t pad;
  Vec4 beam_start;
  Vec4 floor_normal;  // of the floor or wall the beam ends on
};
static_assert(sizeof(MinionBeamWork) == kBeamPartWork);

// The shot's extra work.
struct MinionShotWork {
  Mat4 frame;  // the firer's joint 0 at the launch, its translation the shot's
  uint32_t thrower;
  uint8_t volume_bits;  // bit 0 volume 0 on, bit 1 volume 1 on
  uint8_t pad[11];
};
static_assert(sizeof(MinionShotWork) == kMinionShotPartWork);

// The beam out of the owner's head along its facing; null when none was made.
GameObject* wp9e_spawn(GameObject* owner);
// The shot along the owner's facing at speed + a random 0 .. random_range - 1 (speed alone for a
// range of 0); null when none was made.
GameObject* wp9f_launch(GameObject* owner, uint32_t random_range, float speed);

// One frame of the beam's line: start and end out of the firer's joint 0, the end brought back to
// a wall met on the way or to the arena's rim height.
void wp9e_beam_update(GameObject* beam);

void wp9e_run(GameObject* part);
void wp9f_run(GameObject* part);

// The effect sets of the beam (kinds 0 beam, 1 scorch, 2 wall flash, 3 spark) and of the shot
// (0 glow, 1 burst, 2 trail).
void wp9e_fx_update(EffectInstance* effect);
void wp9f_fx_update(EffectInstance* effect);
inline constexpr uint32_t kWp9eBeamId = 0x00ff001a, kWp9eScorchId = 0x01ff0002,
                          kWp9eFlashId = 0x02ff001a, kWp9eSparkId = 0x03ff0002;
inline constexpr uint32_t kWp9fGlowId = 0x00ff0002, kWp9fGlowId2 = 0x00ff001a,
                          kWp9fBurstId = 0x01ff0002, kWp9fTrailId = 0x02ff0002;
