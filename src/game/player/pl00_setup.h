#pragma once
// The hero's set-up routines beside pl00_init and pl00_equip_setup (player_services.h): the form
// release, the grip reset, type 4's attachment and weapon 2's re-attach.
#include <cstdint>

struct GameObject;
struct MotionController;

void pl00_form_release(GameObject* player);
// Variant 0 only: the grip joint back to its rest, turned when the weapon asks for it.
void pl00_grip_reset(GameObject* player);
void pl04_attachment_spawn(GameObject* player);
void pl00_weapon_reattach(MotionController* controller, GameObject* player);

// What the game layer answers the hero's set-up: whether the game has got past its start (the
// game record's state byte 2 or more, or its step 1 or more).
struct Pl00Link {
  bool (*game_started)() = nullptr;
};
void pl00_link_install(const Pl00Link& link);
// Puts pl00_weapon_reattach in its slot of the controllers' callback table; the equipment set-up
// names it in the controller's sample word for weapon 2, so that it runs each time the controller
// has put the remembered attachment back.
void pl00_motion_callbacks_bind();
