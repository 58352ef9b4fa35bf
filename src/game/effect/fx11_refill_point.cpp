// Refill points (kind 13): a glow on a stage object that hands family-6 pick-ups, type by type,
// to a player in its power state standing near it, then sets its area's flag and fades.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "class/c_pause.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_world.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/fx11_refill_points.h"
#include "game/effect/fx11_world.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace fx11 {

namespace {

// Alpha limits and steps: the glow rests at kTop, flickers by kFlicker down to kLow at the lowest,
// and fades by kFade.
constexpr uint32_t kFlagShow = 3199, kFlagDone = 3167;
constexpr uint8_t kTop = 112, kLow = 64, kFlicker = 4, kFade = 8;
constexpr float kReach = 300.0f;
constexpr uint8_t kGiveWait = 7;  // steps between gifts after the one that gives
enum PointState : uint8_t { kSetUp = 0, kWaiting = 1, kGiving = 2, kFading = 3 };

// Laid over the instance's parameter bytes: the spawn fills the value, counts and flag, and set_up
// picks the type.
struct PointFields {
  uint16_t value;
  uint8_t n[3];  // counts of types 0, 1, 2
  uint8_t type;  // the type being given
  uint8_t give_timer;
  uint8_t pad;
  uint32_t flag;
};
static_assert(sizeof(PointFields) == 12);

PointFields& point(EffectInstance* e) {
  return *std::launder(reinterpret_cast<PointFields*>(e->parameters));
}

// The next type in the order 2, 1, 0 that still has a count, from `from` down; -1 for none.
int32_t next_type(const PointFields& f, int32_t from) {
  for (int32_t t = from; t >= 0; --t)
    if (f.n[t]) return t;
  return -1;
}

// False makes the step kill the point: the owner gives no root matrix, or all three counts are
// zero.
bool set_up(EffectInstance* e) {
  PointFields& f = point(e);
  effect_frame_list(e, 5);
  e->colour = 0x5f3f7f;
  e->scale = 160;
  e->depth_bias = -20;
  if (e->owner) {
    FxObjectView v;
    const Mat4* root = fx_object(fx_object_at(e->owner.addr), &v) ? fx_object_root(v) : nullptr;
    // An owner without a model has no root joint to stand on.
    if (!root) return false;
    // The spawn left the offset from the owner in velocity. It becomes a world position once,
    // here, and later steps do not follow the owner.
    Vec4 at{e->velocity.x, e->velocity.y, e->velocity.z, 1.0f};
    Vu0ApplyMatrix(e->position, *root, at);
  }
  const int32_t t = next_type(f, 2);
  if (t < 0) return false;
  f.type = uint8_t(t);
  if ((state_word_a() & kRefillWait) && !game_flag_test(kFlagShow)) {
    e->flags &= uint16_t(~kEffectVisible);
    set_alpha(e, 0);
    e->state[0] = kWaiting;
  } else {
    e->flags |= kEffectVisible;
    set_alpha(e, kTop);
    e->state[0] = kGiving;
  }
  return true;
}

// Under kRefillWait distance does not matter. Otherwise x and z are tested separately, so the
// reach is a square: a player 300 off on both axes still takes, and height is ignored.
bool player_takes(const EffectInstance* e) {
  Fx11Player p;
  if (!fx11_player(&p) || !(p.sound_flags & 1)) return false;
  if (state_word_a() & kRefillWait) return true;
  return std::abs(p.position.x - e->position.x) <= kReach &&
         std::abs(p.position.z - e->position.z) <= kReach;
}

void give(EffectInstance* e) {
  PointFields& f = point(e);
  if (!player_takes(e)) return;
  // Set as soon as the player takes, before the counts run out, so a later spawn in this area
  // finds the point used even if gifts were left.
  if (f.flag) game_flag_set(f.flag);
  // The timer runs only while the player takes. A gift sets it to 7, seven steps count it down and
  // the next one gives, so gifts come every 8 steps.
  if (f.give_timer) {
    --f.give_timer;
    return;
  }
  fx06_spawn(e->position, f.type, f.value);
  f.give_timer = kGiveWait;
  // The current type always has a count above zero here, so the decrement cannot wrap.
  if (--f.n[f.type]) return;
  const int32_t t = next_type(f, int32_t(f.type) - 1);
  if (t >= 0) {
    f.type = uint8_t(t);
    return;
  }
  game_flag_set(kFlagDone);
  e->state[0] = kFading;
}

}  // namespace

void refill_point_step(EffectInstance* e) {
  switch (e->state[0]) {
    case kSetUp:
      if (!set_up(e)) kill(e);
      break;
    case kWaiting:
      if (!game_flag_test(kFlagShow)) break;
      e->flags |= kEffectVisible;
      // From alpha 0, thirteen steps reach 104; the fourteenth would not stay below 112, so it
      // sets kTop and starts the giving.
      if (alpha(e) + kFade < kTop) {
        set_alpha(e, alpha(e) + kFade);
      } else {
        set_alpha(e, kTop);
        e->state[0] = kGiving;
      }
      break;
    case kGiving: {
      const int32_t a = alpha(e) + (placed_rand().r(1) ? kFlicker : -kFlicker);
      set_alpha(e, uint32_t(std::clamp<int32_t>(a, kLow, kTop)));
      give(e);
      break;
    }
    default:
      // From 112 the alpha falls by 8 to 16 in twelve steps, and the next step kills the point.
      if (alpha(e) <= 2 * kFade) {
        kill(e);
        return;
      }
      set_alpha(e, uint32_t(alpha(e) - kFade));
      break;
  }
}

}  // namespace fx11

int32_t fx11_spawn_object_flag(GameObject* object, const Vec4* offset) {
  using namespace fx11;
  const RefillPoint* row = refill_point_row(area_current_code());
  if (!row) return 0;
  // A used point makes no effect but still raises kFlagDone, as a finished one does.
  if (row->flag && game_flag_test(row->flag)) {
    game_flag_set(kFlagDone);
    return 0;
  }
  EffectInstance* e = create(kRefillPoint, 2, kPlacedCategory);
  // The row's flag is returned even when no instance could be made.
  if (!e) return int32_t(row->flag);
  e->owner = object;
  if (object)
    e->velocity = *offset;
  else
    e->position = *offset;
  PointFields& f = point(e);
  f.value = uint16_t(row->value);
  f.n[0] = row->n0;
  f.n[1] = row->n1;
  f.n[2] = row->n2;
  f.flag = row->flag;
  return int32_t(row->flag);
}
