#pragma once
// The stage scene's frame passes, each in a file of its own.
#include <cstdint>

#include "game/stage/scene.h"

// Layers of the ordering table the scene links into.
inline constexpr uint32_t kSceneItemLayer = 10;
inline constexpr uint32_t kSceneScreenLayer = 13;
inline constexpr uint32_t kSceneWaterLayer = 10, kSceneWaterLayerLow = 6, kSceneWaterLayerTop = 13;

// FRAME_1 of the current display buffer with destination alpha not written.
uint64_t scene_display_frame(uint32_t buffer);

// The screen chain (drops, scan lines and band), linked at layer 13 even when empty.
void scene_screen_chain(StageScene* scene, uint32_t buffer);
// The effect items of types 2 to 10, each linked at layer 10.
void scene_items_draw(StageScene* scene, uint32_t buffer);
// The water surfaces in one chain, linked at `layer`.
void scene_waters_draw(StageScene* scene, uint32_t buffer, uint32_t layer);
