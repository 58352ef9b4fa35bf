// Family 11's main: the placed effects of areas (flames, shafts, smoke, refill pools, swarms,
// flocks), beacons with their motes and ring sprites, and the kinds driven by descriptions.
#include "game/effect/effect_families.h"
#include "game/effect/fx11_fields.h"

void fx11_main(EffectInstance* effect) {
  using namespace fx11;
  switch (kind_of(effect)) {
    case kBeacon: beacon_step(effect); break;
    case kMote: mote_step(effect); break;
    case kRingSprite: ring_sprite_step(effect); break;
    case kFlame: flame_step(effect); break;
    case kShaft: shaft_step(effect); break;
    case kSmoke: smoke_step(effect); break;
    case kPool: pool_step(effect); break;
    case kSprite: sprite_step(effect); break;
    case kQuad: quad_step(effect); break;
    case kFlashEmitter: flash_emitter_step(effect); break;
    case kFlashChild: flash_child_step(effect); break;
    case kFlash: flash_step(effect); break;
    case kRefillPoint: refill_point_step(effect); break;
    case kPlayerEmitter: player_emitter_step(effect); break;
    case kPartSprite: part_sprite_step(effect); break;
    case kSwarm: swarm_step(effect); break;
    case kFlock: flock_step(effect); break;
    default: break;  // kind 3 and kinds above 17 do nothing
  }
}
