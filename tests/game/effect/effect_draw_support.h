#pragma once
// What the draw-kind tests share: the program started, then a fresh console frame (arena,
// ordering tables, primitive lists), a game heap, one registered effect-data blob, a camera
// at the origin looking along +z, and a walk of the records the main list holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_motion_services.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "effect_test_support.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_draw.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_services.h"
#include "game/flow/heap.h"
#include "game/stage/view.h"
#include "program_startup.h"
#include "sdk/vu0_math.h"

namespace drawtest {

inline constexpr uint32_t kHeapAt = 0x400000;
inline constexpr uint32_t kHeapBytes = 0x200000;
inline constexpr float kFocal = 512.0f;
inline constexpr float kDepthScale = 640000.0f;  // depth = kDepthScale / z

// The camera's projection of a point: screen x, y (12.4) and depth.
inline IVec4 at(float x, float y, float z) {
  IVec4 out;
  float q;
  calc_trans_pers_zoff(out, Vec4{x, y, z, 1}, &q, 0);
  return out;
}
inline int32_t depth_at(float z) { return at(0, 0, z).z; }
inline uint32_t bucket_at(float z) { return uint32_t(depth_at(z) >> 6); }
inline uint32_t xy_at(float x, float y, float z) {
  const IVec4 s = at(x, y, z);
  return (uint32_t(s.x) & 0xffff) | uint32_t(s.y) << 16;
}
// The same worked out by hand: for checks of where a point lies, to within a unit.
inline float screen(float c, float z) { return (kFocal * c / z + 2048.0f) * 16.0f; }

inline uint32_t rd32(const uint8_t* r, int at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
inline uint16_t rd16(const uint8_t* r, int at) {
  uint16_t v;
  std::memcpy(&v, r + at, 2);
  return v;
}
inline float rdf(const uint8_t* r, int at) {
  float v;
  std::memcpy(&v, r + at, 4);
  return v;
}

struct Record {
  uint32_t bucket;
  const uint8_t* at;
  uint32_t addr;
  uint32_t code() const { return rd32(at, 4); }
};

// Every record of the main list, by bucket, each bucket newest first; then sorted by address,
// which is the order they were written in.
inline std::vector<Record> records() {
  const PrimList& l = g_PrimLists[kPrimListMain];
  std::vector<Record> out;
  const auto* words = emu::to_ptr<const uint32_t>(l.current);
  for (uint32_t n = 0; n < l.count; ++n) {
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    for (uint32_t link = words[n]; link && link != next_bucket;) {
      const auto* r = emu::to_ptr<const uint8_t>(link);
      out.push_back({n, r, link});
      link = rd32(r, 0) & 0x7fffffff;
    }
  }
  std::sort(out.begin(), out.end(),
            [](const Record& a, const Record& b) { return a.addr < b.addr; });
  return out;
}

class EffectDraw : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    // A world of its own on top of the started program.
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_System.resident_top = kResidentBase;
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_clear_all();
    ot_begin_frame(0);
    prim_lists_init();
    g_EffectManager = EffectManager{};
    g_AreaState = AreaState{};
    g_AreaState.area = 0x200;
    effect_set_hooks({});
    effect_register_families();
    effect2_register_families();
    effect_area_start();
    heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), kHeapBytes);
    camera();
    images = {{0, 0, 0, 0, 256, 256}, {-8, -4, 32, 48, 160, 128}, {1, 2, 3, 4, 5, 6}};
    blob = fixture::effect_blob({{{0, 10}}, {{1, 10}}, {{2, 10}}, {{7, 10}}}, images);
    place.reg(9, 0, blob);
    arena_start = g_System.packet_cursor;
  }

  // Screen: x, y = 512 c / z + 2048 (12.4), depth 640000 / z, 1/w = 1/z; clip: |x|, |y| <= z,
  // so that a point behind the camera (z < 0) is rejected by its depth. Sphere planes: the
  // same four, a unit normal each.
  static void camera() {
    Vu0SetMatrixRows(CameraScreenMatrix, {kFocal, 0, 0, 0}, {0, kFocal, 0, 0}, {2048, 2048, 0, 1},
                     {0, 0, kDepthScale, 0});
    Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
    CameraDepthRow = Vec4{};
    const float h = std::sqrt(0.5f);
    Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                     {0, 0, 0, 0});
    // What the draw pass copies into its context.
    ViewMatrices& v = view_object()->matrices;
    Vu0IdentityMatrix(v.world_to_view);
    Vu0IdentityMatrix(v.view_to_screen);
    v.view_to_screen.row[0].x = kFocal;
    v.view_to_screen.row[1].y = kFocal;
    cam_game_camera()->eye = Vec4{0, 0, 0, 1};
  }

  // A drawn instance of the blob at (x, y, z) on frame list `list`.
  EffectInstance* make(uint8_t kind, float x, float y, float z, uint32_t list = 0) {
    EffectInstance* e = effect_create(0xff0009u, 1);
    EXPECT_NE(e, nullptr);
    e->flags = kEffectVisible;
    e->drawn = 1;
    e->draw_kind = kind;
    e->position = Vec4{x, y, z, 1};
    e->colour = 0x80406080;
    e->scale = 4096;
    e->frame = emu::cptr<EffectFrameRecord>(frame_list(list));
    return e;
  }
  uint32_t frame_list(uint32_t n) const {
    const EffectDataRecord* r = effect_data_find(9);
    return r->data.addr + 4 * rd32(r->data.get(), 8 + 4 * int(n));
  }
  // The address of image n's record in the registered blob.
  const uint8_t* image_record(uint32_t n) const {
    const EffectDataRecord* r = effect_data_find(9);
    return r->data.get() + 4 * (rd32(r->data.get(), 4) + 1 + 3 * n);
  }

  // The program's draw pass over every drawn instance.
  static void draw() { effect_draw_all(); }
  uint32_t written() const { return g_System.packet_cursor - arena_start; }

  std::vector<fixture::EffectImage> images;
  std::vector<uint8_t> blob;
  ChunkPlace place;
  uint32_t arena_start = 0;
};

}  // namespace drawtest
