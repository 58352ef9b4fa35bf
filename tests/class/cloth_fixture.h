#pragma once
// Models with one cloth part laid out as a regular grid, built from fixture chunks, and the scene
// the cloth reads (area, event) under the test's control.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_physics_scene.h"
#include "class/c_settle.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "console_scene.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace test {

// What the frame pacing answers for the skip-draw flag in these tests.
inline bool g_test_skip_draw = false;

struct ClothScene {
  static inline uint16_t area = 0;
  static inline EventClock event{};
  static uint16_t area_code() { return area; }
  static EventClock event_clock() { return event; }
};

class ClothTest : public ::testing::Test {
 public:
  static Mat4* skinning(const Model* m) { return emu::to_ptr<Mat4>(m->buffer[0].skinning); }

 protected:
  static constexpr uint32_t kChunkAt = 0x00200000;
  static constexpr uint32_t kModelAt = 0x00300000;
  static constexpr uint32_t kBufferAt = 0x00400000;
  static constexpr uint32_t kSetAt = 0x00500000;
  static constexpr uint32_t kScratchAt = 0x00600000;
  static constexpr float kCell = 10.0f;

  void SetUp() override {
    ASSERT_TRUE(reset_console_frame());
    ClothScene::area = 0;
    ClothScene::event = EventClock{};
    PhysicsScene scene{};
    scene.area_code = ClothScene::area_code;
    scene.event_clock = ClothScene::event_clock;
    physics_scene_install(&scene);
    scene_sway = SwayOscillator{};
    cloth_set_wind_strength(1.0f);
    cloth_set_wind_factor2(1.0f);
    settle_store_init();
    g_test_skip_draw = false;
    sys_set_skip_draw_hook([] { return g_test_skip_draw; });
  }
  void TearDown() override {
    physics_scene_install(nullptr);
    sys_set_skip_draw_hook(nullptr);
    g_test_skip_draw = false;
  }

  // A columns x rows layout in the xy plane, vertex c + columns x r at (cell c, cell (rows-1-r)).
  static std::vector<float> grid_layout(int columns, int rows, float cell = kCell) {
    std::vector<float> p;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        p.push_back(cell * float(c));
        p.push_back(cell * float(rows - 1 - r));
        p.push_back(0.0f);
      }
    return p;
  }

  // Part 0 an ordinary part, part 1 the cloth with these positions (its flat layout too: the
  // first morph target moves nothing). Two joints, the second a child of the first.
  Model* build(const std::vector<float>& positions) {
    fixture::ModelChunkSpec spec;
    spec.joints = {fixture::ModelJointSpec{255, 2, 0, 0, 0},
                   fixture::ModelJointSpec{0, 2, 0, 5, 0}};
    spec.parts.resize(2);
    fixture::ModelStripSpec strip;
    strip.vertices = uint16_t(positions.size() / 3);
    strip.positions = positions;
    strip.morph_targets = 1;
    spec.parts[1].strips = {strip};
    spec.parts[1].flags = kClothPartRecordFlag;
    return place_model(spec, kChunkAt, kModelAt, kBufferAt);
  }

  // The model's cloth set for an owner of this class and kind; its grid is grid().
  ClothSet* setup(Model* m, uint8_t cls, uint8_t kind, uint8_t variant = 0) {
    set_ = emu::to_ptr<ClothSet>(kSetAt);
    set_end_ = cloth_setup(set_, kSetAt + 16, m, cls, kind, variant);
    return set_;
  }
  ClothGrid* grid(const Model* m, uint32_t part = 1) {
    return emu::to_ptr<ClothGrid>(model_part(m, part)->cloth_grid);
  }

  static Vec4* nodes(uint32_t addr) { return emu::to_ptr<Vec4>(addr); }
  static const StripDescriptor* geometry(const Model* m, uint32_t buffer) {
    return model_strip(model_part(m, 1), 0, buffer);
  }
  static bool finite(const Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
  }
  static bool all_finite(const ClothGrid* g) {
    const uint32_t n = g->columns * g->rows;
    for (uint32_t k = 0; k < 2; ++k)
      for (uint32_t i = 0; i < n; ++i)
        if (!finite(nodes(g->positions[k])[i]) || !finite(nodes(g->velocities[k])[i]) ||
            !finite(nodes(g->normals[k])[i]))
          return false;
    return true;
  }

  ClothSet* set_ = nullptr;
  uint32_t set_end_ = 0;
};

}  // namespace test
