#pragma once
// The hero's two accessories, made with the hero in its own file: the stage object kind 205 the
// hero carries and the chain carrier kind 166 hung on its root.
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_area {

// Their chunks (texture and model each, under their own ids) for the hero's file.
std::vector<fixture::Chunk> hero_kit_chunks();

}  // namespace demo_area
