#pragma once
// The room characters that fight beside the player: the foot soldier (kind 0x01) and the
// wave-battle soldier (kind 0x08). Both run on the enemies' actor model (the state word, the
// busy byte, a think mode), its think state kept in their extra work.
#include <cstdint>

#include "game/stageobj/npc_fight_steps.h"

struct GameObject;

// The soldier's own work at the head of its extra work: the flip-book of its model parts 13-30
// and its think; its collision body follows at kFighterBodyOffset.
struct SoldierWork {
  uint16_t flip_timer;
  uint8_t flip_fast;  // 1: a part a frame; 0: a part every second frame
  uint8_t flip_part;
  FighterThink think;
};
static_assert(sizeof(SoldierWork) == 24);
inline constexpr uint32_t kFighterBodyOffset = 48;
SoldierWork* npc01_work(GameObject* soldier);

void npc01_init(GameObject* object);
void npc01_main(GameObject* object);
// The frame callback: the soldier's volumes guard (flag 0x8) while its motion holds the guard
// key and the target point lies within 1024 of its facing.
void npc01_frame(GameObject* object);

// The wave-battle soldier's work at the head of its extra work (the wave control writes the life
// timer and the in-view flag), then its think; its collision body follows at kFighterBodyOffset.
struct WaveSoldierWork {
  float stop_distance;
  uint16_t side_countdown;
  uint16_t life_timer;
  uint8_t on_screen;
  uint8_t pad[3];
  FighterThink think;
};
static_assert(sizeof(WaveSoldierWork) == 32);
WaveSoldierWork* npc08_work(GameObject* soldier);

// Hit points by a random index 0-7.
extern const int16_t kNpc08HitPoints[8];

void npc08_init(GameObject* object);
void npc08_main(GameObject* object);
// The frame callback: every volume is off while the hit guard runs or the soldier is off screen;
// otherwise on, guarding while the motion holds the guard key and the target is ahead.
void npc08_frame(GameObject* object);
