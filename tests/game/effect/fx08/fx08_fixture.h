#pragma once
// Family 8 over the started program, with its effect data in banks 0, 2, 5 and 7.
#include <gtest/gtest.h>

#include "../family_fixture.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"

namespace fx08test {

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }

class Fx08 : public familytest::FamilyFixture {
 protected:
  void SetUp() override { start({0, 2, 5, 7}); }

  // The records of bucket 1022, oldest first.
  static std::vector<drawtest::Record> far_records() {
    std::vector<drawtest::Record> out;
    for (const drawtest::Record& r : drawtest::records())
      if (r.bucket == 1022) out.push_back(r);
    return out;
  }
};

}  // namespace fx08test
