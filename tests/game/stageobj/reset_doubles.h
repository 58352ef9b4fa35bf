#pragma once
// Records the trail and resume services the event reset calls, in place of their stand-ins.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;

namespace sotest {

struct TrailCall {
  GameObject* object;
  uint8_t style, anchor;
  uint16_t scale;
  uint32_t colour;
  Vec4 offset;
};
struct ResetCalls {
  std::vector<TrailCall> trails;
  std::vector<GameObject*> resumed;  // em13_fx_reset
};
extern ResetCalls g_reset_calls;

}  // namespace sotest
