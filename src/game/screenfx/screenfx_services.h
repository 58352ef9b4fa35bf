#pragma once
// Services of the post-effect layer that take loaded chunks (console addresses).
#include <cstdint>

void screfc_load_set(uint32_t data);
