#pragma once
// A texture cache and the small recording device it makes its textures on, for the fuzz targets
// whose inputs reach the cache.
#include <memory>

#include "emu/texture/texture_cache.h"
#include "platform/gpu/recording_device.h"

namespace fuzz {

inline void make_texture_cache(std::unique_ptr<gpu::RecordingDevice>& device,
                               std::unique_ptr<TextureCache>& cache) {
  gpu::PresentParams p;
  p.back_buffer_width = 64;
  p.back_buffer_height = 64;
  device = gpu::create_recording_device(p);
  cache = CreateTextureManager(nullptr, "/nonexistent-image-folder");
  if (cache && device) cache->OnDeviceCreated(device.get());
}

}  // namespace fuzz
