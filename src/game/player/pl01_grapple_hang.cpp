// Point types 3 (the hang below the point, carried while it moves) and 4 (the ride on the rope,
// carried with the point's speed profile), both let go when the point ends its phase.
#include <cfloat>

#include "base/calc.h"
#include "game/player/pl01_grapple_util.h"

using namespace pl01_grapple;

namespace {

constexpr uint32_t kHangBlend = 10, kRideRiseBlend = 10, kFallBlend = 10;

// The point moves by its velocity times the factor while its timer runs; 1 while it runs.
void carry(GameObject* player, const Pl01Grapple& g, bool profiled) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lock_flags2 & kCarried)) return;
  GrappleWork* w = g.work;
  float factor = 1.0f;
  if (profiled && w->total != 0) {
    const float part = float(w->timer) / float(w->total);
    if (g.object->sub_state == 0) factor = 1.0f - part;
    if (g.object->sub_state == 2) factor = part;
  }
  const Vec4& v = pl01_grapple_velocity(g.object);
  g.object->position.x += v.x * factor;
  g.object->position.y += v.y * factor;
  g.object->position.z += v.z * factor;
  if (w->timer != 0) --w->timer;
  if (w->timer == 0) b->lock_flags2 &= ~kCarried;
}

// The carried hold of both types: 0 on, 1 lost (step 1), 2 let go (now falling).
int32_t carried_hold(GameObject* player, bool ride) {
  CharacterBlock* b = pl_block_of(player);
  Pl01Grapple g;
  const bool have = pl01_grapple_locked(player, &g);
  if (have) carry(player, g, ride);
  pl_keep(player);
  pl01_flight_step(player);
  if (b->lock_flags2 & kHangs) return pl01_rope_hold(player) == 0 ? 1 : 0;
  pl01_chain_free(player);
  const Vec4 land = st().land_point;
  // The ride keeps its vertical speed; the hang jumps off toward the apex.
  const float top = !ride && have ? g.type->apex : -FLT_MAX;
  pl01_release_plan(player, top, land.y, land);
  motion_still(player, kMotionFall, kFallBlend);
  return 2;
}

int32_t fall_to_land(GameObject* player, uint8_t landing_step) {
  pl_keep(player);
  pl01_flight_step(player);
  if (lands(player)) {
    hold_end_landed(player);
    next(player, landing_step);
  }
  return 0;
}

}  // namespace

int32_t pl01_grapple_hang(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0: {
      pl01_chain_launch(player);
      pl01_jump_target(player);
      pl_motion_start(player, kMotionHang, kHangBlend, 0, kPlain);
      Pl01Grapple g;
      if (!pl01_grapple_locked(player, &g)) {
        next(player, 1);
        return 0;
      }
      vel(player) = Vec4{};
      st().rope_len = calc_vec_distance(player->position, g.object->position);
      b->lock_flags2 |= kHangs;
      launch_sound(player, 3);
      next(player, 2);
      return 0;
    }
    case 1:
      return give_up(player, 1);
    case 2: {
      const int32_t r = carried_hold(player, false);
      if (r != 0) next(player, r == 1 ? 1 : 3);
      return 0;
    }
    case 3:
      return fall_to_land(player, 4);
    default:
      return pl01_landing(player);
  }
}

int32_t pl01_grapple_ride(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl01Grapple g;
  switch (player->parameter) {
    case 0:
      pl01_chain_launch(player);
      pl01_jump_target(player);
      if (pl01_grapple_locked(player, &g)) {
        const Vec4 p = hold_point(g);
        pl01_launch_plan(player, g.type->apex, p.y, p);
      }
      launch_sound(player, 4);
      next(player, 2);
      return 0;
    case 1:
      return give_up(player, 1);
    case 2:
      if (launched(player)) {
        pl_motion_start(player, kMotionRise, kRideRiseBlend, 0, kPlain);
        next(player, 3);
      }
      return 0;
    case 3: {
      pl01_flight_step(player);
      pl_keep(player);
      const bool have = pl01_grapple_locked(player, &g);
      const int32_t r = pl01_rope_catch(player, have ? g.hold->point[1] : 0.0f, true);
      if (r == 0) next(player, 1);
      if (r == 2) {
        b->lock_flags2 |= kHangs;
        next(player, 4);
      }
      return 0;
    }
    case 4: {
      const int32_t r = carried_hold(player, true);
      if (r != 0) next(player, r == 1 ? 1 : 5);
      return 0;
    }
    case 5:
      return fall_to_land(player, 6);
    default:
      return pl01_landing(player);
  }
}
