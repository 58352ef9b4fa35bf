#pragma once
// One cached IMAGE upload and the textures made from it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

struct TexCacheRecord;

// One texture made from a record for one TEX0.
struct TexConversion {
  uint64_t tex0 = 0;
  uint32_t width = 0, height = 0;  // 1 << TW, 1 << TH
  uint32_t psm = 0;
  uint32_t base_block = 0;               // TBP0
  const TexCacheRecord* clut = nullptr;  // indexed textures only; compared, never read
  int32_t clut_serial = -1;  // the CLUT record's serial: a later record at the same address
                             // is another CLUT
  std::unique_ptr<gpu::Texture> texture;
  uint8_t noOpaquePair = 0;
};

struct TexCacheRecord {
  uint16_t start = 0;  // first GS block (DBP); the map key
  // First block after the upload, computed without wrapping: an upload may claim to reach past
  // the end of GS memory, and the block table is then written only up to its last entry.
  uint32_t end = 0;
  uint16_t width = 0, height = 0;  // RRW, RRH
  uint16_t psm = 0;                // DPSM
  uint16_t buffer_width = 0;       // DBW, 64-pixel units
  int32_t serial = 0;
  // PSMCT32 uploads in GS order (each pixel at its GS address), other modes as uploaded.
  std::vector<uint8_t> stored;
  std::vector<uint8_t> compare;  // the uploaded bytes, to recognise a repeated upload
  uint8_t released = 0;
  uint8_t modified = 0;
  uint32_t source = 0;  // console address the upload was read from
  uint32_t image_bytes = 0;
  std::vector<TexConversion> conversions;
  uint32_t key0 = 0;  // bit 31 cleared
  uint32_t key1 = 0;
};
