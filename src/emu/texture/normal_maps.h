#pragma once
// Bump maps of player characters 0 and 1: six height-map pictures under "Image\Height" made
// into normal maps when the device is created. 5 rows (character) x 6 columns (texture number).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/gpu/device.h"

class TexNormalMaps {
 public:
  static constexpr uint32_t kRows = 5, kColumns = 6;

  // Releases every slot, then fills the six listed ones from image_folder. A missing or
  // unreadable picture leaves its slot empty.
  void build(gpu::Device& device, const std::filesystem::path& image_folder);
  void release();
  // Slot (bits 16-23) x 6 + (bits 0-7) of a normal-map selector; null for an empty slot or a
  // row or column outside the table.
  gpu::Texture* find(uint32_t selector) const;

 private:
  std::array<std::unique_ptr<gpu::Texture>, kRows * kColumns> slots_;
};
