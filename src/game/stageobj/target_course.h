#pragma once
// The target course's stage objects (class 5): the target that slides along a lane and bursts
// into flying pieces (kind 0xed), the post that may swing along z (kind 0xef) and the flapping
// marker that hangs on a target or post or carries a glowing joint sprite (kind 0xf0); and the
// blast list that both the targets and the course frame reach.
#include <cstdint>

#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct TextureRecord;

inline constexpr uint8_t kTargetKind = 0xed, kPostKind = 0xef, kMarkerKind = 0xf0;
inline constexpr uint32_t kTargetDebrisParts = 16;

// One flying piece of a destroyed target (model part index + 1).
struct TargetDebrisPart {
  Vec4 position, velocity, acceleration;
  int16_t angles[3], spin[3];
  uint8_t bounces;
  uint8_t spare[3];
};

// The kinds' work (the object's extra work).
struct TargetWork {
  uint8_t hit_points;
  uint8_t direction;  // 1 toward -z, 2 toward +z
  uint8_t hit_timer;
  uint8_t caught;  // caught by a blast
  int16_t speed;   // the script's value: value x scale / 25600 units a frame
  uint8_t fade_timer;
  uint8_t fade_alpha;
  uint8_t settled;
  uint8_t spare[3];
  emu::cptr<GameObject> marker;
  emu::cptr<TextureRecord> texture;
  uint32_t spare2;
  TargetDebrisPart debris[kTargetDebrisParts];
};
struct PostWork {
  float limit, speed, velocity, acceleration;
  emu::cptr<GameObject> marker;
};
struct MarkerWork {
  float rise;   // the fade's counter, added to y
  float phase;  // the wing flap, radians in (-pi, pi]
  int32_t level;
};

// The work of an object of the kind; null for another kind or without work.
TargetWork* target_work(GameObject* object);
PostWork* post_work(GameObject* object);
MarkerWork* marker_work(GameObject* object);

// The kinds' dispatchers ({init, main} by the routine byte) and hit callbacks.
void sobj5_ed_dispatch(GameObject* object);
void sobj5_ef_dispatch(GameObject* object);
void sobj5_f0_dispatch(GameObject* object);
void sobj5_ed_hit(GameObject* object);
void sobj5_ef_hit(GameObject* object);  // also kind 0xf0's

// ---- Blasts: where a kind-1 target burst, a ring that grows and catches targets.
struct TargetBlast {
  uint8_t active;
  uint8_t state;
  uint8_t spare;
  uint8_t timer;
  uint8_t pad[12];
  Vec4 position;
  float radius;
  uint8_t pad2[12];
};
static_assert(sizeof(TargetBlast) == 48);
inline constexpr uint32_t kTargetBlasts = 16;
struct TargetBlastList {
  uint32_t count;  // live entries
  TargetBlast entries[kTargetBlasts];
};
extern TargetBlastList g_TargetBlasts;
void target_blasts_clear();
// In the first free entry while fewer than 16 are live; false when none was taken.
bool target_blast_add(const Vec4& position);
// Each live entry's frame: -80 and the burst, a short wait, then 80 growing by 40 for 6 frames;
// while live it marks every target not yet hit within radius + 70 (horizontally) as caught.
void target_blasts_step();

// ---- What the course makes.
// A target of kind 0-4 on lane 1-4 with its linked marker (kind 0xf0, variant 0); null when the
// object could not be made.
GameObject* target_course_spawn(int32_t lane, uint8_t kind, int16_t speed);
// A post (x, y, z) at angle 1024, swinging when the limit is above 0, with its marker 75 below.
GameObject* target_course_post(const Vec4& at, float limit, float speed);
// The lockable marker (kind 0xf0, variant 1) that hangs over the player.
GameObject* target_course_marker(const Vec4& at);
// Moves every live target along its lane by speed x scale / 256 (the script's value / 100); past
// z 2400 or below -400 it ends and its marker's routine goes up by one.
void target_course_move(int32_t speed_scale);
// Where the lane's targets start; zero for a lane outside 1-4.
Vec4 target_lane_start(int32_t lane);
