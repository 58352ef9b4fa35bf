#pragma once
// The objects the player grabs, lifts and throws (class-5 kinds 0x80, 0x9a, 0xe1 and 0xe2), and
// the spawners that drop rocks and float props (0xe4, 0xe5).
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "game/stageobj/shatter.h"
#include "sdk/vu0_types.h"

struct GameObject;

// A thrown object's work: the piece records of the breakables (kinds 0x80 and 0x9a shatter into
// them; their timers serve every kind), then the flight.
struct ThrowWork {
  ShatterWork shatter;
  Vec4 velocity;  // w 0
  Vec4 goal;      // where it struck
};
static_assert(sizeof(ThrowWork) == kThrowWorkBytes);

// The falling rocks' and stones' work.
struct RockWork {
  int16_t timer0;  // spawner: frames to the next drop; rock: its fade alpha
  int16_t timer1;  // rock: frames lived
  float speed;     // stone: its fall
  float gravity;
};
static_assert(sizeof(RockWork) == kRockWorkBytes);

// The throw's arc toward the aim point t from the object at `from`, the player's height
// player_y: the rise speed, apex and flight frames give the velocity (w 0). With raise the aim
// point counts 60 higher in the whole arc; without it only the apex test takes it 60 higher.
Vec4 throw_velocity(const Vec4& from, const Vec4& t, float player_y, bool raise);

void sobj5_throwable_run(GameObject* object);
void sobj5_e4_run(GameObject* object);
void sobj5_e5_run(GameObject* object);
