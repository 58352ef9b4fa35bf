#pragma once
// Class-6 scenery that cracks, shatters or animates its texture.
#include <cstdint>

#include "base/calc.h"
#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"

struct GameObject;
struct UvRect;

// A flying piece of a shattering prop: one of its model's joints, moved by the kind itself.
struct FallPiece {
  float velocity[4];
  float gravity;
  int16_t spin[3];
  uint8_t state;  // the panel: 1 once fallen and hidden; the boulder: its bounces
  uint8_t spare;
};
static_assert(sizeof(FallPiece) == 28);

// The cracking panel: six panel parts, its pieces from part 6 on (joint 1 + n). A model with
// more pieces than the work holds launches the first kPanelPieces only.
inline constexpr uint32_t kPanelParts = 6;
inline constexpr uint32_t kPanelPieces = 32;
struct PanelWork {
  uint8_t own_packets;  // bit p: panel part p took its own packet buffer
  uint8_t timer;
  uint8_t spare[2];
  FallPiece pieces[kPanelPieces];
};
static_assert(sizeof(PanelWork) == kPanelWorkBytes);

// The texture-animated sign: its rectangle (null when the heap had no block) and frame clock.
struct SignWork {
  emu::cptr<UvRect> rect;
  uint16_t frame_time;
  uint8_t frame_index;
  uint8_t spare;
};
static_assert(sizeof(SignWork) == kSignWorkBytes);

// The shattering boulder: part 0 its scene form, the last part its form in play, the pieces
// between them (piece n is part 1 + n on joint 1 + n), as many as the work holds.
inline constexpr uint32_t kBoulderPieces = 48;
struct BoulderWork {
  uint8_t fade;
  uint8_t spare[3];
  FallPiece pieces[kBoulderPieces];
};
static_assert(sizeof(BoulderWork) == kBoulderWorkBytes);

// The four-arm body: two slot records per arm (arm d: 2d and 2d + 1); the first of them also
// holds the arm's matrix, timer, fade, status and sphere.
struct alignas(16) ArmSlot {
  Mat4 arm;
  Vec4 previous;
  float velocity[3];
  float acceleration[3];
  int16_t spin[3];
  int16_t timer;
  int16_t fade;
  uint8_t bounces;
  uint8_t status;  // 0 intact, 1 pieces flying, 2 fading, 3 gone
  int8_t sphere;
};
struct ArmWork {
  ArmSlot slots[8];
};
static_assert(sizeof(ArmWork) == kArmWorkBytes);

void sobj6_31_run(GameObject* object);
void sobj6_32_run(GameObject* object);
void sobj6_5b_run(GameObject* object);
void sobj6_48_run(GameObject* object);
// The four-arm body's frame callback: its hit volumes follow the arm matrices.
void sobj6_48_volumes(GameObject* object);
