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
// The cast-shadow items: types 3 to 6 cast the player, 7 to 10 every qualifying object.
void scene_player_casters_draw(StageScene* scene, const SceneEffectItem& item, uint32_t buffer);
void scene_object_casters_draw(StageScene* scene, const SceneEffectItem& item, uint32_t buffer);
// The part count of the enabled receivers, and their draw into a projection pass's chain.
struct PacketBuilder;
uint32_t scene_receiver_parts(const StageScene* scene);
void scene_receivers_draw(StageScene* scene, PacketBuilder* b, const ProjectorPass* pass,
                          uint32_t key);
// The water surfaces in one chain, linked at `layer`.
void scene_waters_draw(StageScene* scene, uint32_t buffer, uint32_t layer);
