#pragma once
// What the point chains, the cloth and the trails read of the game above this layer: the area,
// the costume variants, the running event, the objects they hang from and the camera. The game
// layer installs its functions (physics_scene_bind, game/object); until it has, or where it
// leaves one null, the answer is that of an empty scene: area 0, variant 0, no event, no
// object, focal length 0.
#include <cstdint>

// The running event's key in the settled-state store and its frame.
struct EventClock {
  uint8_t list = 0;    // 0 'E' list, 1 'T' list
  uint8_t number = 0;  // 0-7 within the list
  uint16_t frame = 0;  // the event's 16-bit frame counter
};

struct PhysicsScene {
  uint16_t (*area_code)();                        // 0xSAA
  uint8_t (*costume_variant)(int32_t character);  // of player-side character 0-2
  EventClock (*event_clock)();
  uint32_t (*player_model)();  // console address of the player's Model, 0 when none
  // The model (console address, 0 when none) of the first object of the class, kind and sub;
  // its per-frame status word goes to *status. 0 and status untouched when there is none.
  uint32_t (*object_model)(uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status);
  float (*focal_length)();  // the camera's
  // (b << 8) + c, c the player block's character byte and b the byte after it.
  uint16_t (*player_character_bytes)();
};

// Null restores the empty scene. The record is copied.
void physics_scene_install(const PhysicsScene* scene);

uint16_t scene_area_code();
uint8_t scene_costume_variant(int32_t character);
EventClock scene_event_clock();
uint32_t scene_player_model();
uint32_t scene_object_model(uint8_t cls, uint8_t kind, uint8_t sub, uint32_t* status);
float scene_focal_length();
uint16_t scene_player_character_bytes();
