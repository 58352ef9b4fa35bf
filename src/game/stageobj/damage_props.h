#pragma once
// Breakables whose breaking is more than one shatter: the gate whose wings fall flat, the jar
// that hops and cracks before it breaks, the pillars that topple or split, the barricades that
// come apart by a damage graph, and the armour pieces that break off a special enemy.
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// A half (or the whole) of the splitting pillar: part and joint `index`.
struct PillarPiece {
  Vec4 probe;  // the joint's world position
  float velocity[3];
  float accel[3];
  int16_t spin;  // about x, a frame
  uint8_t index;
  uint8_t tipped;  // 1 once it reached its lying angle
};
struct SplitPillarWork {
  PillarPiece pieces[2];
  uint16_t timer0;  // frames before the flicker
  uint16_t timer1;  // flicker frames left
  uint32_t spare[3];
};
static_assert(sizeof(SplitPillarWork) == kPillarWorkBytes);

// A piece of a barricade; the record after the last piece is the barricade's own fall.
struct BarricadePiece {
  float velocity[3];
  float accel_y;
  int16_t spin_x, spin_y;
  uint16_t fade;   // the fade's alpha once its bounces are spent
  uint8_t done;    // 1 once its action has run (or ended)
  uint8_t row;     // the angle row (show), hinge row or loose-fall row
  uint8_t part;    // the part and its joint
  uint8_t action;  // 0 drop, 1 show, 2 hinge fall, 3 loose fall
  uint8_t sound;   // index: 0 none
  uint8_t bounces;
  uint8_t started;  // 1 once a fall took its joint into world space
  uint8_t spare;
};
static_assert(sizeof(BarricadePiece) == 32);
inline constexpr uint32_t kBarricadePieces = 8;
struct BarricadeWork {
  BarricadePiece pieces[kBarricadePieces + 1];
  uint8_t guard;      // hits held off while non-zero
  uint8_t on_screen;  // 1 while it can be struck
  uint8_t spare[2];
};
static_assert(sizeof(BarricadeWork) == kBarricadeWorkBytes);

// A board of the board barricade (0xb7): joint and part j, record j - 1.
struct BoardPiece {
  float velocity[3];
  float gravity;
  int16_t spin[2];  // about x and y
  int16_t wait;     // a late board: frames before it may fall
  int16_t wait_base;
  int16_t fade;
  uint8_t bounces;
  uint8_t role;  // 0 flies at the break, 1 fixed, 2 late, 3 hidden
  uint8_t late;  // 1 once a late board falls
  uint8_t spare[3];
};
static_assert(sizeof(BoardPiece) == 32);
inline constexpr uint32_t kBoardPieces = 48;
struct BoardWork {
  uint8_t guard;
  uint8_t spare[3];
  BoardPiece boards[kBoardPieces];
};
static_assert(sizeof(BoardWork) == kBoardWorkBytes);

// The gate (0x68), the jar (0x69) and the toppling pillar (0x6b, 0x98, 0xeb).
void sobj5_68_run(GameObject* object);
void sobj5_69_run(GameObject* object);
void sobj5_6b_run(GameObject* object);
// The splitting stone pillar (0x1f).
void sobj5_1f_run(GameObject* object);
// The damage-graph barricades (0xda, 0xf2).
void sobj5_da_run(GameObject* object);
// The second set of struck props: the stone lid (0x9d), the rubble its event collapses (0x9e),
// the screen (0xa4), the guardian statue (0xa8), the board barricade (0xb7), the crystal pillar
// (0xb8) and the wall section (0xbc).
void sobj5_9d_run(GameObject* object);
void sobj5_9e_run(GameObject* object);
void sobj5_a4_run(GameObject* object);
void sobj5_a8_run(GameObject* object);
void sobj5_b7_run(GameObject* object);
void sobj5_b8_run(GameObject* object);
void sobj5_bc_run(GameObject* object);
// The crystal pillar's sparkles of effect family 28, bound to it.
void sobj5_b8_sparkles(GameObject* object);
// The armour debris (0xc7): the pieces of armour group 0-9 of the source's model, posed as the
// source stands, fly off and fade. A group above 9 makes nothing and is reported.
void sobj5_c7_run(GameObject* object);
void sobj5_c7_create_from(GameObject* source, uint32_t group);
// What the creation does to the new object: only the group's pieces shown, each where the
// source's joint is plus its offset turned by the source's yaw, then kicked away.
void sobj5_c7_pose(GameObject* debris, GameObject* source, uint32_t group);
