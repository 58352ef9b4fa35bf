#pragma once
// Family-14 tests start from the program's start-up and add, per test, a fresh effect pool with
// family-14 effect data, a character of a few joints with one weapon part and a flat floor. The
// glow joint list is handed in by the test, since the character block keeps none yet.
#include <gtest/gtest.h>

#include <vector>

#include "game/effect/effect_core.h"
#include "game/effect/fx14.h"
#include "game/effect/fx14_internal.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"

namespace fx14test {

struct SoundCall {
  uint32_t id;
  Vec4 at;
};
std::vector<SoundCall>& sounds();
struct ImpactCall {
  Vec4 at;
  uint32_t category;
  uint8_t half, hold;
};
std::vector<ImpactCall> impacts();

inline constexpr uint32_t kJoints = 24;

class Fx14Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Weapon type and sub-number; the part takes the kind fx14_weapon_row names.
  void arm(uint8_t type, uint8_t sub = 0);
  void set_level(int32_t level);  // through the charge time
  void set_glow_list(const std::vector<uint8_t>& indices);
  void update(int n = 1);
  std::vector<EffectInstance*> of_kind(uint8_t kind) const;
  int count_kind(uint8_t kind) const { return int(of_kind(kind).size()); }
  static int active_count();
  static int32_t particles(EffectInstance* e);
  static fx14::Particle* first_particle(EffectInstance* e);

  CharacterBlock* block();

  CharacterObject* character = nullptr;
  PartObject* part = nullptr;
  Model* body = nullptr;
  Model* weapon = nullptr;
};

}  // namespace fx14test
