#pragma once
// Placements of class-6 scenery for the tests of their kinds.
#include "stageobj_world.h"

namespace sotest {

inline KindCase six(uint8_t kind, uint8_t number = 0) {
  KindCase c;
  c.cls = 6;
  c.kind = kind;
  c.number = number;
  return c;
}

}  // namespace sotest
