#pragma once
// The hero's two accessories, made with the hero in its own file: the stage object kind 205 the
// hero carries and the chain carrier kind 166 hung on its root.
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_area {

// An object's texture (a bordered square of its own colour) and its model of boxes on the given
// joints, one part for each list of strips, both under the object's id.
std::vector<fixture::Chunk> accessory(
    uint32_t id, const std::vector<fixture::ModelJointSpec>& joints,
    const std::vector<std::vector<fixture::ModelStripSpec>>& parts, uint8_t r, uint8_t g,
    uint8_t b);

// Their chunks (texture and model each, under their own ids) for the hero's file.
std::vector<fixture::Chunk> hero_kit_chunks();
// The hit shell's texture and two-part model, for the area's file, where placed and made stage
// objects find their models.
std::vector<fixture::Chunk> hit_shell_chunks();
// The road's static prop (class 6, kind 0x14): its texture and one-box model, for the area's file.
std::vector<fixture::Chunk> road_prop_chunks();
// The prop the hero holds in its hand until the area's event takes it (class 5, kind 0x2a): its
// texture and one-box model, for the area's file.
std::vector<fixture::Chunk> hand_prop_chunks();

}  // namespace demo_area
