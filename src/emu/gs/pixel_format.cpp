/*
 * Looks up a pixel mode's size, reports unknown modes and still returns 0.
 */
#include "emu/gs/pixel_format.h"

#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "misc";
}  // namespace

uint32_t MiscBitsPerPixel(uint32_t psm) {
  const uint32_t bits = gs::BitsPerPixel(psm);
  if (bits == 0) DbgReportOnce(kModule, 88);
  return bits;
}
