#pragma once
// The GS pixel storage modes (the PSM fields of TEX0, FRAME, ZBUF, BITBLTBUF and DISPFB) and
// their sizes.
#include <cstdint>

namespace gs {

// Unscoped on purpose: the fields are read as plain numbers and compared with these.
enum Psm : uint32_t {
  kPsmCt32 = 0,
  kPsmCt24 = 1,
  kPsmCt16 = 2,
  kPsmCt16s = 10,
  kPsmT8 = 19,
  kPsmT4 = 20,
  kPsmT8h = 27,
  kPsmT4hl = 36,
  kPsmT4hh = 44,
  kPsmZ32 = 48,
  kPsmZ24 = 49,
  kPsmZ16 = 50,
  kPsmZ16s = 58,
};

// Bits per pixel of a storage mode; 0 for a mode the GS does not have.
constexpr uint32_t BitsPerPixel(uint32_t psm) {
  switch (psm) {
    case kPsmCt32:
    case kPsmZ32:
      return 32;
    case kPsmCt24:
    case kPsmZ24:
      return 24;
    case kPsmCt16:
    case kPsmCt16s:
    case kPsmZ16:
    case kPsmZ16s:
      return 16;
    case kPsmT8:
    case kPsmT8h:
      return 8;
    case kPsmT4:
    case kPsmT4hl:
    case kPsmT4hh:
      return 4;
    default:
      return 0;
  }
}

}  // namespace gs

// As gs::BitsPerPixel, and an unknown mode is reported once.
uint32_t MiscBitsPerPixel(uint32_t psm);
