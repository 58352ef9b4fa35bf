#pragma once
// The acceptance functions that area records name by index in their acceptance word (0 = none).
// The table itself lives with the map-trigger handlers; the indices live here so that the area
// scripts, which sit below the handlers, can name them.
#include <cstdint>

enum TriggerAcceptIndex : uint32_t {
  kAcceptNone = 0,
  kAcceptFlag6,
  kAccept3199Not3196,
  kAccept3199And3196,
  kAcceptFlag3198,
  kAcceptFlag3198b,
  kAcceptFlag3198c,
  kAcceptFlag3088,
  kAcceptCount
};
