#pragma once
// Texture animation of model parts: palette flips, which cycle a packet's texture through its
// palettes, and UV scrolls, which move a packet's texture coordinates by a table of steps; and
// the per-frame palette uploads of the VRAM texture areas in use.
#include <cstdint>

struct Model;

inline constexpr uint32_t kTexAnimEntries = 64;

struct PaletteAnimEntry {
  uint8_t active;
  uint8_t texture;
  uint8_t palette;
  uint8_t palettes;
  uint16_t delay;
  uint16_t timer;
  uint32_t model;  // console addresses
  uint32_t tex0;   // the 64-bit TEX0 value inside the bound packet's GS block
};

// A step of a UV-scroll table (8 bytes in the model chunk).
struct UvScrollStep {
  int16_t du;
  int16_t dv;
  uint16_t frames;
  uint8_t mode;  // 0 next (wrapping), 1 jump to target, 2 end, other: stay
  uint8_t target;
};
static_assert(sizeof(UvScrollStep) == 8);

struct UvScrollEntry {
  uint8_t active;
  uint8_t step;
  uint8_t steps;
  uint8_t counter;
  uint32_t table;  // UvScrollStep array
  uint32_t model;
  uint32_t packet;  // the bound packet's pair of per-buffer descriptor addresses
  uint32_t base;    // the chunk descriptor with the unscrolled coordinates
  uint32_t u, v;    // 1/16 texel
  uint16_t u_mask, v_mask;
};

struct TexAnimTables {
  uint8_t flip_count;
  uint8_t scroll_count;
  PaletteAnimEntry flips[kTexAnimEntries];
  UvScrollEntry scrolls[kTexAnimEntries];
};
extern TexAnimTables g_TexAnim;

// Register an entry for part `part` of model (into the first inactive entry); a full table or
// an entry with nothing to animate is refused (reported).
void texanim_flip_add(uint32_t part, uint32_t texture, uint32_t palette, uint32_t delay,
                      Model* model);
void texanim_scroll_add(uint32_t part, uint32_t texture, uint32_t steps, uint32_t step_table,
                        Model* model);
// Empty the tables (active bytes cleared too, so no old entry runs on).
void texanim_flip_clear();
void texanim_scroll_clear();
// One frame of every active entry.
void texanim_flip_step();
void texanim_scroll_step();
// Links this frame's palette uploads of the texture areas marked in use.
void texarea_clut_uploads();
