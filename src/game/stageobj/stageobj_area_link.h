#pragma once
// The area-script routines that stage objects call, installed at start-up by the area scripts
// (a layer above): until then both answer nothing.
#include <cstdint>

struct GameObject;
struct Mat4;
struct Vec4;

// The halls whose stage-model group the spinning stage piece turns: 0xd01, 0xd05, 0xd07, 0xd08.
inline constexpr uint32_t kStageObjPivotHalls = 4;
using StageObjPivotFn = void (*)(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                                 Mat4* out);
struct StageObjPivotPair {
  StageObjPivotFn start = nullptr;  // once, when the piece is set up
  StageObjPivotFn turn = nullptr;   // every frame, with the piece's angles and the hall's scale
};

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
  StageObjPivotPair pivots[kStageObjPivotHalls];
};
void stageobj_area_link_install(const StageObjAreaLink& link);

void stageobj_area_404_param_set(int32_t value);
int32_t stageobj_flag_bit_test(const uint32_t* words, int32_t n);
void stageobj_area_a02_set_shift(const Vec4* point);
void stageobj_area_a02_set_at(const Vec4* point);
void stageobj_area_a01_set();
void stageobj_area_a06_set();
// The hall's pivot pair (index as kStageObjPivotHalls lists); nothing past the table or unset.
void stageobj_area_pivot_start(uint32_t hall, GameObject* object, Mat4* out);
void stageobj_area_pivot_turn(uint32_t hall, GameObject* object, int16_t x, int16_t y, int16_t z,
                              float scale, Mat4* out);
