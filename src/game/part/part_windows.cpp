/*
 * Opens and shuts a part's attack and effect windows from the motion flags its caller passes in.
 * Latches in the part make the work run once per window: the attack row is loaded when a hit
 * window opens, and the effect is spawned when an effect window opens. They clear once the mask
 * bits are gone, so the next window starts afresh. An owner in hit-stop suspends an effect window
 * without closing it.
 */
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"

namespace {

constexpr uint32_t kTrailKinds = 46;
constexpr uint32_t kGlowKinds = 31;

// The owner test of the effect windows: hit-stop of a valid owner, or the force-busy bit.
bool owner_busy(const PartObject* p) {
  const GameObject* owner = p->owner.get();
  return (obj_is_valid(owner) && owner->hit_stop != 0) || (p->effect_state & kPartForceBusy);
}

void mark_busy(PartObject* p) {
  // The force bit is used up here and holds for one test, while the busy bit stays until a test
  // finds the owner free.
  p->effect_state = uint8_t((p->effect_state & ~kPartForceBusy) | kPartOwnerBusy);
}

// Both effect windows once the owner test passed; spawn runs once per window.
template <typename Spawn>
bool effect_window(PartObject* p, uint32_t flags, uint32_t mask, bool flag_only, bool may_spawn,
                   Spawn spawn) {
  if (owner_busy(p)) {
    mark_busy(p);
    // Leaving before the flag test keeps the spawned bit, so a window resumed after hit-stop does
    // not spawn its effect twice.
    return false;
  }
  p->effect_state &= uint8_t(~kPartOwnerBusy);
  if (!(flags & mask)) {
    p->effect_flag = 0;
    p->effect_state = 0;
    return false;
  }
  if (flag_only) {
    p->effect_flag = 1;
    return true;
  }
  if (may_spawn && !(p->effect_state & kPartEffectSpawned)) {
    p->effect_state |= kPartEffectSpawned;
    spawn(p);
  }
  return true;
}

}  // namespace

bool part_hit_window(PartObject* p, uint32_t flags, uint32_t mask, const AttackRecord* table,
                     uint32_t row_id) {
  // A zero mask fails the test below for any flags, so disarming shuts the window the same way as
  // its normal end.
  if (part_owner_disarmed(p)) mask = 0;
  if (!(flags & mask)) {
    p->attack_latch = 0;
    p->attack_found = 0;
    hit_volume_deactivate_all(p);
    return false;
  }
  if (!p->attack_latch) {
    p->attack_latch = 1;
    // A row that is not found leaves the latch set, so the lookup is not repeated for the rest of
    // the window.
    p->attack_found = part_attack_load(p, &p->attack, table, row_id) ? 1 : 0;
  }
  if (p->attack_found) {
    hit_volume_activate_all(p);
    return true;
  }
  hit_volume_deactivate_all(p);
  return false;
}

bool part_effect_window(PartObject* p, uint32_t flags, uint32_t mask, uint32_t effect_kind,
                        uint32_t count, uint32_t parameter) {
  // Kind 0 just raises effect_flag. Kinds from 46 up spawn nothing, though the window still
  // reports open.
  return effect_window(p, flags, mask, effect_kind == 0, effect_kind < kTrailKinds,
                       [&](PartObject* part) {
                         fx07_spawn_part_trails(part, uint8_t(effect_kind), uint8_t(count),
                                                uint8_t(parameter));
                       });
}

bool part_effect_window2(PartObject* p, uint32_t flags, uint32_t mask, uint32_t key,
                         uint32_t effect_kind, uint32_t parameter) {
  return effect_window(p, flags, mask, key == effect_kind, effect_kind < kGlowKinds,
                       [&](PartObject* part) {
                         fx07_spawn_part_glow(part, uint8_t(effect_kind), uint8_t(parameter));
                       });
}

bool part_owner_busy(PartObject* p) {
  if (owner_busy(p)) {
    mark_busy(p);
    return true;
  }
  p->effect_state &= uint8_t(~kPartOwnerBusy);
  return false;
}

void part_hit_volumes_update(PartObject* p) { hit_volume_update(p); }
