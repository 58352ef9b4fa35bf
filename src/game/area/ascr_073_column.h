#pragma once
// The rotating light column of area 0x073: its two screen layers, its phase and frame count in
// the instance's parameter block, and the corners of the quads it draws.
#include <cstdint>

struct EffectInstance;

// The layer record the column keeps in the game heap: two textured screen layers.
struct ColumnLayer {
  uint32_t texture;
  uint32_t colour;
  uint32_t alpha[2];
  uint32_t next;  // console address of the next layer in the manager's list
  uint32_t pad[3];
};
struct ColumnLayers {
  ColumnLayer layer[2];
};

// The instance's parameter block: the phase (a 12-bit angle) in bytes 0-1, the frame count in
// bytes 2-3 (byte 2 picks the colour of the column's second layer).
uint16_t ascr_073_column_phase(const EffectInstance* effect);
uint16_t ascr_073_column_frames(const EffectInstance* effect);

// One corner of a quad: layer 0 or 1, band 0 (150-300) or 1 (0-150), segment 0-31, corner 0-3
// (top edge at the first and next angle, then the bottom edge at the same angles).
struct ColumnCorner {
  float u, v;
  uint32_t colour;  // 0xAABBGGRR
};
ColumnCorner ascr_073_column_corner(const EffectInstance* effect, uint32_t layer, uint32_t band,
                                    uint32_t segment, uint32_t corner);
