#pragma once
// A model chunk read where it lies, by the chunk code of the model and of the models derived
// from it: the check, the relocation and the sizing. No load assumes alignment (a damaged
// chunk's offsets may be odd), and every count is summed wide, so that no figure wraps.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "emu/memory/console_loads.h"

namespace model_chunk {

// base is what each offset field holds beyond its offset: 0 while the chunk holds offsets, the
// chunk's address once it is relocated. size bounds the offsets where the caller checks them.
struct View {
  uint32_t chunk;
  uint32_t size;
  uint32_t base;

  bool holds(uint64_t offset, uint64_t bytes) const {
    return offset <= size && bytes <= size - offset;
  }
  uint32_t u32(uint64_t offset) const { return EmuLoad32(chunk + uint32_t(offset)); }
  uint16_t u16(uint64_t offset) const {
    uint16_t v;
    std::memcpy(&v, EmuBytes(chunk + uint32_t(offset)), 2);
    return v;
  }
  uint8_t u8(uint64_t offset) const { return *EmuBytes(chunk + uint32_t(offset)); }
  // An offset field that relocation always converts.
  uint32_t offset(uint64_t field) const { return u32(field) - base; }
  // One that it converts only when set: 0 stays none.
  uint32_t optional(uint64_t field) const {
    const uint32_t v = u32(field);
    return v == 0 ? 0 : v - base;
  }

  uint16_t part_count() const { return u16(offsetof(ModelChunk, part_count)); }
  static uint64_t record(uint32_t p) {
    return kModelChunkHeaderSize + uint64_t(p) * sizeof(ModelPartRecord);
  }
  uint8_t format() const {
    return part_count() != 0 ? u8(record(0) + offsetof(ModelPartRecord, id_class)) : 0;
  }
  // Strip s of the descriptor array at offset table.
  static uint64_t strip(uint32_t table, uint32_t s) {
    return uint64_t(table) + uint64_t(s) * sizeof(StripDescriptor);
  }
};

// The chunk as it lies, relocated or not by its flag; for a chunk the check accepted.
inline View view_of(uint32_t chunk) {
  const bool relocated = EmuLoad32(chunk + offsetof(ModelChunk, flags)) & kModelChunkRelocated;
  return {chunk, UINT32_MAX, relocated ? chunk : 0};
}

// Bytes the part set-up takes for part p's private copies (descriptors, positions and normals,
// texture coordinates, colours), each piece 16-aligned as it is taken.
uint64_t part_copy_bytes(const View& v, uint32_t p);
// Bytes model_layout takes for the chunk, whatever its format.
uint64_t layout_bytes(const View& v);

}  // namespace model_chunk
