// The two row spawners of family 9: a sweep or walk over the object's joints as a row says.
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"
#include "game/effect/fx09_tables.h"

namespace {

constexpr uint8_t kBankA = 3, kBankB = 5;
constexpr uint16_t kManyEmbers = 63, kFewEmbers = 31;

// Both spawners end here and differ in table, bank and whether embers are wanted. It returns 1
// once the parent exists and 0 otherwise; the row is checked before it indexes the table.
int32_t spawn(GameObject* object, uint8_t row, uint16_t life,
              const std::array<fx09::JointEffectRow, fx09::kRows>& rows, uint8_t bank,
              bool embers) {
  using namespace fx09;
  FxObjectView v;
  if (row >= kRows || !fx_object(object, &v)) return 0;
  const uint32_t category = category_of(v);
  if (!category) return 0;
  const JointEffectRow& r = rows[row];
  // The kind byte is split: 0x85 makes kind 5 here and sets the wait bit below.
  EffectInstance* e = create(uint8_t(r.kind & kRowKindMask), bank, category);
  if (!e) return 0;
  JointFields f{e};
  e->owner = object;
  e->colour = r.colour;
  e->palette = r.draw_option;
  // A caller's life of 0 means the row's default.
  f.set_life(life ? life : r.life);
  f.set_ember_flags(embers ? (r.many_embers ? kManyEmbers : kFewEmbers) : 0);
  f.set_sound(r.sound);
  if (r.kind & kRowWaitBit) f.wait() |= kWaitForMark;
  return 1;
}

}  // namespace

int32_t fx09_spawn_joint_a(GameObject* object, uint8_t row, uint16_t life) {
  return spawn(object, row, life, fx09::JointEffectRows, kBankA, true);
}

int32_t fx09_spawn_joint_b(GameObject* object, uint8_t row, uint16_t life) {
  return spawn(object, row, life, fx09::JointEffectRowsB, kBankB, false);
}
