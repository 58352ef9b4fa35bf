#pragma once
// The texture cache over emulated GS memory as the GS emulation reaches it: IMAGE uploads,
// local transfers and the render commands that drop or release textures. Addresses are console
// addresses. Until the application main makes the manager, g_texture_manager stays null.
// The whole cache (binding, device events, frame start) is TextureCache, texture_cache.h.
#include <cstdint>

#include "emu/gs/gs_registers.h"

class TextureManager {
 public:
  virtual ~TextureManager() = default;

  // One IMAGE transfer. copy_from is 0 except for the port's image hand-over.
  virtual int TexCacheAdd(GsBitbltbuf bitbltbuf, uint32_t rrw, uint32_t rrh, uint32_t data,
                          uint32_t buffer_bytes, uint32_t image_bytes, uint32_t key0, uint32_t key1,
                          uint32_t copy_from) = 0;
  // Local transfers; they read BITBLTBUF, TRXPOS, TRXREG and TRXDIR from the GS register file.
  virtual void TexVramCopy() = 0;
  virtual void TexVramScroll() = 0;
  virtual void TexCopyFrame() = 0;
  virtual void TexClear2(uint32_t ignored0, uint32_t ignored1, uint32_t start_block) = 0;
  virtual void TexClear1(uint32_t key0, uint32_t key1) = 0;
  virtual void TexReleaseRange(uint32_t from, uint32_t to) = 0;
};

inline TextureManager* g_texture_manager = nullptr;
