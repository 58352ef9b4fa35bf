#include "class/c_vram.h"

VramManager* vram_manager() { return nullptr; }
TexSetEntry TexSetView::entry_at(uint32_t) const { return {}; }
uint32_t vram_image_bytes(uint32_t, uint32_t, uint32_t) { return 0; }
bool vram_format_8bit(uint32_t) { return false; }
bool vram_format_4bit(uint32_t) { return false; }
void vram_init() {}
void vram_clut_area_define(uint32_t, uint32_t, uint32_t) {}
void vram_tex_area_define(uint32_t, uint32_t, uint32_t, uint32_t) {}
TextureRecord* vram_register_set(uint8_t*, uint32_t, uint32_t, uint32_t) { return nullptr; }
TextureRecord* vram_find_texture(uint32_t, uint32_t) { return nullptr; }
void vram_unregister_set(TextureRecord*) {}
void vram_area_release(uint32_t) {}
void vram_area_reset(uint32_t) {}
uint64_t vram_tex_regs(const TextureRecord*, uint32_t, uint32_t) { return 0; }
uint64_t vram_tex0_full(const TextureRecord*, uint32_t, uint32_t) { return 0; }
uint32_t vram_clut_block(const TextureRecord*, uint32_t, uint32_t) { return 0; }
uint32_t vram_tex_level_count(const TextureRecord*, uint32_t) { return 0; }
uint64_t vram_tex_level_bits(const TextureRecord*, uint32_t) { return 0; }
uint32_t vram_clut_rule8(uint32_t, uint32_t) { return 0; }
uint32_t vram_clut_rule4(uint32_t, uint32_t) { return 0; }
uint32_t vram_clut_alloc(uint32_t, uint32_t) { return 0; }
DmaTag* vram_clut_packet(uint32_t, DmaTag**) { return nullptr; }
void vram_clut_upload(uint32_t, const uint8_t*, uint32_t, uint32_t) {}
uint8_t* vram_set_copy_palettes(uint8_t* destination, const uint8_t*) { return destination; }
