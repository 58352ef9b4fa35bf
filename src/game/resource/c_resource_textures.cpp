#include "game/resource/c_resource_textures.h"

#include "class/c_system.h"

namespace {

// Bits of the texture-group word (state word A) of types 137-140 and 143.
uint32_t group_bit(uint8_t type) {
  switch (type) {
    case 137:
      return 0x8000000;
    case 138:
      return 0x4000000;
    case 139:
      return 0x2000000;
    case 140:
      return 0x1000000;
    case 143:
      return 0x400000;
    default:
      return 0;
  }
}

}  // namespace

uint32_t res_find_texture(uint32_t, uint32_t) { return 0; }
void res_register_texture_set(uint32_t, const ResourceChunkHeader*, int) {}
void res_register_group_set(uint32_t, const ResourceChunkHeader* h) {
  g_System.state_a |= group_bit(h->type);
}
void res_register_companion_set(uint32_t, const ResourceChunkHeader*, int) {}
void res_register_asset(uint32_t, const ResourceChunkHeader*, int) {}
void res_costume_upload(uint32_t, const ResourceChunkHeader*, int) {}
