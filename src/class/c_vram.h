#pragma once
// The GS memory manager: texture areas and palette (CLUT) regions of the GS local memory, the
// registry of loaded texture sets, their uploads through the image transfer and the TEX0 words
// that drawing code puts into its packets. Its records live in console memory: packet records
// and other 32-bit words point at texture records, and the upload nodes are DMA packets.
#include <cstdint>

#include "emu/dma/dma_channel.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"

inline constexpr uint32_t kVramAreaCount = 12;
inline constexpr uint32_t kVramClutRegionCount = 6;
inline constexpr uint32_t kVramSetCount = 128;
inline constexpr uint32_t kVramTextureCount = 192;
inline constexpr uint32_t kVramUploadNodeCount = 30;
inline constexpr uint32_t kVramPageBlocks = 32;  // one small-texture page, 8 KB

// TextureRecord flags.
inline constexpr uint8_t kTexInUse = 0x1;
inline constexpr uint8_t kTexHasSubs = 0x2;
inline constexpr uint8_t kTexSubOrPalette = 0x4;  // palette-only or sub-texture record
inline constexpr uint8_t kTexPalettesConverted = 0x8;

// vram_register_set modes: the low nibble is the upload mode, a non-zero high nibble converts
// the palettes in place instead of placing them in the CLUT region.
inline constexpr uint32_t kVramUploadNow = 0;
inline constexpr uint32_t kVramKeptData = 1;
inline constexpr uint32_t kVramLookUpOnly = 2;
inline constexpr uint32_t kVramConvertPalettes = 0x10;

// Bit 31 of an area's stamp: uploads of its upload list are pending.
inline constexpr uint32_t kVramStampPending = 0x80000000u;

struct VramSetRecord;

// One texture; 24 bytes. The TEX0 value comes first: the texture cache reads it from the first
// two words of a record.
struct TextureRecord {
  uint64_t tex0;
  uint16_t image_block;
  uint8_t format;  // GS PSM
  uint8_t width_log2;
  uint8_t height_log2;
  uint8_t palette_count;
  uint16_t clut_block;
  uint8_t flags;
  uint8_t sub_count;
  uint8_t sub_offset;  // index of the first sub-texture record, relative to this record
  uint8_t spare;
  emu::cptr<VramSetRecord> set;
};
static_assert(sizeof(TextureRecord) == 24);

// One registered texture set; 24 bytes.
struct VramSetRecord {
  uint32_t key;  // area id in bits 24-31, set id below
  uint16_t in_use;
  uint16_t texture_count;
  uint32_t kept_data;   // console address of the set's image data (kept-data mode), else 0
  uint32_t kept_units;  // byte 14 of the set: its image area in 8 KB units
  emu::cptr<TextureRecord> first;
  emu::cptr<VramSetRecord> next;
};
static_assert(sizeof(VramSetRecord) == 24);

// An upload node: a DMA packet that uploads one image of a kept set; 160 bytes. The first 128
// bytes are what the upload-list packet copies.
struct VramUploadNode {
  DmaTag cnt;           // cnt, QWC 6, DIRECT 6 in its upper half
  EmuLoadImage set_up;  // the image-transfer set-up
  DmaTag ref;           // ref to the image data, DIRECT of its count
  DmaTag link;          // next to the following node, or end (first word 0x78000000)
  uint32_t key;         // the owning set id
  emu::cptr<VramUploadNode> next;
  uint32_t spare[2];
};
static_assert(sizeof(VramUploadNode) == 160);

struct VramClutRegion {
  uint16_t base;
  uint16_t used;
  uint32_t size;
};

struct VramArea {
  uint8_t in_use;
  uint8_t id;
  uint16_t size;       // blocks
  uint32_t base;       // block
  uint32_t cursor;     // block
  uint32_t page_next;  // next free block of the current small-texture page
  uint8_t page_fill;   // blocks of that page in use (0-31)
  uint8_t clut_region;
  uint16_t spare;
  emu::cptr<VramSetRecord> sets;  // the area's set list, in registration order
  emu::cptr<VramSetRecord> sets_tail;
  emu::cptr<VramUploadNode> uploads;  // the area's upload list
  uint32_t stamp;                     // generation stamp; bit 31 while uploads are pending
};

struct VramManager {
  VramArea areas[kVramAreaCount];
  VramClutRegion clut[kVramClutRegionCount];
  VramSetRecord sets[kVramSetCount];
  TextureRecord textures[kVramTextureCount];
  VramUploadNode nodes[kVramUploadNodeCount];
  emu::cptr<VramUploadNode> free_nodes;
  uint32_t generation;  // incremented whenever an area gets a new stamp
};

// The manager that vram_init set up (null before).
VramManager* vram_manager();

// Texture-set chunks (types 128, 137-143 and 195), little-endian: a 16-byte header, the texture
// entries and the palette entries (16 bytes each), then the image and palette data.
inline constexpr uint32_t kTexSetHeaderSize = 16;
inline constexpr uint32_t kTexSetEntrySize = 16;
inline constexpr uint32_t kTexSetAreaUnitBytes = 8192;  // byte 14's unit
inline constexpr uint32_t kPalette8Bytes = 1024;        // 256 colours of 32 bits
inline constexpr uint32_t kPalette4Bytes = 64;          // 16 colours

struct TexSetEntry {
  uint32_t offset;  // of the image (or palette) data from the chunk start
  uint32_t size;
  uint8_t width_log2;
  uint8_t height_log2;  // for palette entries: the number of palettes in the entry
  uint8_t format;
  uint8_t sub_kind;      // 0 none, 1-3 mip level
  uint8_t last_palette;  // index of the last palette entry that belongs to the texture
};

// Reads a set's header and entries; the caller has checked that the header and entries are
// there (res_register_chunk does, from the chunk's size).
struct TexSetView {
  const uint8_t* data;
  uint32_t texture_count() const { return data[11]; }
  uint32_t palette_entry_count() const { return data[12]; }
  uint32_t layout() const { return data[13]; }  // 1: the image area is uploaded as one block
  uint32_t area_units() const { return data[14]; }
  uint32_t entries_end() const {
    return kTexSetHeaderSize + kTexSetEntrySize * (texture_count() + palette_entry_count());
  }
  TexSetEntry texture(uint32_t i) const {
    return entry_at(kTexSetHeaderSize + kTexSetEntrySize * i);
  }
  // Palette entry i: width log2 in byte 8, the palette count in byte 9, the format in byte 10.
  TexSetEntry palette(uint32_t i) const {
    return entry_at(kTexSetHeaderSize + kTexSetEntrySize * (texture_count() + i));
  }
  uint32_t palettes_in(uint32_t i) const {
    return data[kTexSetHeaderSize + kTexSetEntrySize * (texture_count() + i) + 9];
  }
  TexSetEntry entry_at(uint32_t at) const;
};

// One w x h image transfer of console bytes at data into GS memory at block, now.
void vram_upload_image(uint32_t block, uint32_t buffer_width, uint32_t psm, uint32_t w, uint32_t h,
                       uint32_t data);
// Bytes of a 2^w x 2^h image in format psm (0 for an unknown format).
uint32_t vram_image_bytes(uint32_t psm, uint32_t width_log2, uint32_t height_log2);
// Whether a set of size bytes can be registered as it stands: its counts within the records,
// every side at most 1024 pixels, every image and palette (with the stride a registration or a
// refresh reads it with) inside its bytes, and the palettes after the entries.
bool vram_set_sound(const uint8_t* set, uint32_t size);
// True for the 8-bit indexed formats (PSMT8, PSMT8H), whose palettes take 4 CLUT blocks.
bool vram_format_8bit(uint32_t psm);
// True for the 4-bit indexed formats (PSMT4, PSMT4HL, PSMT4HH).
bool vram_format_4bit(uint32_t psm);

void vram_init();
void vram_clut_area_define(uint32_t index, uint32_t base, uint32_t size);
void vram_tex_area_define(uint32_t id, uint32_t base, uint32_t size, uint32_t clut_region);

TextureRecord* vram_register_set(uint8_t* set, uint32_t area_id, uint32_t set_id, uint32_t mode);
TextureRecord* vram_find_texture(uint32_t area_id, uint32_t set_id);
void vram_unregister_set(TextureRecord* first);
void vram_area_release(uint32_t area_id);
void vram_area_reset(uint32_t area_id);

uint64_t vram_tex_regs(const TextureRecord* records, uint32_t n, uint32_t palette);
uint64_t vram_tex0_full(const TextureRecord* records, uint32_t n, uint32_t palette);
uint32_t vram_clut_block(const TextureRecord* records, uint32_t n, uint32_t palette);
uint32_t vram_tex_level_count(const TextureRecord* records, uint32_t n);
uint64_t vram_tex_level_bits(const TextureRecord* records, uint32_t n);

// The CLUT block rules: palette p from block b for 8-bit and for 4-bit palettes.
uint32_t vram_clut_rule8(uint32_t b, uint32_t p);
uint32_t vram_clut_rule4(uint32_t b, uint32_t p);
// Places one palette of format psm in CLUT region `region` and returns its block.
uint32_t vram_clut_alloc(uint32_t region, uint32_t psm);

// The upload-list packet of an area in the frame packet arena; its end tag through *end. Null
// when the list is empty or the arena is full.
DmaTag* vram_clut_packet(uint32_t area_id, DmaTag** end);
// Uploads palette n of palette entry `entry` of a set to CLUT block `clut_block` now.
void vram_clut_upload(uint32_t clut_block, const uint8_t* set, uint32_t entry, uint32_t n);
// Copies the set's header (texture count 0), palette entries (offsets rebased) and palette data
// to destination; returns the end of the copy.
uint8_t* vram_set_copy_palettes(uint8_t* destination, const uint8_t* set);
