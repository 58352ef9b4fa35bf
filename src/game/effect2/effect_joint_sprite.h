#pragma once
// The joint sprite of stage objects: a glow on the object's root joint that flickers gently and
// is sorted by its model's depth, not its own, so that it reads as part of the object. Its maker
// creates a family-0xff instance (bank 2, entry 0, category 0x100000) owned by the object and
// installs the update and the draw. The visibility test also serves family 29.
struct EffectInstance;
struct GameObject;

// True when the object's model is shown (model flag bit 0 clear) and its drawn bit (0x02 of its
// flags) is set.
bool ascr_e00_sprite_visible(const GameObject* object);

// Follows the owner's root joint and its fourth sub-state byte (lit or not, or 128 for a shining
// course marker); ends once the owner leaves play.
void ascr_e00_bone_sprite_update(EffectInstance* effect);
// A turned sprite in the bucket after the one of the owner model's first part.
void ascr_e00_bone_sprite_draw(EffectInstance* effect);
