/*
 * Copies byte rectangles row by row between strided buffers, checking each row against both sizes;
 * the timed variant runs the same copy between a start and a stop of the performance counter.
 */
#include "emu/texture/tex_copy.h"

#include <cstring>

#include "diag/perf_counter.h"

void TexCopyRows(std::vector<uint8_t>& dst, uint64_t dst_stride, uint64_t dx, uint64_t dy,
                 const std::vector<uint8_t>& src, uint64_t src_stride, uint64_t sx, uint64_t sy,
                 uint64_t w, uint64_t h) {
  for (uint64_t r = 0; r < h; ++r) {
    const uint64_t s = (sy + r) * src_stride + sx, d = (dy + r) * dst_stride + dx;
    // The offsets are tested first, so the subtractions cannot wrap; a row that does not fit whole
    // goes byte by byte below.
    if (s < src.size() && d < dst.size() && w <= src.size() - s && w <= dst.size() - d) {
      std::memmove(dst.data() + d, src.data() + s, w);
      continue;
    }
    for (uint64_t c = 0; c < w; ++c)
      if (s + c < src.size() && d + c < dst.size()) dst[d + c] = src[s + c];
  }
}

void TexCopyRowsTimed(std::vector<uint8_t>& dst, uint64_t dst_stride, uint64_t dx, uint64_t dy,
                      const std::vector<uint8_t>& src, uint64_t src_stride, uint64_t sx,
                      uint64_t sy, uint64_t w, uint64_t h) {
  PerfCounterStart();
  TexCopyRows(dst, dst_stride, dx, dy, src, src_stride, sx, sy, w, h);
  PerfCounterStop();
}
