// The weapon inits' part routines (PartRoutineTable): gun flashes, cases, flash lines, the muzzle
// burst and the laser sight, each bound to the part and its carrier.
#include "game/effect/fx07_gun.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_common.h"

namespace {

using namespace fx07;

using PartRoutine = int32_t (*)(GameObject* part, GameObject* owner, uint8_t index);

// Creates the effect and ties it to its carrier and part; the row tells the gun kinds later which
// point pairs to read. Callers must allow for null.
EffectInstance* make(uint8_t kind, uint8_t bank, uint32_t category, GameObject* part,
                     GameObject* owner, uint8_t row) {
  EffectInstance* e = effect_create(id(kind, bank, 0), category);
  if (!e) return nullptr;
  e->owner = owner;
  e->owner2 = part;
  gun(e).row = row;
  return e;
}

// The two effects are created independently, so the result is 0, 1 or 2. Only the case gets the
// sound, which it requests as it bounces.
int32_t flash_and_case(GameObject* part, GameObject* owner, uint8_t bank, uint32_t category,
                       uint8_t row, uint32_t sound) {
  int32_t made = make(4, bank, category, part, owner, row) ? 1 : 0;
  if (EffectInstance* c = make(5, bank, category, part, owner, row)) {
    gun(c).sound = sound;
    ++made;
  }
  return made;
}

// member is 0x80 for the main line, or the number of an extra line, which later selects its point
// pair.
int32_t line(GameObject* part, GameObject* owner, uint8_t bank, uint32_t category, uint8_t row,
             uint8_t member) {
  EffectInstance* e = make(6, bank, category, part, owner, row);
  if (!e) return 0;
  gun(e).member = member;
  return 1;
}

int32_t fx07_part_flash_a(GameObject* part, GameObject* owner, uint8_t) {
  Fx07CarrierView c;
  fx07_carrier(owner, &c);
  const uint32_t category = event_mode() ? 0x10202 : 0x10200;
  // The weapon number goes into the second byte of the sound id: weapon 3 gives 0x22000304.
  return flash_and_case(part, owner, 6, category, 0, 0x22000004 + 256u * c.weapon);
}

int32_t fx07_part_gun_fire(GameObject* part, GameObject* owner, uint8_t index) {
  Fx07CarrierView c;
  if (!fx07_carrier(owner, &c) || c.object_class > 1) return 0;
  const uint8_t bank = c.object_class == 0 ? 7 : 8;
  uint32_t category = c.object_class == 0 ? 0x10200 : 0x20200;
  if (event_mode()) category |= kEventCategory;
  int32_t made =
      flash_and_case(part, owner, bank, category, index, index == 1 ? 0x09001704 : 0x0a002004);
  made += line(part, owner, bank, category, index, 0x80);
  const PartPointRow* r = part_point_row(index);
  // A gun type past the table has a null row and gets no extra lines; the test in the loop
  // condition covers that.
  for (uint8_t m = 0; r && m < r->extra_lines; ++m)
    made += line(part, owner, bank, category, index, m);
  return made;
}

// Serves indices 3 and 4. Unlike fx07_part_gun_fire it does not look at the carrier's class or the
// event mode, and it adds a muzzle burst instead of extra lines.
int32_t fx07_part_gun_fire_b(GameObject* part, GameObject* owner, uint8_t index) {
  constexpr uint32_t kCategory = 0x10200;
  int32_t made =
      flash_and_case(part, owner, 7, kCategory, index, index == 3 ? 0x0a002604 : 0x0a002304);
  made += line(part, owner, 7, kCategory, index, 0x80);
  if (make(2, 2, kCategory, part, owner, index)) ++made;
  return made;
}

int32_t fx07_part_none(GameObject*, GameObject*, uint8_t) { return 0; }

int32_t fx07_part_laser(GameObject* part, GameObject* owner, uint8_t) {
  EffectInstance* e = make(8, 2, 0x410000, part, owner, 0);
  if (!e) return 0;
  // A point in the part's space with w = 1, kept in velocity although it is no speed.
  e->velocity = Vec4{-4.5f, 1.5f, 48.5f, 1};
  return 1;
}

constexpr PartRoutine PartRoutineTable[7] = {
    fx07_part_flash_a,    fx07_part_gun_fire, fx07_part_gun_fire, fx07_part_gun_fire_b,
    fx07_part_gun_fire_b, fx07_part_none,     fx07_part_laser,
};

}  // namespace

// Returns the number of effects made. The same index picks the routine and, for the gun fire
// routines, becomes the row of the point table, so reordering PartRoutineTable would also change
// which points are used.
int32_t fx07_dispatch_part(GameObject* part, uint8_t index) {
  Fx07PartView p;
  // The index comes from weapon data unchecked.
  if (index >= 7 || !fx07_part(part, &p) || !p.owner) return 0;
  return PartRoutineTable[index](part, p.owner, index);
}
