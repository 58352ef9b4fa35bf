#pragma once
// The moving light pattern that areas 0x401 and 0x402 lay over parts of their first stage model:
// each prepared part takes texture coordinates of its own, a turning angle round one of three
// points and a height band, and is drawn additively with the pattern texture at a level.
#include <cstdint>

#include "sdk/vu0_types.h"

// 12-bit angles of atan(i / 256), i = 0..255.
struct AscrAtanTable {
  int32_t angle[256];
};
void ascr_atan_table_fill(AscrAtanTable& table);

// The 12-bit angle round the pattern's point of a vertex dx, dz away from it (0 along +z,
// growing towards +x).
int32_t ascr_light_pattern_angle(const AscrAtanTable& table, float dx, float dz);

// Takes the parts of the first stage model outside group 0 from the normal drawing, gives each
// strip of theirs a vertex work block from the game heap and blends them additively; then the
// table. A part whose blocks the heap refuses is left as it was (reported once); the number of
// such parts is returned.
uint32_t ascr_light_pattern_prepare(AscrAtanTable& table);

// One frame of pattern n (0-2) round point: the coordinates of every prepared part in group
// n + 1, queued for upload, and the part drawn with the pattern texture at the level.
void ascr_light_pattern(const AscrAtanTable& table, uint32_t n, const Vec4& point, uint32_t phase,
                        uint8_t level);
