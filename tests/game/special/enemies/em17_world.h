#pragma once
// em17 made the program's way, with a model whose joints stand at their own distances.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "special_harness.h"

namespace em17test {

constexpr uint32_t kDefeat = 3073;

class Em17 : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    for (uint32_t f = 755; f <= 760; ++f) game_flag_clear(f);
    game_flag_clear(kDefeat);
    // Joints spread along x from the root, so that each stands at its own horizontal distance.
    for (uint32_t j = 0; j < 41; ++j)
      spec_.joints.push_back(
          {uint8_t(j == 0 ? 255 : 0), 2, j == 0 ? 0.0f : 10.0f * float(j), 0, 0});
    spec_.parts.assign(97, fixture::ModelPartSpec{});
  }
  EnemyObject* make(uint16_t area, uint8_t difficulty = 0, const Vec4& at = {0, 0, 2000, 1}) {
    Make m{0x17};
    m.area = area;
    m.difficulty = difficulty;
    m.position = at;
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    return e;
  }
  // Bank 0's motions, each `frames` long with `keys` on every frame, played by em17's own
  // controller; false when it cannot take them.
  bool scripted(EnemyObject* e, uint16_t frames = 30, uint32_t keys = 0) {
    std::vector<enemytest::MotionScript> m;
    for (uint16_t n = 0; n < 256; ++n)
      m.push_back(enemytest::MotionScript{n, frames, std::vector<uint32_t>(frames, keys), {}});
    motion_ = std::make_unique<enemytest::FakeMotion>(std::move(m));
    return motion_->install(e);
  }
  // The models of the shards and the armour debris that em17's hits and smashes make.
  void part_models() {
    class_model(4, 0xf5, chain_spec(14));
    class_model(5, 0xc7, spec_);
  }
  static bool hidden(GameObject* e, uint32_t part) {
    const ModelPart* p = model_part(e->model.get(), part);
    return p != nullptr && (p->flags & kPartHidden) != 0;
  }
  fixture::ModelChunkSpec spec_;
  std::unique_ptr<enemytest::FakeMotion> motion_;
};

}  // namespace em17test
