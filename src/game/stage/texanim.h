#pragma once
// Texture animation of model parts: palette flips, which cycle a packet's texture through its
// palettes, and UV scrolls, which move a packet's texture coordinates by a table of steps; and
// the per-frame palette uploads of the VRAM texture areas in use (texarea_clut_uploads, view.h).
// The tables are the view object's.
#include <cstdint>

#include "game/stage/view.h"

struct Model;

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
