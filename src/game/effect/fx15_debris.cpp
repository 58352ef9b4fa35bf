// A debris piece of a burst: flies, bounces three to five times on the floor under it, rests,
// fades and dies; a piece that leaves the screen after its first 128 updates is removed.
#include <cmath>
#include <cstdint>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx15_common.h"
#include "game/effect/fx15_routines.h"
#include "game/stage/area_state.h"

namespace {

using namespace fx15;

constexpr uint16_t kFlying =
    kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
// kFlying without the visible bit: clearing these stops a piece while it is still drawn.
constexpr uint16_t kMoving = kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
constexpr uint32_t kPieceColour = 0x7F5F5F5F;
constexpr uint16_t kGrace = 128;
constexpr float kBounceLift = 2.0f;
constexpr uint8_t kFadeStep = 8;

// make_debris writes no state, so a new piece counts on state 0 being kSetUp.
enum DebrisState : uint8_t { kSetUp, kFlight, kRest, kDead };

// The probe body the pieces share; its position word names the piece being probed.
CollisionBody* g_probe = nullptr;
uint32_t g_probe_generation = 0;

// Fetches the body again when the console memory generation changes, since the kept pointer
// belongs to the earlier one. The result can be null, which flight checks.
CollisionBody* probe_body() {
  if (!g_probe || g_probe_generation != emu::console_static_generation()) {
    g_probe = emu::console_static<CollisionBody>(1);
    g_probe_generation = emu::console_static_generation();
  }
  return g_probe;
}

// out = in turned about Y (the area scripts' turn, written here as the effect layer is below
// them).
Vec4 turn_y(const Vec4& v, int32_t angle) {
  // With s = 1 and c = 0, (1, y, 0) becomes (0, y, -1); height and w are untouched.
  const float s = calc_sin(angle), c = calc_cos(angle);
  return Vec4{v.z * s + v.x * c, v.y, v.z * c - v.x * s, v.w};
}

void set_up(EffectInstance* e) {
  DebrisFields& f = fields<DebrisFields>(e);
  e->flags = kFlying;
  const uint32_t record = rand_r(e) & 15;
  effect_frame_list(e, 11 + (rand_r(e) & 1), record);
  e->colour = kPieceColour;
  e->blend = 1;
  e->palette = 2;
  e->draw_kind = 1;
  e->rotation = uint16_t(rand_r(e) & 4095);
  // Starting value for the lowest floor, and the floor flight falls back on when its probe finds
  // none.
  f.floor = g_AreaState.least_height;
  f.grace = kGrace;
  // Gives a spin of -31 to 32 per update.
  f.spin = int8_t(32 - int32_t(rand_r(e) & 63));
  if (f.trail) {
    const uint8_t kind = kind_of(e) >= kSecondWord ? 6 : 2;
    if (EffectInstance* t = effect_create(uint32_t(kind) << 24 | 0x0F0002, e->category))
      fields<TrailFields>(t).piece = e;
  }
  const uint32_t bits = rand_r(e);
  // Two separate bits are added, so 4 bounces come up about twice as often as 3 or 5.
  sub_state(e) = uint8_t(3 + (bits & 1) + ((bits >> 1) & 1));
  e->state[0] = kFlight;
}

void flight(EffectInstance* e) {
  DebrisFields& f = fields<DebrisFields>(e);
  const float y = e->position.y;
  float g = f.floor;
  if (CollisionBody* body = probe_body()) {
    // The probe reaches up over the last step's movement plus the lift, so a floor crossed in that
    // step is still found, and down to the lowest known floor. At y 10, previous y 13 and floor
    // -50 the reaches are 5 and -60.
    collision_probe_set_vertical(body, std::fabs(y - e->prev_position.y) + kBounceLift,
                                 -std::fabs(y - f.floor), &e->position);
    float found = 0;
    Vec4 plane;
    if (collision_probe_floor(body, collision_world(), &found, &plane) == 1) g = found;
  }
  if (g < f.floor) f.floor = g;
  e->rotation = uint16_t(e->rotation + f.spin);
  // Landing counts from 2 units above the floor, and the piece is put back at that height before
  // it bounces or rests.
  if (g + kBounceLift >= e->position.y) {
    uint8_t& bounces = sub_state(e);
    --bounces;
    e->position.y = g + kBounceLift;
    if (bounces == 0) {
      e->flags &= uint16_t(~kMoving);
      e->state[0] = kRest;
      f.rest_counter = uint16_t(16 + (rand_r(e) & 7));
    } else {
      // From two bounces left the trail lets go of the piece.
      if (bounces <= 2) e->flags |= kEffectFamilyMark;
      // A draw of 0.5 keeps half of the velocity.
      const float slow = 0.4f + 0.2f * rand_f(e);
      Vec4 v{e->velocity.x * slow, e->velocity.y * slow, e->velocity.z * slow, e->velocity.w};
      // Turns the rebound by -511 to 512 angle units, so the piece does not keep a straight
      // course.
      v = turn_y(v, 512 - int32_t(rand_r(e) & 1023));
      // The piece was falling, so its vertical speed is made positive to send it up again.
      v.y = std::fabs(v.y);
      e->velocity = v;
    }
  }
  if (f.floor >= e->position.y) f.grace = 0;
}

// Waits out the counter, then takes 8 from the alpha each update. From 127 it reaches 7 after 15
// steps; the 16th hides the piece and sets kDead, and the update after that kills it.
void rest(EffectInstance* e) {
  DebrisFields& f = fields<DebrisFields>(e);
  if (f.rest_counter) {
    --f.rest_counter;
    return;
  }
  const uint8_t a = alpha(e);
  if (a <= kFadeStep) {
    e->flags &= uint16_t(~kEffectVisible);
    set_alpha(e, 0);
    e->state[0] = kDead;
  } else {
    set_alpha(e, a - kFadeStep);
  }
}

// Runs after both flight and rest, but does nothing until the grace count is used up. The mark
// tells the trail to let go; the kill itself comes an update later through kDead, so the marked
// piece exists a little longer.
void off_screen_test(EffectInstance* e) {
  DebrisFields& f = fields<DebrisFields>(e);
  if (f.grace) {
    --f.grace;
    return;
  }
  IVec4 screen;
  if (calc_trans_pers_q(screen, e->position, nullptr) != 0) return;
  e->flags &= uint16_t(~kEffectVisible);
  e->flags |= kEffectFamilyMark;
  e->state[0] = kDead;
}

}  // namespace

void fx15_debris_step(EffectInstance* e) {
  switch (e->state[0]) {
    case kSetUp:
      set_up(e);
      [[fallthrough]];
    case kFlight:
      flight(e);
      break;
    case kRest:
      rest(e);
      break;
    default:
      kill(e);
      return;
  }
  off_screen_test(e);
}
