#pragma once
// The player's burst attacks: the damage column in front of a struck character (part kind 0x18),
// the column hanging down from a point (0x1a) and the rising-pieces burst of the chain
// character's special (0x19). All are spawned for the player, so their hits are the player's
// and their rows take the player's damage scale.
#include <cstdint>

struct GameObject;

// The routine sets (the kind table names them).
void wp18_run(GameObject* part);
void wp19_run(GameObject* part);
void wp1a_run(GameObject* part);

// The rising-pieces burst's work: one record a mesh part of its model (at most 19), its type
// (0-2) and how many of its pieces rise.
inline constexpr uint32_t kWp19Pieces = 19;
struct Wp19Piece {
  uint8_t state;  // 0 probe the ground, 1 wait, 2 grow, 3 stand, 4 done, 5 no ground: wait
  uint8_t delay;
  uint8_t grow;
  uint8_t life;
  float scale;  // the growth factor of a frame
};
struct Wp19Work {
  Wp19Piece piece[kWp19Pieces];
  uint8_t type;
  uint8_t count;
};
