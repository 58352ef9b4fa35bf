#pragma once
// Animated textures: flip-book textures of "ATEX" chunks (type 193). Loading registers the
// chunk's texture set and uploads its palette once; every frame the current image is copied
// into the texture's place in GS memory by a small DMA chain, and the image advances by the
// chunk's frame delay. The slots point into the chunk, which stays where it was loaded until the
// slots are freed.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct TextureRecord;

inline constexpr uint32_t kAnimTextureSlots = 3;
inline constexpr uint32_t kAtexMagic = 0x58455441;  // "ATEX"

// The head of an ATEX chunk (32 bytes); its texture set follows at byte 32, and the set's word
// at byte 32 (the chunk's byte 64) is the offset, from the set's start, of its 16 x 16 palette.
struct AtexHead {
  uint32_t magic;
  uint32_t frame_delay;  // extra steps each image stays; 0 counts as 2
  uint32_t unused8;
  uint32_t frame_count;
  uint32_t frame_table;  // offset of frame_count offsets of the frame images
  uint32_t unused20[3];
};
static_assert(sizeof(AtexHead) == 32);
inline constexpr uint32_t kAtexSetOffset = 32;
inline constexpr uint32_t kAtexPaletteWord = 32;  // in the set

struct AnimTextureSlot {
  uint32_t in_use;
  emu::cptr<TextureRecord> texture_records;
  uint32_t texture_number;
  uint32_t frame_count;
  emu::cptr<uint32_t> frame_table;  // console addresses of the images once loaded
  uint32_t frame_delay;
  uint32_t delay_counter;
  uint32_t current_frame;
};

extern AnimTextureSlot g_AnimTextureSlots[kAnimTextureSlots];

// Both mark the three slots free.
void anim_texture_init();
void anim_texture_reset();
// The chunk at data (size bytes) with its 24-bit id, VRAM area and animated texture number.
// 1 when loaded; 0 when it is not an ATEX chunk, all slots are in use, or a count, offset or
// texture number reaches outside the chunk or its set (reported; nothing is registered).
int32_t anim_texture_load(uint32_t data, uint32_t size, uint32_t id, uint8_t area,
                          uint8_t texture_number);
// Once a display frame: each loaded slot uploads its current image, then advances. Nothing
// while the effects are frozen.
void anim_texture_step();
// Builds and links one slot's upload chain into ordering-table layer 14; 0 while frozen or
// when the frame arena is full, else 1 (also for a free slot, which uploads nothing).
int32_t anim_texture_upload(uint32_t slot);
