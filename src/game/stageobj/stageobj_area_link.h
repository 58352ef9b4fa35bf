#pragma once
// The area-script routines that stage objects call, installed at start-up by the area scripts
// (a layer above): until then both answer nothing.
#include <cstdint>

struct Vec4;

struct StageObjAreaLink {
  // Area 0x404's effect item: its strength byte on (non-zero) or off.
  void (*area_404_param_set)(int32_t value) = nullptr;
  // Bit n of an array of 32-bit words, counted from each word's top bit.
  int32_t (*flag_bit_test)(const uint32_t* words, int32_t n) = nullptr;
  // Area 0xa02's two effect sets of the raft's break-up: the first moved to the point, the
  // second at it.
  void (*a02_set_shift)(const Vec4* point) = nullptr;
  void (*a02_set_at)(const Vec4* point) = nullptr;
  // The placed effect sets of areas 0xa01 and 0xa06 that the sinking platform starts.
  void (*a01_set)() = nullptr;
  void (*a06_set)() = nullptr;
};
void stageobj_area_link_install(const StageObjAreaLink& link);

void stageobj_area_404_param_set(int32_t value);
int32_t stageobj_flag_bit_test(const uint32_t* words, int32_t n);
void stageobj_area_a02_set_shift(const Vec4* point);
void stageobj_area_a02_set_at(const Vec4* point);
void stageobj_area_a01_set();
void stageobj_area_a06_set();
