#pragma once
// The texture cache: upload records over emulated GS memory, the textures converted from them,
// the render-target stand-ins for rendered pictures and the normal maps. The GS emulation sees
// it through TextureManager; the renderer, the frame render and the device callbacks through
// this interface. The application main makes one and points both globals at it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "emu/gs/device_object.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/texture_manager.h"

class TexRenderTargets;
struct TexCacheRecord;

class TextureCache : public TextureManager, public DeviceObject {
 public:
  // Clears the per-list copied flags and converts the queued textures.
  virtual void TexBeginFrame() = 0;
  // Target flags 0-4 stand for blocks 512, 1024, 1536, 2048 and 1408.
  virtual void TexSetTargetFlag(uint32_t index) = 0;
  virtual void TexClearTargetFlag(uint32_t index) = 0;
  virtual int TexTestTargetFlag(uint32_t index) = 0;
  // Sets the current texture for a TEX0. With direct 0 the converted level is loaded into a
  // second texture, which is kept; modified records always convert directly.
  virtual int TexUpload(GsTex0 tex0, uint32_t direct, uint8_t* no_opaque_pair,
                        uint8_t* is_target) = 0;
  // Sets the current palette texture (256 x 1) from the CLUT at CBP.
  virtual int TexBindPalette(GsTex0 tex0) = 0;
  // Queues the TEX0 held in the first two words of a texture-registry record.
  virtual void TexQueuePrepare(const uint32_t* texture_record) = 0;
  // The n-th converted texture in map order; *out untouched when there are fewer.
  virtual void TexEnumTexture(uint32_t n, gpu::Texture** out) = 0;

  virtual gpu::Texture* current_texture() const = 0;
  virtual gpu::Texture* current_palette() const = 0;
  // The normal map for a drawing state's selector (bits 16-23 row, bits 0-7 column), or null.
  virtual gpu::Texture* TexNormalMap(uint32_t selector) const = 0;

  // The record that last claimed a GS block, or null.
  virtual const TexCacheRecord* TexFindBlock(uint32_t block) const = 0;
  // Records held (a statistic; nothing decides by it).
  virtual size_t TexRecordCount() const = 0;
};

// Null when memory runs out. targets may be null (then every render-target block binds the
// fallback texture); an empty image_folder means os::data_folder(), read at device creation.
std::unique_ptr<TextureCache> CreateTextureManager(TexRenderTargets* targets = nullptr,
                                                   std::filesystem::path image_folder = {});

inline TextureCache* g_texture_cache = nullptr;

// The game's two ways in: main memory given back, and textures the registry registers.
void TexReleaseMemoryRange(uint32_t from, uint32_t to);
void TexRegisterVramArea(const uint32_t* texture_record);
