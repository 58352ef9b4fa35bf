#pragma once
// The camp's talkers (room characters 0x0d-0x12 and 0x14): their work and kind routines.
#include <cstdint>

struct GameObject;

// The talker's work at the head of its extra work; its collision body follows at
// kTalkerBodyOffset.
struct TalkerWork {
  int16_t stand_yaw;  // the yaw at its set-up
  uint8_t mode;       // the pacing mode
  uint8_t spare;
  float stand_x, stand_z;
  uint16_t countdown;
  uint16_t spare2;
};
static_assert(sizeof(TalkerWork) == 16);
inline constexpr uint32_t kTalkerBodyOffset = 32;
TalkerWork* npc_talker_work(GameObject* talker);

void npc0d_init(GameObject* object);
void npc0d_main(GameObject* object);
void npc0e_init(GameObject* object);
void npc0e_main(GameObject* object);
void npc0f_init(GameObject* object);
void npc0f_main(GameObject* object);
void npc10_init(GameObject* object);
void npc10_main(GameObject* object);
void npc11_init(GameObject* object);
void npc11_main(GameObject* object);
void npc12_init(GameObject* object);
void npc12_main(GameObject* object);
void npc14_init(GameObject* object);
void npc14_main(GameObject* object);
