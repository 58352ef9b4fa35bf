#pragma once
// Map-data chunks built in code: area offsets with the three counts in their w fields, one
// model per area, overlay pieces and the area codes, laid out as the chunk's offsets say.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/menu/map_view.h"

namespace map_test {

struct Face {
  std::vector<uint16_t> index;  // 3 for a triangle, 4 for a quad
};
struct AreaModel {
  uint16_t code = 0;
  float offset[3] = {0, 0, 0};
  std::vector<Vec4> vertices;
  std::vector<std::vector<uint16_t>> triangles, quads, edges;
};
struct Piece {
  uint16_t area, u, v, width, height, x;
  int16_t y;
  uint16_t depth_slot, select;
};
struct Chunk {
  std::vector<AreaModel> areas;
  std::vector<Piece> pieces;
  float area_count = -1;   // -1: the number of areas
  float piece_count = -1;  // -1: the number of pieces
  float scale = 0.02f;
};

inline void put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline void putf(std::vector<uint8_t>& b, uint32_t at, float v) { std::memcpy(&b[at], &v, 4); }

inline std::vector<uint8_t> build(const Chunk& c) {
  const uint32_t areas = uint32_t(c.areas.size());
  std::vector<uint8_t> b(kMapCodesAt + 2 * areas);
  for (uint32_t j = 0; j < areas && j < 12; ++j)
    for (int k = 0; k < 3; ++k) putf(b, 16 * j + 4 * uint32_t(k), c.areas[j].offset[k]);
  putf(b, 12, c.area_count < 0 ? float(areas) : c.area_count);
  putf(b, 28, c.piece_count < 0 ? float(c.pieces.size()) : c.piece_count);
  putf(b, 44, c.scale);
  for (uint32_t j = 0; j < areas && j < 12; ++j) {
    const AreaModel& a = c.areas[j];
    uint32_t p = kMapModelsAt + j * kMapModelBytes;
    put16(b, p, uint16_t(a.vertices.size()));
    put16(b, p + 2, uint16_t(a.triangles.size()));
    put16(b, p + 4, uint16_t(a.quads.size()));
    put16(b, p + 6, uint16_t(a.edges.size()));
    p += 8;
    for (const Vec4& v : a.vertices) {
      putf(b, p, v.x), putf(b, p + 4, v.y), putf(b, p + 8, v.z);
      p += 12;
    }
    for (const auto* list : {&a.triangles, &a.quads})
      for (const auto& f : *list) {
        for (uint32_t k = 0; k < f.size(); ++k) put16(b, p + 2 * k, f[k]);
        p += 8;
      }
    for (const auto& e : a.edges) {
      put16(b, p, e[0]), put16(b, p + 2, e[1]);
      p += 4;
    }
  }
  for (uint32_t i = 0; i < c.pieces.size() && i < 56; ++i) {
    const Piece& s = c.pieces[i];
    const uint32_t p = kMapPiecesAt + i * kMapPieceBytes;
    const uint16_t w[9] = {s.area, s.u,           s.v,          s.width, s.height,
                           s.x,    uint16_t(s.y), s.depth_slot, s.select};
    for (uint32_t k = 0; k < 9; ++k) put16(b, p + 2 * k, w[k]);
  }
  for (uint32_t j = 0; j < areas; ++j) put16(b, kMapCodesAt + 2 * j, c.areas[j].code);
  return b;
}

// A square of side 2 x half around the origin: four vertices, two triangles, one quad, four edges.
inline AreaModel square(uint16_t code, float half = 500) {
  AreaModel a;
  a.code = code;
  a.vertices = {{-half, 0, -half, 1}, {half, 0, -half, 1}, {-half, 0, half, 1}, {half, 0, half, 1}};
  a.triangles = {{0, 1, 2}, {1, 3, 2}};
  a.quads = {{0, 1, 2, 3}};
  a.edges = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
  return a;
}

}  // namespace map_test
