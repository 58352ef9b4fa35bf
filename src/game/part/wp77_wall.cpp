// The advancing wall of area 0x715 (part kind 0x77): harmless until its game flag is set, then it
// rolls along +z with a wide hit volume, rumbles the pad, drags a dust effect with it and kills
// the player outright once the player falls more than 500 units behind.
#include "class/c_pad.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp73_wp75.h"
#include "game/part/wp_trap_util.h"
#include "game/part/wp_traps.h"
#include "sdk/vu0_math.h"

using namespace wptrap;

namespace {

constexpr AttackRecord kWallRow[] = {{0, 5, 10000, 10, 30, 1, 4, 5, 2, 0xffffffff, 0x600, 0x12},
                                     kAttackEnd};
constexpr uint32_t kStartFlag = 3072;
constexpr uint32_t kSoundRoll = 0x1306080f;
constexpr uint32_t kNoSideBit = 0x200;
constexpr float kSpeed = 9.0f;
constexpr int32_t kUnusedSpeed = 9;
constexpr float kCatchDistance = 500.0f;
constexpr int kPort = 0;

// A row's strength swings between base and base + amplitude, here 200 to 250. A row with 0 frames
// closes the table and sends rumble_step back to row 0.
struct RumbleRow {
  uint8_t amplitude, base;
  uint16_t phase_step;
  int32_t frames;
};
constexpr RumbleRow kRumble[] = {{50, 200, 5, 1000}, {50, 200, 5, 1000}, {0, 0, 0, 0}};

WallWork* wall(PartObject* p) { return reinterpret_cast<WallWork*>(p->extra_work.get()); }

void rumble_step(WallWork* w) {
  const RumbleRow* row = &kRumble[w->rumble_row];
  // A row changes only just after a half turn, where the sine is near zero, so the strength
  // doesn't jump. At 5 per frame a half turn takes about 410 frames, so from a zero start the
  // first change waits until 1229 frames are counted, not 1001.
  if (w->rumble_count > row->frames && (w->rumble_angle & 0x7ff) < row->phase_step) {
    w->rumble_count = 0;
    w->rumble_frames = 0;
    w->rumble_row = kRumble[w->rumble_row + 1].frames == 0 ? 0 : uint8_t(w->rumble_row + 1);
    row = &kRumble[w->rumble_row];
  }
  ++w->rumble_count;
  ++w->rumble_frames;
  w->rumble_angle = (w->rumble_angle + row->phase_step) & 0xfff;
  float s = calc_sin(w->rumble_angle) * float(row->amplitude);
  // Folding the sine gives two swells per turn.
  if (s < 0.0f) s = -s;
  int32_t strength = row->base + int32_t(s);
  if (strength > 255) strength = 255;
  if ((w->rumble_count & 3) == 0) pad_vibrate_ramp(kPort, strength, strength, 6);
  pad_vibrate(kPort, 2);
}

// ---- The dust: an emitter that rides with the wall and the particles of five dust types.

struct DustType {
  uint8_t bank;
  uint8_t count;
  // Updates at full alpha, then updates spent fading.
  uint8_t life, fade;
  uint32_t colour;
  // Goes into the particle's depth_bias, whatever its name says.
  int16_t spare;
  // The mask is ANDed with random bits, so it has to be a power of two less one for an even
  // spread; size_step is added on every update.
  uint16_t size_base, size_mask, size_step;
  uint16_t angle_base, angle_mask;
  int16_t angle_step;
  Vec4 offset, jitter;
  float speed_base, speed_range;
  int16_t turn_x, turn_y;
  // Factors on the starting velocity; the table's sums are all negative, so they slow the
  // particle.
  float accel_base, accel_range;
  // Added to the y speed on each update: above 0 the dust is lifted, below 0 it falls.
  float gravity_base, gravity_range;
};
// Effect tuning: grey-brown puffs low along the wall's foot, finer grit thrown ahead of it.
// clang-format off
constexpr DustType kDust[5] = {
    {0, 1, 14, 10, 0x402c3440, -20, 480, 127, 12, 0, 0xfff, 8, {0, 20, 30, 1}, {380, 20, 40, 0},
     2.0f, 3.0f, -256, 0, -0.04f, 0.02f, 0.02f, 0.02f},
    {0, 1, 12, 8, 0x3a303038, -20, 320, 63, 10, 0, 0xfff, -8, {-150, 40, 20, 1}, {100, 30, 30, 0},
     3.0f, 2.0f, -384, 256, -0.05f, 0.02f, 0.03f, 0.02f},
    {0, 1, 12, 8, 0x3a303038, -20, 320, 63, 10, 0, 0xfff, 8, {150, 40, 20, 1}, {100, 30, 30, 0},
     3.0f, 2.0f, -384, -256, -0.05f, 0.02f, 0.03f, 0.02f},
    {0, 1, 10, 6, 0x50302820, -10, 96, 31, 2, 0, 0xfff, 24, {0, 10, 60, 1}, {360, 10, 20, 0},
     6.0f, 4.0f, -640, 0, -0.03f, 0.01f, -0.3f, 0.1f},
    {0, 1, 18, 12, 0x30282c30, -30, 640, 255, 16, 0, 0xfff, 4, {0, 80, 0, 1}, {300, 40, 20, 0},
     1.0f, 1.0f, -128, 0, -0.02f, 0.01f, 0.04f, 0.02f},
};
// clang-format on
constexpr EffectId kDustEmitter = 0x00ff0000;
constexpr uint32_t kDustCategory = 0x200;
constexpr uint16_t kRiding = 0x18;
constexpr float kDustEnd = 11500.0f;

struct DustFx {
  uint8_t type;
  uint8_t frames;
  uint8_t life, fade;
  float gravity;
};
static_assert(sizeof(DustFx) <= sizeof(EffectInstance::parameters));
DustFx& dust(EffectInstance* e) { return *reinterpret_cast<DustFx*>(e->parameters); }

// Makes one particle of each of the five types per update, at the emitter plus the type's offset.
// The id's top byte 1 sends them to dust_particle, though they share the emitter's update routine.
void dust_emit(EffectInstance* e) {
  if (effect_owner_gone(e, kRoutineEnd)) return;
  for (uint8_t t = 0; t < 5; ++t) {
    const DustType& d = kDust[t];
    for (uint8_t n = 0; n < d.count; ++n) {
      EffectInstance* p = effect_create(1u << 24 | 0xffu << 16 | d.bank, kDustCategory);
      if (p == nullptr) return;
      p->update = e->update;
      p->owner = e->owner;
      p->position = plus(e->position, d.offset);
      dust(p).type = t;
    }
  }
  // Clearing the flags stops the emitter's ride, not its emission.
  if (e->position.z > kDustEnd) e->flags &= uint16_t(~kRiding);
}

// The first update draws the random look and motion, then moves the particle like any later one.
// It lasts life + fade updates in all, 24 for the first type.
void dust_particle(EffectInstance* e) {
  DustFx& f = dust(e);
  const DustType& d = kDust[f.type < 5 ? f.type : 0];
  if (f.frames++ == 0) {
    e->flags |= kEffectVisible;
    e->colour = d.colour;
    f.life = d.life;
    f.fade = d.fade;
    e->depth_bias = d.spare;
    e->scale = uint16_t(d.size_base + (rand_word() >> 8 & d.size_mask));
    e->rotation = uint16_t(d.angle_base + (rand_word() >> 8 & d.angle_mask));
    e->position.x += (rand_float() - 0.5f) * d.jitter.x;
    e->position.y += (rand_float() - 0.5f) * d.jitter.y;
    e->position.z += (rand_float() - 0.5f) * d.jitter.z;
    Mat4 turn{};
    calc_rot_matrix_xy(turn, d.turn_x, d.turn_y);
    Vu0ApplyMatrix(e->velocity, turn, Vec4{0, 0, d.speed_base + rand_float() * d.speed_range, 0});
    e->velocity.w = 0;
    e->acceleration = scaled(e->velocity, d.accel_base + rand_float() * d.accel_range);
    f.gravity = d.gravity_base + rand_float() * d.gravity_range;
  }
  e->scale = uint16_t(e->scale + d.size_step + (rand_word() >> 8 & 3));
  e->rotation = uint16_t((e->rotation + d.angle_step + (rand_word() >> 8 & 3)) & 0xfff);
  // The move already includes this update's acceleration, while gravity is added after it and
  // shows from the next update on.
  e->position = plus(e->position, plus(e->velocity, e->acceleration));
  e->velocity = plus(e->velocity, e->acceleration);
  e->velocity.y += f.gravity;
  e->velocity.w = 0;
  if (f.life != 0) {
    --f.life;
    return;
  }
  // Sharing the remaining alpha over the remaining updates brings it to 0 just as fade runs out:
  // 64 over 10 goes down by 6 six times, then by 7 four times.
  const int32_t step = f.fade != 0 ? alpha(e) / f.fade : alpha(e);
  set_alpha(e, alpha(e) - (step > 0 ? step : 1));
  if (f.fade != 0) --f.fade;
  if (alpha(e) == 0 || f.fade == 0) effect_end(e);
}

// With the wall's own start point and speed and no acceleration, the emitter keeps pace with it.
void dust_start(PartObject* p, float speed) {
  EffectInstance* e = effect_create(kDustEmitter, kDustCategory);
  if (e == nullptr) return;
  e->update = effect_routine_id(wall_dust_update);
  e->owner = p;
  e->flags |= kRiding;
  e->position = p->position;
  e->velocity = Vec4{0, 0, speed, 0};
  e->acceleration = Vec4{};
}

// ---- The wall.

void wp77_init(PartObject* p) {
  WallWork* w = wall(p);
  p->flags |= kObjVisible | kObjCameraTest;
  if (w == nullptr) {
    part_go_routine(p, kRoutineFree);
    return;
  }
  Vu0IdentityMatrix(w->wall_frame);
  w->wall_frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  part_volume_setup(p, {0, 4, 1, Vec4{-200, 50, 0, 1}, 100, Vec4{200, 50, 0, 1}, 100, 3, 2},
                    &w->wall_frame);
  part_volume_set(p, 0, true);
  p->frame_hook = obj_code_register(part_volumes_follow);
  w->rumble_count = w->rumble_frames = w->rumble_angle = 0;
  w->rumble_row = 0;
  w->wall_speed = kSpeed;
  w->unused_speed = kUnusedSpeed;
  p->sub_state = p->step = 0;
  p->routine = kRoutineMain;
}

// Waits in state 0 with its hit window shut until the game flag is set, opens it once, and from
// the next update rolls 9 units at a time. After the kill, sub_state 1 stops movement, rumble and
// sound.
void wp77_main(PartObject* p) {
  WallWork* w = wall(p);
  const AttackRecord* row = part_table_copy(kWallRow);
  if (p->state == 0) {
    part_hit_window(p, 0, 1, row, 0);
    if (!game_flag_test(kStartFlag)) return;
    p->state = 1;
    part_hit_window(p, 1, 1, row, 0);
    dust_start(p, w->wall_speed);
    sound_at(kSoundRoll, p->position);
    pad_vibrate_ramp(kPort, 200, 200, 30);
    pad_vibrate(kPort, 2);
    return;
  }
  if (p->sub_state != 0) return;
  p->position.z += w->wall_speed;
  // The volume lives in this frame, so the frame has to move together with the part's position.
  w->wall_frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  rumble_step(w);
  sound_at(kSoundRoll, p->position, 4, p);
  GameObject* player = obj_player();
  // With the wall at z 3000 a player at 2500 is still spared and one at 2499 is killed. Without a
  // player the wall just rolls on.
  if (player == nullptr || !(player->position.z < p->position.z - kCatchDistance)) return;
  if (const auto kill = part_world().player_kill) kill(player);
  // Set even when no kill routine is installed, so the wall stops in that case too.
  p->sub_state = 1;
}

}  // namespace

void wall_dust_update(EffectInstance* e) {
  if ((e->id >> 24) == 0)
    dust_emit(e);
  else if ((e->id >> 24) == 1)
    dust_particle(e);
  else
    effect_end(e);
}

PartObject* wp77_spawn_at(const Vec4& point) {
  PartObject* p = part_spawn(nullptr, 0x77, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  // Clears this one bit and keeps the rest of what part_spawn left.
  p->hit_attr &= ~kNoSideBit;
  p->position = Vec4{point.x, point.y, point.z, 1.0f};
  return p;
}

void wp77_run(GameObject* o) { part_kind_step(o, wp77_init, wp77_main); }
