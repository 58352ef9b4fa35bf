#pragma once
// The builder's state and the per-kind writers, shared by the list walk and the kinds' files.
#include <cstdint>
#include <cstring>

struct PrimBuild {
  uint32_t w = 0;             // write position (console address)
  uint32_t limit = 0;         // end of the room the build may write
  uint32_t packet_start = 0;  // the open packet's reserved tag
  uint32_t call_ref = 0;      // the previous call tag, or the list start
  int32_t screen_scale = 0;   // integer part of scene_2d_scale x 12.8
};

// Quadwords the record's kind writes, preamble included; 0 for a kind without a handler.
uint32_t prim_record_qwords(const uint8_t* record);
// Writes the record's preamble and kind; the room was checked with prim_record_qwords.
void prim_record_build(PrimBuild& b, const uint8_t* record);
// TEX0 of a textured record's texture fields; 0 when its records are not all in console memory.
uint64_t prim_tex0(const uint8_t* record);

namespace prim {
inline uint32_t rd32(const uint8_t* r, int at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
inline uint64_t rd64(const uint8_t* r, int at) {
  uint64_t v;
  std::memcpy(&v, r + at, 8);
  return v;
}
inline uint16_t rd16(const uint8_t* r, int at) {
  uint16_t v;
  std::memcpy(&v, r + at, 2);
  return v;
}
inline int16_t rds16(const uint8_t* r, int at) { return int16_t(rd16(r, at)); }
inline float rdf(const uint8_t* r, int at) {
  float v;
  std::memcpy(&v, r + at, 4);
  return v;
}
}  // namespace prim
