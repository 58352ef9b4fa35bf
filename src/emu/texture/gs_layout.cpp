/*
 * Picks the minimum upload width and the address rule by storage mode; a mode without a case gives
 * 0.
 */
#include "emu/texture/gs_layout.h"

#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "emu";
}  // namespace

namespace gs {

// Each width is that of one block in its mode, matching the shifts in address32, address8 and
// address4.
uint32_t GsMinUploadWidth(uint32_t psm) {
  switch (psm) {
    case kPsmCt32:
      return 8;
    case kPsmT8:
      return 16;
    case kPsmT4:
      return 32;
    default:
      return 0;
  }
}

}  // namespace gs

uint32_t GsPixelAddress(uint32_t bw, uint32_t psm, uint32_t x, uint32_t y) {
  switch (psm) {
    case gs::kPsmCt32:
      return gs::address32(bw, x, y);
    case gs::kPsmT8:
      return gs::address8(bw, x, y);
    case gs::kPsmT4:
      return gs::address4(bw, x, y);
    default:
      DbgReportOnce(kModule, 577);
      return 0;
  }
}
