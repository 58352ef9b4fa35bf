/*
 * Answers each record below 768 with the same five zero words, and null from there on.
 */
#include "game/stage/area_rules.h"

namespace {
constexpr uint32_t kNoColours[kAreaColourWords] = {};
}

const uint32_t* area_colour_table_record(uint32_t record) {
  return record < kAreaColourRecords ? kNoColours : nullptr;
}
