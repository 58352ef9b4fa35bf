#pragma once
// What effect family 7 reads of a weapon part and its carrier. Their layout belongs to the layers
// above the effect system, so the game's start-up installs these readers; without one a part or
// carrier reads as missing and nothing is made.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

struct Fx07PartView {
  GameObject* owner = nullptr;
  Model* model = nullptr;
  uint8_t kind = 0;
  uint16_t obj_flags = 0;          // 0x18: being removed
  uint32_t trail_points = 0;       // console address of the point pairs, 0 for none
  uint8_t* trail_state = nullptr;  // 0 window closed, 1 open, 2 set by a kind-1 row
  uint8_t* trail_mask = nullptr;
  uint8_t* effect_flags = nullptr;  // 0x02: the carrier is in hit-stop
};

// Any object family 7 follows: a part's carrier, or the object a sprite or streak follows.
struct Fx07CarrierView {
  uint8_t object_class = 0;
  uint8_t kind = 0;
  uint8_t weapon_type = 0;
  uint8_t weapon = 0;        // the character's weapon number (the case sounds)
  uint16_t obj_flags = 0;    // 0x18 being removed, 0x02 shown
  uint32_t frame_flags = 0;  // 0x40000000 reset for an event, 0x10000000 glow switch, 0x01 fewer
  uint32_t flags_hi = 0;     // a character's second flag word: 0x2000 laser shown
  bool in_variant = false;   // shown in a variant of its character
  uint8_t work_byte86 = 0;   // byte 86 of the kind's work record; 0 lets a streak go
  Vec4 position{0, 0, 0, 1};
  Model* model = nullptr;
};

struct Fx07World {
  bool (*part)(GameObject* part, Fx07PartView* out) = nullptr;
  bool (*carrier)(GameObject* carrier, Fx07CarrierView* out) = nullptr;
  // The one player's flag word: 0x80 special mode, 0x8000 the timed power state.
  uint32_t (*player_flags)() = nullptr;
};
void fx07_world_install(const Fx07World& world);
const Fx07World& fx07_world();

bool fx07_part(GameObject* part, Fx07PartView* out);
bool fx07_carrier(GameObject* carrier, Fx07CarrierView* out);
// 0 without a player or an installed reader.
uint32_t fx07_player_flags();
