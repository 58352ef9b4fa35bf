#pragma once
// The archer's bow (kind 0xaa) and arrow (kind 0xab), and the break-away piece (kind 0xa9): the
// state the archer shares with them and the arrow's creation.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

// The archer's kind work, at the front of its extra work. The bow and the arrow read the shot,
// the draw and the nocked arrow from it.
struct ArcherKindWork {
  uint8_t aim_stage;     // 0 no arrow on the bow, 1 arrow taken, 2 aiming
  uint8_t shooting;      // the arrow is loosed
  uint8_t bow_drawn;     // the string is pulled back to the hand (the draw has reached frame 80)
  uint8_t bow_reset;     // frames left in which the bow is forced back to frame 0
  uint32_t bow_seq;      // console address of the bow's sequence player, 0 without one
  float aim_weight;      // the aiming overlay's weight, 0.0 (level or up) to 1.0
  uint8_t arrow_held;    // the nocked arrow is shown (from frame 31 of the draw)
  uint8_t string_sound;  // from frame 31 of the draw until the shot
  uint8_t pad[2];
};
static_assert(sizeof(ArcherKindWork) == 16);

// The arrow on the archer's string; null when none could be made.
PartObject* wpab_spawn(GameObject* archer);

// The bow's own work (key 0): the string's two ends and middle in world space, the three bow
// vertices they come from (strip << 16 | index) and the twang's phase and amplitude.
struct BowWork {
  Vec4 end_a, mid, end_b;
  uint32_t vertex[3];
  uint16_t phase;
  int16_t amplitude;
  uint8_t pad[8];
};
static_assert(sizeof(BowWork) == 80);

// The arrow's own work.
struct BowArrowWork {
  int16_t stuck_joint;  // the struck character's joint it rides on
  uint16_t spare;
  uint32_t archer;   // console address of the archer that nocked it
  uint32_t counter;  // frames left in flight or in a wall
  uint16_t frames;   // frames left stuck in a character
  uint16_t ridden;   // frames ridden on it
  Vec4 velocity;
};
static_assert(sizeof(BowArrowWork) == 32);

// The break-away piece's own work: the owner's hit points seen last frame while it hangs on, the
// frames it lies once down, and its fall.
struct PieceWork {
  int32_t hp_seen;
  int32_t wait;
  uint32_t pad[2];
  Vec4 velocity;
  Vec4 accel;
};
static_assert(sizeof(PieceWork) == 48);

// The string is drawn this frame: the archer lives, is not being struck down, the bow is in its
// main routine and no scene hides it.
bool wpaa_string_visible(const PartObject* bow);
// The two line packets of the string from end A over the middle to end B; nothing when a point
// is off screen. 1 when they were listed.
int32_t wpaa_string_draw(PartObject* bow, const BowWork& string);
