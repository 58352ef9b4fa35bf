#pragma once
// The joint sprite of stage objects: a glow on the object's root joint, sorted by its model's
// depth. Its visibility test also serves family 29.
struct GameObject;

// True when the object's model is shown (model flag bit 0 clear) and its drawn bit (0x02 of its
// flags) is set.
bool ascr_e00_sprite_visible(const GameObject* object);
