// The summoner's ground wave (part kind 0x9b) with its tiles and sparks, and the one-frame volume
// kind 0x9c.
#include <algorithm>
#include <cstdlib>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/em1d_parts.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp9b_floor.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Drives a wave that hugs the arena floor and homes on the player, then dashes straight, leaving
// glowing tiles that throw sparks. wp9b_create_for records the thrower, wave_init places the wave
// on the floor and starts its volume and sound, and wave_main moves it until its time runs out or
// it leaves the arena. steer runs only in state 0; the lock test ends it for good. Tiles copy what
// they need from the wave and so live on without it. Kind 0x9c builds its volume switched off and
// ends on its first main step.
constexpr uint8_t kNoAsset = 0xff;
constexpr uint8_t kHitKind = 2;
constexpr uint32_t kNone = 0xffffffff;
constexpr AttackRecord kWaveTable[] = {{0, 5, 480, 12, 8, 1, 1, 4, 2, kNone, 0x601, 0x10},
                                       kAttackEnd};
constexpr AttackRecord kStillTable[] = {{0, 5, 300, 10, 8, 1, 1, 4, 2, kNone, 0, 0}, kAttackEnd};
constexpr uint32_t kWaveSound = 0x48001d02;
constexpr uint32_t kSoundFollows = 4;
constexpr float kFloorLift = 5.0f;
constexpr float kVolumeRadius = 50.0f;
// wave_main counts down before it moves, so the wave moves on at most 89 steps and ends on the
// 90th.
constexpr uint16_t kLife = 90;

// The wave's numbers by the difficulty byte.
struct WaveLevel {
  float volume_top;  // the volume's end height + 50
  float start_speed, dash_speed;
  int16_t first_turn, start_turn, turn_growth, turn_ceiling;
  int16_t lock_total, lock_frame_turn;
  float lock_distance;
};
// From level to level the turning limits grow and the lock distance shrinks, so harder waves
// follow the player longer before they dash. Turns count 4096 to a full circle: a lock_total of
// 2048 is half a turn.
constexpr WaveLevel kLevels[4] = {
    {200, 25, 30, 0, 16, 8, 80, 2048, 64, 600},
    {235, 30, 36, 128, 24, 16, 96, 2560, 32, 500},
    {245, 30, 37, 512, 32, 24, 128, 3072, 32, 380},
    {255, 30, 37, 768, 48, 32, 160, 3840, 24, 360},
};

// Held to 3, the last row of kLevels. Without a difficulty callback the level is 1.
uint8_t difficulty() {
  const PartWorld& w = part_world();
  return std::min<uint8_t>(w.difficulty ? w.difficulty() : 1, 3);
}
const WaveLevel& level() { return kLevels[difficulty()]; }

// Null if the part has no extra block or its kind's descriptor promises less than an Em1dWaveWork,
// so callers have to test the result.
Em1dWaveWork* work(PartObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(Em1dWaveWork)) return nullptr;
  return reinterpret_cast<Em1dWaveWork*>(p->extra_work.get());
}
Vec4& velocity(PartObject* p) { return p->destination; }
int32_t sound_key(const PartObject* p) { return int32_t(emu::to_addr(p)); }

void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}
// The key must be the one the sound was requested with. The early exits of wave_init use plain
// end() because the sound has not started by then.
void end_with_sound(PartObject* p) {
  se_stop(kWaveSound, sound_key(p));
  end(p);
}

void set_velocity(PartObject* p, float speed) {
  velocity(p) = Vec4{speed * calc_sin(p->angles.y), 0.0f, speed * calc_cos(p->angles.y), 0.0f};
}

void tile_spawn(PartObject* p, const Em1dWaveWork* w);

// ---- The wave

void wave_init(PartObject* p) {
  Em1dWaveWork* w = work(p);
  GameObject* thrower = w != nullptr ? part_recorded_owner(p, w->thrower) : nullptr;
  if (thrower == nullptr) {
    end(p);
    return;
  }
  p->flags |= kObjCameraTest;
  p->fixed_direction = 1;
  Vu0IdentityMatrix(w->frame);
  // It starts under the weapon's blade, or under the thrower's own root without one.
  const PartObject* weapon = part_find(thrower, kEm1dWeaponKind, 0);
  const Vec4 start = part_joint0_point(weapon != nullptr ? weapon : thrower);
  p->position = start;
  // The floor height goes straight into the wave's y, and a start beyond the arena's rim ends the
  // wave at once.
  if (wp9b_floor_height(start, &w->floor_normal, &p->position.y) == 0) {
    end(p);
    return;
  }
  p->position.y += kFloorLift;
  p->position.w = 1.0f;
  w->frame.row[3] = p->position;
  p->prev_position = thrower->position;
  const WaveLevel& lv = level();
  // The upper end is volume_top less the radius, so at level 0 it sits at 150 and the volume
  // reaches 200 above the frame.
  part_volume_setup(p,
                    {0, 3, 5, Vec4{0, 0, 0, 1}, kVolumeRadius,
                     Vec4{0, lv.volume_top - kVolumeRadius, 0, 1}, kVolumeRadius, kHitKind, 0},
                    &w->frame);
  part_hit_window(p, 1, 1, part_table_copy(kWaveTable), 0);
  GameObject* player = obj_player();
  const Vec4 aim = player != nullptr ? player->position : p->position;
  // The wave sets out along the thrower's yaw, corrected towards the player by at most first_turn;
  // at level 0 that is 0, so it starts exactly where the thrower faces.
  p->angles.y = int16_t(thrower->angles.y +
                        calc_turn_toward_point(p->position, aim, thrower->angles.y, lv.first_turn));
  // Taken after the first correction, which therefore does not count against lock_total.
  w->start_yaw = w->prev_yaw = p->angles.y;
  w->turn_limit = lv.start_turn;
  w->speed = lv.start_speed;
  w->timer0 = kLife;
  set_velocity(p, w->speed);
  se_request(kWaveSound, sound_key(p), &p->position, 0, 0, 0, 0);
  part_go_routine(p, kRoutineMain);
}

// True once the wave has struck, turned its whole allowance, or has the player close in front
// while it hardly turns: from then on it dashes straight.
bool wp9b_lock_test(PartObject* p, const Em1dWaveWork* w, int32_t turn) {
  const WaveLevel& lv = level();
  if (p->hits_dealt != 0) return true;
  if (std::abs(int32_t(p->angles.y) - int32_t(w->start_yaw)) >= lv.lock_total) return true;
  const GameObject* player = obj_player();
  if (player == nullptr) return false;
  const Vec4 to{player->position.x - p->position.x, player->position.y - p->position.y,
                player->position.z - p->position.z, 0.0f};
  // steer sets the velocity after this test, so this is still the direction of the previous step.
  const Vec4& v = p->destination;
  const bool in_front = v.x * to.x + v.y * to.y + v.z * to.z > 0.0f;
  return in_front && calc_vec_length(to) < lv.lock_distance && std::abs(turn) < lv.lock_frame_turn;
}

void steer(PartObject* p, Em1dWaveWork* w) {
  const WaveLevel& lv = level();
  // The limit grows before it is used: at level 0 the first step allows 24, the next 32, and the
  // eighth reaches the ceiling of 80. From then on sub_state 1 skips the growth.
  if (p->sub_state == 0) {
    w->turn_limit = int16_t(w->turn_limit + lv.turn_growth);
    if (w->turn_limit >= lv.turn_ceiling) {
      w->turn_limit = lv.turn_ceiling;
      p->sub_state = 1;
    }
  }
  w->prev_yaw = p->angles.y;
  const GameObject* player = obj_player();
  const int32_t turn = player != nullptr ? calc_turn_toward_point(p->position, player->position,
                                                                  p->angles.y, w->turn_limit)
                                         : 0;
  // The yaw runs on as a 16-bit sum, never wrapped, so the lock sees the whole turn.
  p->angles.y = int16_t(p->angles.y + turn);
  // The lock comes before set_velocity, so the dash speed counts from this same step. In state 1
  // wave_main no longer calls steer, which leaves heading and speed fixed.
  if (wp9b_lock_test(p, w, turn)) {
    w->speed = lv.dash_speed;
    p->state = 1;
  }
  set_velocity(p, w->speed);
}

void wave_main(PartObject* p) {
  Em1dWaveWork* w = work(p);
  // timer0 is unsigned, so testing for 0 first keeps the decrement from wrapping to 65535.
  if (w == nullptr || w->timer0 == 0 || --w->timer0 == 0) {
    end_with_sound(p);
    return;
  }
  if (p->state == 0) steer(p, w);
  const Vec4& v = velocity(p);
  p->position.x += v.x;
  p->position.y += v.y;
  p->position.z += v.z;
  if (wp9b_floor_height(p->position, &w->floor_normal, &p->position.y) == 0) {
    end_with_sound(p);
    return;
  }
  p->position.y += kFloorLift;
  // The volume hangs on this frame, so the frame has to follow the new position before
  // hit_volume_update.
  w->frame.row[3] = p->position;
  hit_volume_activate_all(p);
  hit_volume_update(p);
  // One tile every second frame.
  if (p->step == 0) {
    tile_spawn(p, w);
    p->step = 1;
  } else {
    --p->step;
  }
  se_request(kWaveSound, sound_key(p), &p->position, kSoundFollows, 0, 0, 0);
}

// ---- 0x9c: a volume that never opens

void still_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  // The extra block is used as a bare matrix here, so this kind needs one large enough to hold it.
  auto* frame = reinterpret_cast<Mat4*>(p->extra_work.get());
  if (frame != nullptr) Vu0IdentityMatrix(*frame);
  const Vec4 origin{0, 0, 0, 1};
  part_volume_setup(p, {0, 1, 2, origin, 30, origin, 30, kHitKind, 0}, frame);
  part_hit_window(p, 1, 1, part_table_copy(kStillTable), 0);
  // Done last, so that the volume set up above stays off.
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineMain);
}
void still_main(PartObject* p) { part_go_routine(p, kRoutineEnd); }

// ---- The effects

using fx2::kill;
using fx2::Rand;

// Parameter bytes of the tiles and sparks.
enum : uint32_t {
  // The yaw takes 16 bits from byte 0 and the dash speed a float from byte 4, so the single-byte
  // fields begin at 8.
  kYaw = 0,
  kDash = 4,
  kFrame = 8,
  kHue = 9,
  kCountdown = 10,
  kEndList = 11,
  kFading = 12
};
constexpr uint32_t kTileHalfDiagonal = 175;
constexpr uint8_t kTileRise = 2, kTileHold = 8, kTileFade = 10;

float rnd() { return float(rand_real2()); }
uint32_t bits(uint32_t mask) { return rand_int32() & mask; }

EffectInstance* fx_new(uint32_t id, uint32_t category) {
  EffectInstance* e = effect_create(id, category);
  if (e != nullptr) e->update = effect_routine_id(wp9b_fx_update);
  return e;
}

void tile_spawn(PartObject* p, const Em1dWaveWork* w) {
  EffectInstance* e = fx_new(kWp9bTileId, p->hit_attr);
  if (e == nullptr) return;
  fx2::set_param_s16(e, kYaw, p->angles.y);
  fx2::set_param_float(e, kDash, level().dash_speed);
  e->position = p->position;
  // The tile does not move; its velocity carries the floor normal, which tile_first uses to lay
  // the quad on the slope.
  e->velocity = w->floor_normal;
}

// A spark of the tile; null when the pool is full.
EffectInstance* spark_new(EffectInstance* tile, const Vec4& at, const Vec4& v, const Vec4& a) {
  EffectInstance* s = fx_new(kWp9bSparkId, tile->category);
  if (s == nullptr) return nullptr;
  s->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
  s->position = at;
  s->velocity = v;
  s->acceleration = a;
  s->rotation = uint16_t(bits(1));
  return s;
}

void tile_first(EffectInstance* e) {
  if (!fx2::corner_buffer(e)) {
    kill(e);
    return;
  }
  e->flags = kEffectVisible | kEffectCornerQuad;
  effect_frame_list(e, 0);
  e->colour = 0;
  e->rotation = uint16_t(bits(kAngleMask));
  e->draw_kind = 2;
  e->parameters[kHue] = uint8_t(bits(31));
  // The sine and cosine of one random angle put the corners 175 from the centre, so tiles are
  // turned at random but keep their size.
  const int32_t a = int32_t(bits(kAngleMask));
  fx2::corner_square(e, kTileHalfDiagonal * calc_sin(a), kTileHalfDiagonal * calc_cos(a),
                     e->velocity);
  const int32_t yaw = fx2::param_s16(e, kYaw);
  const Vec4& n = e->velocity;
  const Vec4 at{e->position.x + n.x, e->position.y + n.y + 20.0f, e->position.z + n.z, 1.0f};
  // Four sparks fan out from a quarter turn on one side of the heading to an eighth on the other,
  // each shifted by up to 63 units.
  for (int32_t heading : {yaw - 1024, yaw - 512, yaw, yaw + 512}) {
    heading += int32_t(bits(63));
    const float h = 8.0f + 4.0f * rnd();
    const Vec4 v{h * calc_sin(heading), 8.0f + 4.0f * rnd(), h * calc_cos(heading), 0.0f};
    EffectInstance* s = spark_new(e, at, v, fx2::scaled(v, -0.002f));
    // With the pool full the remaining sparks would fail too, so the loop stops.
    if (s == nullptr) break;
    const uint8_t list = uint8_t(bits(3));
    effect_frame_list(s, list);
    s->parameters[kEndList] = list;
    s->scale = uint16_t(512 + bits(63));
    // A countdown of 0 sends these sparks into their fade on the first update.
    s->parameters[kCountdown] = 0;
    s->parameters[kHue] = uint8_t(bits(3));
  }
}

// 0 -> 63 -> 127, held, then down in tenths; false on the frame it ends.
bool tile_alpha(EffectInstance* e) {
  // Frames 0 and 1 give 0 and 63, frames 2 to 9 hold 127, and frame 10 begins the fade at 115.
  // Frame 18 still shows 13; at frame 19 the fade count is 10 and the tile ends.
  const int32_t f = e->parameters[kFrame];
  const int32_t fade = f - (kTileRise + kTileHold) + 1;  // the frame of the fade, from 1
  if (fade >= kTileFade) return false;
  int32_t a = 127;
  if (f < kTileRise)
    a = 63 * f;
  else if (fade > 0)
    a = 127 - int32_t(12.7f * float(fade));
  fx2::set_alpha(e, a);
  return true;
}

void tile_update(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    tile_first(e);
    if (e->flags & kEffectKillAfter) return;
  } else {
    // Not advanced on the first update, so the tile begins at frame 0 with alpha 0.
    ++e->parameters[kFrame];
  }
  if (!tile_alpha(e)) {
    kill(e);
    return;
  }
  const int32_t yaw = fx2::param_s16(e, kYaw);
  const Vec4 at{e->position.x + (rnd() - 0.5f) * 4.0f, e->position.y + 20.0f + 3.0f * rnd(),
                e->position.z + (rnd() - 0.5f) * 4.0f, 1.0f};
  // The spark rises at 10.8 to 15.3 and drifts along the wave's heading at an eighth of the dash
  // speed, 3.75 for a dash of 30. The pull of 3 percent of the rise per step uses up the climb in
  // about 33 steps.
  const float up = (12.0f + 5.0f * rnd()) * 0.9f;
  const Vec4 v = fx2::turn_y(Vec4{0, up, fx2::param_float(e, kDash) * 0.125f, 0}, yaw);
  if (EffectInstance* s = spark_new(e, at, v, Vec4{0, v.y * -0.03f, 0, 0})) {
    effect_frame_list(s, bits(7));
    s->scale = uint16_t(768 + bits(127));
    s->parameters[kCountdown] = uint8_t(3 + bits(1));
    s->parameters[kEndList] = uint8_t(4 + bits(3));
    s->parameters[kHue] = uint8_t(bits(31));
  }
  uint8_t& hue = e->parameters[kHue];
  fx2::set_rgb(e, kWp9bColourCycle[hue & 31]);
  hue = uint8_t((hue + 1) & 31);
}

void spark_update(EffectInstance* e) {
  uint8_t& hue = e->parameters[kHue];
  // A spark first runs through the colour cycle until its countdown is spent, then changes once to
  // its end list and darkens. The hue byte serves both stages: a place in the 32-entry cycle, then
  // one in the 16-entry fade, restarted at 0 to 3. After the last entry the colour stays.
  if (e->parameters[kFading] == 0) {
    if (e->parameters[kCountdown] > 0) {
      --e->parameters[kCountdown];
      fx2::set_rgb(e, kWp9bColourCycle[hue & 31]);
      hue = uint8_t((hue + 1) & 31);
      return;
    }
    effect_frame_list(e, e->parameters[kEndList]);
    e->parameters[kFading] = 1;
    hue = uint8_t(bits(3));
  }
  if (hue < 16) fx2::set_rgb(e, kWp9bColourFade[hue++]);
}

}  // namespace

// Darkens to entry 16 and climbs back, so the step from entry 31 to entry 0 shows no jump.
const uint32_t kWp9bColourCycle[32] = {
    0x241840, 0x22173f, 0x21163e, 0x20153d, 0x1f153d, 0x1d143c, 0x1c133b, 0x1b123b,
    0x1a123a, 0x181139, 0x171039, 0x160f38, 0x150f37, 0x130e37, 0x120d36, 0x110c35,
    0x100c35, 0x110c35, 0x120d36, 0x130e37, 0x150f37, 0x160f38, 0x171039, 0x181139,
    0x1a123a, 0x1b123b, 0x1c133b, 0x1d143c, 0x1f153d, 0x20153d, 0x21163e, 0x22173f,
};
const uint32_t kWp9bColourFade[16] = {
    0x241840, 0x21153d, 0x1f133a, 0x1d1138, 0x1b0e35, 0x190c33, 0x170a30, 0x15082d,
    0x14072a, 0x140627, 0x130524, 0x120421, 0x11031d, 0x11021a, 0x100117, 0x0f0014,
};

void wp9b_fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (fx2::kind_of(e)) {
    case 0:
      tile_update(e);
      break;
    case 1:
      spark_update(e);
      break;
    default:
      kill(e);
      break;
  }
}

void wp9b_create_for(GameObject* thrower) {
  PartObject* p = part_spawn(thrower, kEm1dWaveKind, 0, kNoAsset, 0, 0);
  if (p == nullptr) return;
  // Stored only after part_spawn returns; wave_init ends a wave for which it finds no thrower.
  if (Em1dWaveWork* w = work(p)) w->thrower = emu::to_addr(thrower);
}

void wp9b_run(GameObject* part) { part_kind_step(part, wave_init, wave_main); }
void wp9c_run(GameObject* part) { part_kind_step(part, still_init, still_main); }
