#pragma once
// Row copies between stored GS bytes: h rows of w bytes, each buffer with its own row stride
// and origin. Bytes whose source or destination lies outside its buffer are skipped, so a
// region reaching past a record never touches memory beyond it. dst and src may be the same.
#include <cstdint>
#include <vector>

void TexCopyRows(std::vector<uint8_t>& dst, uint64_t dst_stride, uint64_t dx, uint64_t dy,
                 const std::vector<uint8_t>& src, uint64_t src_stride, uint64_t sx, uint64_t sy,
                 uint64_t w, uint64_t h);
// The same, timed by the packet builder's timing counter (the Stencil copy).
void TexCopyRowsTimed(std::vector<uint8_t>& dst, uint64_t dst_stride, uint64_t dx, uint64_t dy,
                      const std::vector<uint8_t>& src, uint64_t src_stride, uint64_t sx,
                      uint64_t sy, uint64_t w, uint64_t h);
