#pragma once
// Model chunks.
#include <cstdint>

// Turns a relocated model chunk (console address) back into offsets, so it can be built again.
void model_chunk_unrelocate(uint32_t data);
