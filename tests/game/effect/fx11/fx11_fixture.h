#pragma once
// Family 11 over the started program: the family fixture's pool and banks, a scripted player in
// place of the installed reader, the orb spawners' calls recorded, placed records built in code
// and a stage model in slot 0 whose part groups the test sets.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "../fx_family_fixture.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/fx11_world.h"
#include "game/flow/progress.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_slot.h"

namespace fx11test {

struct Orb {
  Vec4 at;
  uint8_t code;
  uint16_t life;
  bool hit;  // fx06_spawn_hit, else fx06_spawn
};
std::vector<Orb>& orbs();

inline Fx11Player& scripted() {
  static Fx11Player p;
  return p;
}
inline bool& player_present() {
  static bool present = true;
  return present;
}

inline uint32_t id_of(uint8_t kind, uint8_t bank = 0) {
  return uint32_t(bank) | 11u << 16 | uint32_t(kind) << 24;
}

// A family-11 placed record of that kind at the point; params are little-endian bytes.
struct Placed {
  std::vector<PlacedEffectRecord> list;
  Placed& add(uint8_t kind, const Vec4& at, const std::vector<uint8_t>& params = {}) {
    PlacedEffectRecord r{};
    r.id = id_of(kind);
    r.x = at.x;
    r.y = at.y;
    r.z = at.z;
    if (!params.empty()) std::memcpy(r.parameters, params.data(), std::min<size_t>(params.size(), 32));
    list.push_back(r);
    return *this;
  }
  int32_t spawn() {
    PlacedEffectRecord end{};
    end.id = 0xff;
    list.push_back(end);
    return effect_spawn_list(list.data());
  }
};

inline void put16(std::vector<uint8_t>& p, size_t at, uint16_t v) {
  if (p.size() < at + 2) p.resize(at + 2);
  p[at] = uint8_t(v);
  p[at + 1] = uint8_t(v >> 8);
}

class Fx11Test : public fxtest::FamilyTest {
 protected:
  void SetUp() override {
    fxtest::FamilyTest::SetUp();
    installed = fx11_world();
    ASSERT_NE(installed.player, nullptr);  // the start-up installs the reader
    Fx11World w;
    w.player = [](Fx11Player* out) {
      if (!player_present()) return false;
      *out = scripted();
      return true;
    };
    fx11_set_world(w);
    scripted() = Fx11Player{};
    scripted().position = Vec4{5000, 0, 5000, 1};
    player_present() = true;
    orbs().clear();
    for (uint32_t n : {455u, 483u, 3167u, 3198u, 3199u, 1152u, 700u}) game_flag_clear(n);
    slots_saved = stage_slots();
    if (slots_saved.count) count_saved = *slots_saved.count;
  }
  void TearDown() override {
    fx11_set_world(installed);
    if (slots_saved.count) {
      *slots_saved.count = count_saved;
      slots_saved.slots[0].model = model_saved;
    }
  }

  // A stage model in slot 0 with `groups` group matrices, each an identity at the origin.
  Mat4* stage_groups(uint32_t groups) {
    if (!slots_saved.slots) return nullptr;
    auto* m = new (emu::console_static_bytes(sizeof(StageModel), 16)) StageModel();
    auto* g = static_cast<Mat4*>(emu::console_static_bytes(sizeof(Mat4) * groups, 16));
    for (uint32_t i = 0; i < groups; ++i) {
      g[i] = Mat4{};
      g[i].row[0].x = g[i].row[1].y = g[i].row[2].z = g[i].row[3].w = 1.0f;
    }
    m->group_count = groups;
    m->group_matrices = emu::to_addr(g);
    model_saved = slots_saved.slots[0].model;
    slots_saved.slots[0].model = emu::to_addr(m);
    *slots_saved.count = 1;
    return g;
  }

  Fx11World installed;
  StageSlotTable slots_saved;
  uint8_t count_saved = 0;
  uint32_t model_saved = 0;
};

}  // namespace fx11test
