// Placed-effect lists and records, and family 11's description list.
#include "game/effect/effect_placed_list.h"

#include <cstring>

#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"

namespace {

constexpr uint8_t kListEnd = 0xff;
constexpr uint32_t kPlacedCategory = 1;
constexpr uint8_t kEmitterKind = 1;
// Family 11 in bits 16-23 and kind 14 in bits 24-31 of an effect id.
constexpr uint32_t kFamily11Emitter = 11u << 16 | 14u << 24;

uint8_t bank_byte(const PlacedEffectRecord* r) { return uint8_t(r->id); }

// Null when no instance could be made, so callers test it before setting a position.
EffectInstance* create_placed(const PlacedEffectRecord* r) {
  EffectInstance* e = effect_create(r->id, kPlacedCategory);
  if (e) std::memcpy(e->parameters, r->parameters, sizeof e->parameters);
  return e;
}

void set_record_position(EffectInstance* e, const PlacedEffectRecord* r) {
  e->position.x = r->x;
  e->position.y = r->y;
  e->position.z = r->z;
}

}  // namespace

int32_t effect_spawn_list(const PlacedEffectRecord* list) {
  int32_t made = 0;
  // No count limits the walk: the list must be non-null and carry its end record.
  for (const PlacedEffectRecord* r = list; bank_byte(r) != kListEnd; ++r) {
    EffectInstance* e = create_placed(r);
    // A record that cannot be made is passed over, not counted, and the walk goes on.
    if (!e) continue;
    set_record_position(e, r);
    ++made;
  }
  if (made) g_EffectManager.placed_effects = 1;
  return made;
}

int32_t effect_spawn_placed(const PlacedEffectRecord* record, const Vec4* position) {
  EffectInstance* e = create_placed(record);
  if (!e) return 0;
  if (position)
    e->position = *position;
  else
    set_record_position(e, record);
  g_EffectManager.placed_effects = 1;
  return 1;
}

void fx11_spawn_desc_list(GameObject* owner, const emu::cptr<EffectDescription>* descriptions,
                          const Vec4* reference, uint16_t steps) {
  for (const emu::cptr<EffectDescription>* p = descriptions; *p; ++p) {
    const EffectDescription* d = p->get();
    if (fx03::u8(d, 2) != kEmitterKind) continue;
    // Bank 2 and entry 5 give 0x0E0B0502.
    const uint32_t id = uint32_t(fx03::u8(d, 0)) | uint32_t(fx03::u8(d, 1)) << 8 | kFamily11Emitter;
    EffectInstance* e = effect_create(id, kPlacedCategory);
    if (!e) continue;
    e->owner = owner;
    fx03_init_emitter(e, d);
    // Must follow the initialisation, since the offset is taken from the position the emitter has
    // by then. The velocity field serves as storage for that offset, and w is subtracted as well.
    e->velocity = Vec4{e->position.x - reference->x, e->position.y - reference->y,
                       e->position.z - reference->z, e->position.w - reference->w};
  }
  g_EffectManager.placed_effects = 1;
  effect_set_preroll_steps(steps);
}
