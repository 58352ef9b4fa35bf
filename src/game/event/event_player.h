#pragma once
// The event player: story scenes as a small byte-code run once per in-area frame. A map trigger
// requests an event by kind and letter (state word A bit 0x40000000); the player then takes the
// area's block of that letter, casts the actors, freezes the world but the camera and runs the
// block's script until it ends. Its state is part of the ProgressRecord (game/flow/progress.h);
// event_area_reset and event_player_frame are declared for the game state in
// game/flow/flow_services.h.
#include <cstdint>

#include "game/flow/event_block.h"
#include "game/object/game_object.h"

// Script status.
inline constexpr uint8_t kEventStatusRunning = 1;
inline constexpr uint8_t kEventStatusWaiting = 2;
inline constexpr uint8_t kEventStatusSkipping = 3;
inline constexpr uint8_t kEventStatusEnded = 4;
// Player state.
inline constexpr uint8_t kEventIdle = 0;
inline constexpr uint8_t kEventRunning = 1;
inline constexpr uint8_t kEventEnded = 2;

// State word A bits.
inline constexpr uint32_t kEventRequest = 0x40000000;  // an event requested or playing
inline constexpr uint32_t kEventCameraCutOff = 0x10000000;
inline constexpr uint32_t kEventScene = 0x2000000;
inline constexpr uint32_t kEventWorldPauseFrame = 0x8;
// Pause source bits.
inline constexpr uint32_t kEventCameraPause = 0x1000000;  // source M
inline constexpr uint32_t kEventWorldPause = 0x4ef00000;  // source E, one frame
// Object flag of an event actor.
inline constexpr uint16_t kObjEventActor = kObjEventHeld;
// Skip button: bit of the pad's new presses.
inline constexpr uint32_t kEventSkipButton = 0x8;
inline constexpr uint16_t kEventSkipFrom = 5;

// Set by the map triggers that start events, with state word A bit 0x40000000.
void event_set_kind(uint8_t kind);
void event_set_letter(uint8_t letter);

// The one-frame world pause; the in-area frame's end lifts it.
void enter_event_mode();

// Builds "E102A" from the kind, the area code and the letter index (out: 6 chars).
void event_name_build(uint8_t kind, uint16_t area, uint8_t letter, char* out);

// The steps of the player, open to tests.
// Takes the requested block: false (and nothing started) when the letter is past the slots or
// its slot is empty; a screen left covered by a finished fade-out is then faded in, as the
// event's end would have.
bool event_start();
void event_actor_setup();
void event_run_script();
void event_end();
void event_camera_update();
void event_focus_update();
void event_screen_fills_draw();
void event_letterbox_draw();

// The running block's span (empty while no event runs).
EventBlockSpan event_block();
// The object in actor slot n, or null for an empty slot and for n of 32 and above.
GameObject* event_actor(uint32_t n);
// Whether the event is ended because its script ran off its block this pass.
void event_abort(int line);
