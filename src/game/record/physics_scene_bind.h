#pragma once
// The binding of the physics scene (class/c_physics_scene.h) to the game's records.

// Installs the game's answers into the chains', cloth's and trails' view of the scene.
void physics_scene_bind();
