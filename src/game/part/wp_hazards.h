#pragma once
// Hit volumes with their own attack rows that stage objects, room characters and enemies carry
// without a model of their own (kinds 0x80 and 0x82 are held props with one): crushing and
// falling props, thrown objects, traps, and the one-use strikes of fighters' attack steps.
#include "game/object/game_object.h"

void wp70_run(GameObject* part);
void wp71_run(GameObject* part);
void wp73_run(GameObject* part);
void wp74_run(GameObject* part);  // also kinds 0x7b and 0x7d
void wp76_run(GameObject* part);
void wp78_run(GameObject* part);
void wp79_run(GameObject* part);
void wp7c_run(GameObject* part);
void wp80_run(GameObject* part);
void wp82_run(GameObject* part);
void wp83_run(GameObject* part);
void wp88_run(GameObject* part);  // also kind 0x89

// The player's steps while the kind-0x79 volume's owner pushes it back: 1 on the step the
// interaction ends, else 0.
int32_t wp79_grab_step(GameObject* player);

// The kind-0x7c volume that rides on a falling owner's body; the part or null.
PartObject* wp7c_create_for(GameObject* owner);
