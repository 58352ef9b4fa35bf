// The orb itself (kinds 0 and 8): set-up, wandering, the flights to the player and to the
// absorber, being taken, and the fade when its life or the orbs end.
#include <cmath>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_tables.h"
#include "game/effect/fx06_world.h"
#include "game/sound/sound_services.h"

namespace fx06 {
namespace {

constexpr uint32_t kTakenSound = 0x100050f;
constexpr uint8_t kAlphaStart = 127;
constexpr float kTargetHeight = 140.0f, kWanderSpread = 400.0f, kHeightSpread = 200.0f;
constexpr float kShyRange = 80.0f, kNear = 10.0f;
constexpr int32_t kTurn = 48, kPitchStep = 16, kLevelPitch = 256, kTopPitch = 512;
constexpr float kBlendStep = 0.02f;
constexpr uint8_t kHpKind = 27, kTakesNothing = 29, kFlashingKind = 14;

// What every orb of the frame looks at.
struct View {
  bool has_player = false;
  Fx06Player player;
  Vec4 draw_point{0, 0, 0, 1};
  bool drawing = false;
  GameObject* absorber = nullptr;
  Fx06Object absorber_view;
  uint8_t pull = 0, need = 0;
};

View view() {
  View v;
  v.has_player = fx06_player(&v.player);
  if (v.has_player) {
    v.draw_point = fx06_draw_point(v.player);
    v.drawing = v.player.drawing;
  }
  GameObject* a = fx06_absorber();
  if (fx06_object(a, &v.absorber_view)) v.absorber = a;
  v.pull = g_EffectManager.work.level;
  v.need = g_EffectManager.work.level_limit;
  return v;
}

// A tie goes to the absorber, since the pull must be greater than the need.
bool player_wins(const View& v) { return v.pull > v.need; }

// Tallies the orb for this frame: types 0 to 2 use slots 0 to 5 by size, type 4 uses slot 6 and
// type 5 slot 7. Type 3 raises only the total. Fading orbs do not come through here, so they drop
// out of the tally.
void count(EffectInstance* e) {
  EffectFamilyWork& w = g_EffectManager.work;
  const OrbParams& o = orb(e);
  ++w.counter;
  if (o.type <= 2)
    ++w.ground[o.type * 2 + (o.size ? 1 : 0)];
  else if (o.type == 4)
    ++w.ground[6];
  else if (o.type == 5)
    ++w.ground[7];
}

float ground_or(const Vec4& p, float fallback) {
  float h = 0;
  const Fx06World& w = fx06_world();
  return (w.ground && w.ground(p, &h)) ? h : fallback;
}

// The target is spread around the orb's own position, shifted by minus dx and dz. Passing the
// offset to the player therefore moves it to the far side: a player 30 ahead in x shifts the
// centre 30 back. The height h serves only when no ground is found.
void new_target(EffectInstance* e, float h, float dx, float dz) {
  OrbParams& o = orb(e);
  const uint32_t d = draw();
  o.target[0] = e->position.x + (r(d, 11) - 0.5f) * kWanderSpread - dx;
  o.target[2] = e->position.z + (r(d, 14) - 0.5f) * kWanderSpread - dz;
  o.target[1] = ground_or(e->position, h) + kTargetHeight + (r(d, 17) - 0.5f) * kHeightSpread;
}

// Returns an orb to wandering after a flight or a taking is broken off. The remaining life is
// kept, the timer restarts at 64 to 127 frames, and without a point to face the heading is random.
void release(EffectInstance* e, const Vec4* toward, float h) {
  OrbParams& o = orb(e);
  set_state(e, kWander);
  o.climb = 0;
  o.wander_timer = uint8_t(64 + ((draw() >> 8) & 63));
  e->angle_x = 0;
  e->angle_y = toward ? calc_turn_toward_point(e->position, *toward, 0, 2048)
                      : int16_t((draw() >> 11) & 0xfff);
  o.flags &= uint8_t(~kHoming);
  o.move = 1;
  o.speed = r(draw(), 14) * 0.2f + 1.5f;
  o.blend = 1.0f;
  new_target(e, h, 0, 0);
}

// Reads type and size and leaves life alone, so the maker of the orb must have filled all three
// before the first update. The orb starts pitched fully upward with climb 1, and its first target
// lies straight above or below it.
void setup(EffectInstance* e) {
  OrbParams& o = orb(e);
  count(e);
  const uint32_t d = draw();
  if (o.size == 0) {
    e->flags = kEffectVisible;
    effect_frame_list(e, 1, 0);
    e->draw_kind = 1;
    e->rotation = uint16_t((d >> 8) & 0xfff);
  } else {
    e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    effect_frame_list(e, 0, (d >> 8) & 7);
    e->rotation = uint16_t((d >> 11) & 1);
  }
  set_alpha(e, kAlphaStart);
  e->scale = orb_scale(o.size, frame_bits() & kScoreMode).orb;
  set_state(e, kWander);
  o.climb = 1;
  o.wander_timer = uint8_t(64 + ((draw() >> 8) & 63));
  e->depth_bias = -4;
  e->angle_x = -512;
  const uint32_t heading = draw();
  e->angle_y = int16_t((heading >> 11) & 0xfff);
  e->owner = nullptr;
  o.phase = 0;
  o.move = 1;
  o.flags = kLive;
  o.colour_index = uint8_t((heading >> 14) & 63);
  o.speed = 2.0f;
  o.target[0] = e->position.x;
  o.target[1] = ground_or(e->position, e->position.y) + kTargetHeight;
  o.target[2] = e->position.z;
  o.blend = 1.0f;
  e->prev_position = e->position;
  make_companions(e);
}

// False when the orb timed out this frame.
bool pulse_and_life(EffectInstance* e) {
  OrbParams& o = orb(e);
  // The cosine plus one runs from 0 to 2, so alpha swings between 7 and 127 in the last 128 frames
  // of life, from 15 below 256 and from 31 before that. The phase step doubles at each threshold,
  // which quickens the pulse as the end nears.
  const float c = calc_cos(o.phase) + 1.0f;
  if (o.life < 128) {
    set_alpha(e, 7 + int32_t(c * 60));
    o.phase = uint16_t(o.phase + 256);
  } else if (o.life < 256) {
    set_alpha(e, 15 + int32_t(c * 56));
    o.phase = uint16_t(o.phase + 128);
  } else {
    set_alpha(e, 31 + int32_t(c * 48));
    o.phase = uint16_t(o.phase + 64);
  }
  if (o.life == 0 || (frame_bits() & kOrbsOff)) {
    // Drops kLive and kHoming but keeps the companion bits, which fade_out waits on before it ends
    // the instance.
    o.flags &= 0x3f;
    o.life = 0;
    set_state(e, kTimedOut);
    return false;
  }
  // Flight does not use up life. An orb that launches on the frame its life falls from 1 to 0
  // still times out on the next one, because the test above runs in flight too.
  if (e->state[0] == kWander) --o.life;
  return true;
}

void start_flight(EffectInstance* e, uint8_t state) {
  OrbParams& o = orb(e);
  set_state(e, state);
  e->velocity = rotate(e, o.speed);
  // The acceleration slot holds the launch velocity here; fly blends from it towards the target
  // and does not integrate it.
  e->acceleration = e->velocity;
  o.flags |= kHoming;
  o.move = 2;
  o.blend = r(draw(), 8) * 0.2f + 0.8f;
}

// A negative angle_x raises the orb. The thresholds overlap to stop it flickering between modes:
// with a target height of 140, climbing starts below 120 and lasts until the orb is above 150.
// Between climbs the pitch is eased back within 256 either way and then drifts by 8 a frame.
void pitch(EffectInstance* e) {
  OrbParams& o = orb(e);
  const float y = e->position.y, ty = o.target[1];
  int32_t x = e->angle_x;
  if (o.climb == 1) {
    x = std::max(x - kPitchStep, -kTopPitch);
    if (y > ty + 10) o.climb = 0;
  } else if (o.climb == 2) {
    x = std::min(x + kPitchStep, kTopPitch);
    if (y < ty - 10) o.climb = 0;
  } else {
    if (x > kLevelPitch)
      x -= kPitchStep;
    else if (x < -kLevelPitch)
      x += kPitchStep;
    else if (draw() & 0x100)
      x = std::min(x + 8, kLevelPitch);
    else
      x = std::max(x - 8, -kLevelPitch);
    if (y < ty - 20)
      o.climb = 1;
    else if (y > ty + 20)
      o.climb = 2;
  }
  e->angle_x = int16_t(x);
}

void wander(EffectInstance* e, const View& v) {
  OrbParams& o = orb(e);
  count(e);
  if (!pulse_and_life(e)) return;
  if (v.drawing || v.absorber) {
    // Kind 8 follows the player whenever the player draws. Other kinds also need the pull to win,
    // unless there is no absorber; in this branch a missing absorber means the player is drawing.
    const bool to_player =
        kind_of(e) == kAttractingOrb ? v.drawing : (v.drawing && player_wins(v)) || !v.absorber;
    start_flight(e, to_player ? kToPlayer : kToAbsorber);
    return;
  }
  const float h = v.player.position.y;
  const float dx = v.draw_point.x - e->position.x, dz = v.draw_point.z - e->position.z;
  // While the player is this close on both axes a new target is chosen every frame and the wander
  // timer stands still.
  if (v.has_player && std::fabs(dx) < kShyRange && std::fabs(dz) < kShyRange) {
    new_target(e, h, dx, dz);
    o.speed = r(draw(), 11) * 0.4f + 1.8f;
  } else {
    if (o.wander_timer) --o.wander_timer;
    const bool near = std::fabs(e->position.x - o.target[0]) < kNear &&
                      std::fabs(e->position.y - o.target[1]) < kNear &&
                      std::fabs(e->position.z - o.target[2]) < kNear;
    if (o.wander_timer == 0 || near) {
      o.wander_timer = uint8_t(64 + ((draw() >> 14) & 63));
      new_target(e, h, 0, 0);
      o.speed = r(draw(), 17) * 0.2f + 1.5f;
    }
  }
  e->angle_y = int16_t(e->angle_y + calc_turn_toward_xz(e->angle_y, kTurn, e->position.x,
                                                        e->position.z, o.target[0], o.target[2]));
  // Keeps the heading within 0 to 4095, one full turn, however many turns are added.
  e->angle_y = int16_t(e->angle_y & 0xfff);
  pitch(e);
}

// True when it arrived.
bool fly(EffectInstance* e, const Vec4& target, const OrbSpeed& table) {
  OrbParams& o = orb(e);
  const Vec4 d{target.x - e->position.x, target.y - e->position.y, target.z - e->position.z, 0};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const float speed = orb_speed_at(table, dist);
  // Arrival is tested before the division, so a distance of 0 does not reach it unless the speed
  // is negative. It also stops the orb from overshooting, and clearing move keeps orb_update from
  // adding another step.
  if (speed >= dist) {
    o.move = 0;
    e->position = Vec4{target.x, target.y, target.z, 1.0f};
    return true;
  }
  const float k = speed / dist;
  const Vec4 u{d.x * k, d.y * k, d.z * k, 0};
  const float f = o.blend;
  // At a blend of 0.8 the velocity is 0.8 of the launch velocity and 0.2 of the homing one. The
  // share falls by 0.02 a frame, so after about 40 frames the orb heads straight for the target.
  if (f > 0) {
    e->velocity = Vec4{e->acceleration.x * f + u.x * (1 - f), e->acceleration.y * f + u.y * (1 - f),
                       e->acceleration.z * f + u.z * (1 - f), 0};
    o.blend = f - kBlendStep;
  } else {
    e->velocity = u;
  }
  return false;
}

void to_player(EffectInstance* e, const View& v) {
  OrbParams& o = orb(e);
  count(e);
  if (!pulse_and_life(e)) return;
  const bool kind0 = kind_of(e) != kAttractingOrb;
  // The launch conditions are checked again each frame, so a flight ends as soon as the player
  // stops drawing or the absorber gains the upper hand. The released orb may set off for the
  // absorber on its next update.
  if (!v.drawing || (kind0 && v.absorber && !player_wins(v))) {
    release(e, &v.player.position, v.player.position.y);
    return;
  }
  const OrbSpeed s = orb_speed_to_player(kind_of(e), o.type, o.size, v.pull, v.player.flags & 0x80,
                                         v.absorber != nullptr);
  if (fly(e, v.draw_point, s)) set_state(e, kTakenPlayer);
}

bool gone(const Fx06Object& o) { return o.flags & kFx06ObjectGoing; }

void to_absorber(EffectInstance* e, const View& v) {
  OrbParams& o = orb(e);
  count(e);
  if (!pulse_and_life(e)) return;
  const bool kind8 = kind_of(e) == kAttractingOrb;
  // Mirrors the test in to_player, so an orb does not bounce between the two flights while
  // conditions hold still.
  if (!v.absorber || gone(v.absorber_view) || (!kind8 && v.drawing && player_wins(v)) ||
      (kind8 && v.drawing)) {
    release(e, &v.player.position, v.player.position.y);
    return;
  }
  const OrbSpeed s = orb_speed_to_absorber(kind_of(e), o.size);
  if (fly(e, fx06_absorb_point(v.absorber_view), s)) {
    set_state(e, kTakenAbsorber);
    // Recorded on arrival because taken_by_absorber looks the owner up again on each later frame.
    e->owner = v.absorber;
  }
}

// Fade by `step` a frame, then (in wait_state) wait for the companions to let go.
void fade_out(EffectInstance* e, uint8_t step, uint8_t wait_state) {
  if (e->state[1] == wait_state) {
    // The flags reach 0 only once the companion bits are cleared too. Companions hold the orb's
    // address, so the instance has to outlast them.
    if (orb(e).flags == 0) e->flags |= kEffectKillAfter;
    return;
  }
  // Testing before subtracting avoids a wrap: alpha 5 less 8 would be stored as 253.
  if (alpha(e) <= step) {
    e->flags &= uint16_t(~kEffectVisible);
    set_alpha(e, 0);
    e->state[1] = wait_state;
  } else {
    set_alpha(e, alpha(e) - step);
  }
}

// The orb rides on the draw point until it has faded. Sub-step 0 runs once to hand out the reward,
// 1 fades and 2 waits for the companions; if drawing has stopped by sub-step 0, the orb is
// released unrewarded.
void taken_by_player(EffectInstance* e, const View& v) {
  OrbParams& o = orb(e);
  if (v.has_player) {
    e->prev_position = e->position;
    e->position = v.draw_point;
  }
  if (e->state[1] != 0) {
    fade_out(e, 8, 2);
    return;
  }
  count(e);
  if (!v.drawing) {
    release(e, &v.player.position, v.player.position.y);
    return;
  }
  o.flags &= 0x3f;
  // Set before the health check, so an orb reaching a player with negative hp still fades out,
  // without sound or reward.
  e->state[1] = 1;
  if (v.player.hp < 0) return;
  const Fx06World& w = fx06_world();
  se_request(kTakenSound, int32_t(emu::to_addr(e)), &e->position, 0, 0, 0, 0);
  // In score mode a type 2 orb gives 20 or 10 points in place of the pickup, while the challenge
  // mark below comes in addition to it.
  if ((frame_bits() & kScoreMode) && o.type == 2) {
    if (w.mode_score_add) w.mode_score_add(o.size ? 20 : 10);
  } else {
    if ((frame_bits() & kChallengeMode) && o.type == 2 && w.challenge_mark_add)
      w.challenge_mark_add();
    if (w.pickup) w.pickup(o.type, o.size);
  }
  if (w.player_took) w.player_took();
  make_flash(e);
}

// Credits the absorber. Kind 27 turns orbs into health; the other accepted kinds bank them in the
// slot for type and size, so a large type 2 raises slot 5. The type limit of 3 keeps the index
// within the eight slots, and a full slot stays at 255 instead of wrapping to 0.
void receive(EffectInstance* e, GameObject* owner, const Fx06Object& a) {
  const OrbParams& o = orb(e);
  const Fx06World& w = fx06_world();
  if (a.cls == kFx06EnemyClass) {
    if (a.kind == kHpKind) {
      const int32_t hp = o.type <= 1 ? 100 : o.type == 2 ? 25 : 200;
      if (w.enemy_add_hp) w.enemy_add_hp(owner, hp);
    } else if (a.kind != kTakesNothing && o.type <= 3 && a.orbs) {
      uint8_t& n = a.orbs[o.type * 2 + (o.size ? 1 : 0)];
      if (n < 255) ++n;
    }
    if (a.kind == kFlashingKind) make_flash(e);
  } else if (a.cls == kFx06StageClass && o.type <= 3 && a.orbs) {
    uint8_t& n = a.orbs[o.type * 2 + (o.size ? 1 : 0)];
    if (n < 255) ++n;
  }
}

void taken_by_absorber(EffectInstance* e) {
  OrbParams& o = orb(e);
  GameObject* owner =
      e->owner.addr ? reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner.addr)) : nullptr;
  Fx06Object a;
  // The owner may have gone since the last frame. Before the reward the orb is then released;
  // during the fade it simply finishes where it is.
  if (owner && (!fx06_object(owner, &a) || gone(a))) {
    owner = nullptr;
    e->owner = nullptr;
  }
  if (owner) {
    e->prev_position = e->position;
    e->position = fx06_absorb_point(a);
  }
  if (e->state[1] != 0) {
    fade_out(e, 8, 2);
    return;
  }
  count(e);
  if (!owner) {
    release(e, nullptr, e->position.y);
    return;
  }
  o.flags &= 0x3f;
  e->state[1] = 1;
  se_request(kTakenSound, int32_t(emu::to_addr(e)), &e->position, 0, 0, 0, 0);
  receive(e, owner, a);
}

// Sub-step 0 is already the fade here, hence the wait state of 1. From alpha 127 it takes 32 calls
// to become invisible.
void timed_out(EffectInstance* e) { fade_out(e, 4, 1); }

}  // namespace

// Runs the state's handler first and then the shared spark, colour and movement. A state change
// therefore takes effect on this frame's movement, and an orb taken this frame, with kLive
// cleared, makes no more sparks.
void orb_update(EffectInstance* e) {
  const View v = view();
  switch (e->state[0]) {
    case kSetup:
      setup(e);
      break;
    case kWander:
      wander(e, v);
      break;
    case kToPlayer:
      to_player(e, v);
      break;
    case kToAbsorber:
      to_absorber(e, v);
      break;
    case kTakenPlayer:
      taken_by_player(e, v);
      break;
    case kTakenAbsorber:
      taken_by_absorber(e);
      break;
    case kTimedOut:
      timed_out(e);
      break;
    default:
      break;
  }
  OrbParams& o = orb(e);
  if (o.size != 0 && (o.flags & kLive)) make_spark(e);
  // Replaces the colour but keeps the alpha byte the handler has just set.
  e->colour = (e->colour & 0xff000000u) | (orb_colours(o.type)[o.colour_index & 63] & 0xffffff);
  o.colour_index = uint8_t((o.colour_index + 1) & 63);
  // Mode 1 moves along the current angles, mode 2 by the velocity from fly, and 0 leaves the
  // position to the handler. Timing out does not change the mode, so an orb goes on drifting while
  // it fades.
  if (o.move == 1) {
    e->prev_position = e->position;
    const Vec4 step = rotate(e, o.speed);
    e->position.x += step.x;
    e->position.y += step.y;
    e->position.z += step.z;
  } else if (o.move == 2) {
    e->prev_position = e->position;
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
  }
}

}  // namespace fx06
