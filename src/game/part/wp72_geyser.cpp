// The geysers of area 0x404: a source that waits for the player, erupts into two water arcs and a
// spray, and, where an arc first comes down into the water, a short-lived splash volume (part kind
// 0x72).
#include <cmath>

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp73_wp75.h"
#include "game/part/wp_trap_util.h"
#include "game/part/wp_traps.h"
#include "game/stage/area_state.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

using namespace wptrap;

// Reads the effect's parameter block in place as a GeyserFx, so the reference is good only while
// the instance lives.
GeyserFx& geyser_fx(EffectInstance* e) { return *reinterpret_cast<GeyserFx*>(e->parameters); }

namespace {

constexpr uint32_t kCategory = 0x40000;
constexpr EffectId kEruption = 0x00ff0225, kArc = 0x01ff0225, kSpray = 0x02ff0000,
                   kSprayDrop = 0x03ff0000, kSplashDrop = 0x04ff0000, kSource = 0x05ff0225,
                   kBubble = 0x06ff0000;
constexpr uint16_t kMoving = 0x19, kShown = 0x7;
constexpr float kReach = 150.0f;
constexpr uint8_t kBuildUp = 60, kCoolDown = 120;
constexpr uint32_t kSoundBuildUp = 0x1406080f, kSoundSplash = 0x1506080f;
constexpr uint32_t kArcTrail = 0x017f1403;
constexpr uint32_t kArcColour = 0x7f3f6898, kDropColour = 0x2e212f2f;
constexpr uint16_t kArcWidthStep = 208, kArcWidthWrap = 320;
constexpr uint8_t kRiseFrames = 20, kStandFrames = 120;
constexpr float kArcDrop = 4.5f;
constexpr int16_t kSprayCount = 125, kSprayFast = 30;
// How long a droplet lives: effect tuning of ours, the look beyond the given values.
constexpr uint8_t kDropLife = 24;

// The order must match the top byte of the ids above, since geyser_fx_update dispatches on that
// byte: kBubble is 0x06ff0000 and kKBubble is 6.
enum Kind : uint8_t { kKEruption, kKArc, kKSpray, kKSprayDrop, kKSplashDrop, kKSource, kKBubble };

// Makes a further effect of the family and hands on the maker's yaw and strength, which is how the
// values given to the source reach the arcs through the eruption. The other parameters aren't set
// here, and step has to start at 0 for the first-update branches to run.
EffectInstance* make(EffectId id, const EffectInstance* from, const Vec4& at, uint16_t flags) {
  EffectInstance* e = effect_create(id, kCategory);
  if (e == nullptr) return nullptr;
  e->flags |= flags;
  e->update = effect_routine_id(geyser_fx_update);
  e->position = at;
  const auto& maker = *reinterpret_cast<const GeyserFx*>(from->parameters);
  GeyserFx& f = geyser_fx(e);
  f.yaw = maker.yaw;
  f.strength = maker.strength;
  return e;
}

void source(EffectInstance* e, GeyserFx& f) {
  const GameObject* player = obj_player();
  float d = 1e30f;
  if (player != nullptr) {
    const float dx = player->position.x - e->position.x, dz = player->position.z - e->position.z;
    d = std::sqrt(dx * dx + dz * dz);
  }
  if (f.cooldown != 0) {
    // The rest is served twice: an eruption leaves cooldown 120 and repeat 1, and the first
    // countdown reloads 120 and uses up the repeat, so 240 updates pass before a new build-up can
    // begin.
    if (--f.cooldown == 0 && f.repeat != 0) {
      --f.repeat;
      f.cooldown = kCoolDown;
    }
    return;
  }
  // Reach matters only for starting. Once buildup is above 0 it runs on to 60 even if the player
  // walks away, with one bubble per update.
  if (d >= kReach && f.buildup == 0) return;
  if (++f.buildup == 1) sound_at(kSoundBuildUp, e->position);
  make(kBubble, e, e->position, kMoving);
  if (f.buildup < kBuildUp) return;
  make(kEruption, e, e->position, kShown);
  f.cooldown = kCoolDown;
  f.repeat = 1;
  f.buildup = 0;
}

// Fans out into two arcs and the spray, then ends itself in the same update. The spray's count has
// to be set here, since spray() ends at once on a count of 0.
void eruption(EffectInstance* e) {
  for (uint8_t i = 0; i < 2; ++i)
    if (EffectInstance* a = make(kArc, e, e->position, kShown)) geyser_fx(a).index = i;
  if (EffectInstance* s = make(kSpray, e, e->position, kEffectVisible))
    geyser_fx(s).count = kSprayCount;
  effect_end(e);
}

// The arc's trail: point 0 at the arc, point j along the falling curve.
Vec4 arc_point(const EffectInstance* e, const GeyserFx& f, uint32_t j) {
  const float jj = float(j);
  // With g 4.5 and v 10, point 4 lies 16 * 4.5 / 4 = 18 below the arc's start and 4 * 10 / 2 = 20
  // ahead of it, before the turn by yaw.
  return plus(e->position, turn_y(Vec4{0, -(jj * jj) * f.g / 4.0f, jj * f.v / 2.0f, 0}, f.yaw));
}

// Where the arc's end is in the water: a splash droplet on the surface, now and then a ripple,
// and the first time the splash volume.
void arc_water(EffectInstance* e, GeyserFx& f, const Vec4& end) {
  const float water = g_AreaState.water_level;
  if (end.y > water) return;
  make(kSplashDrop, e, Vec4{end.x, water, end.z, 1.0f}, kMoving);
  if ((rand_word() >> 8 & 7) == 7) water_add_impulse(Vec4{end.x, water, end.z, 1.0f}, -2.0f);
  if (f.watered) return;
  // Marked before the spawn, so a spawn that fails isn't tried again. The flag belongs to one arc,
  // so an eruption can make two splash volumes.
  f.watered = 1;
  if (PartObject* p = part_spawn(nullptr, 0x72, 0, 0, 0, 0)) {
    // wp72_init copies this position into the volume's frame, so it has to be in place before the
    // part first runs.
    p->position = end;
    sound_at(kSoundSplash, end);
  }
}

void next_phase(GeyserFx& f) {
  ++f.step;
  f.frames = 0;
}

// Runs three phases on step: 20 frames growing longer, 120 frames standing, then a collapse that
// ends the effect. Each update lays the whole trail afresh through arc_point, so a change of v
// bends the entire arc at once.
void arc(EffectInstance* e, GeyserFx& f) {
  if (f.step == 0) {
    e->blend = 3;
    e->colour = kArcColour;
    e->depth_bias = -20;
    f.width = 0;
    e->rotation = uint16_t(127 - int32_t(rand_word() >> 8 & 0xff));
    effect_frame_list(e, 0);
    f.v = f.strength;
    f.g = kArcDrop;
    f.frames = 0;
    // The code below uses the buffer unchecked, so an arc without a trail has to end here.
    if (trail_create(e, kArcTrail) == 0) {
      effect_end(e);
      return;
    }
    f.step = 1;
  }
  ++f.frames;
  if (f.step == 1) {
    f.width = uint16_t(f.width + kArcWidthStep);
    if (f.frames >= kRiseFrames) next_phase(f);
  } else if (f.step == 2) {
    if (f.frames >= kStandFrames) next_phase(f);
  } else {
    // The loss grows by 1/60 each frame, so n frames take off n(n+1)/120: a strength of 10 is used
    // up on frame 35, where the sum is 10.5.
    f.v -= float(f.frames) / 60.0f;
    while (f.width > kArcWidthWrap - 1) f.width = uint16_t(f.width - kArcWidthWrap);
    if (f.v <= 0.0f) {
      effect_end(e);
      return;
    }
  }
  e->scale = f.width;
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  const uint32_t n = trail->n;
  // While rising, the arc gains one point per frame up to the trail's n; afterwards it has its
  // full length. Point m is also the end tested against the water.
  const uint32_t m = f.step == 1 ? (f.frames < n ? f.frames : n) : n;
  Vec4* row = trail->points.get();
  row[0] = e->position;
  for (uint32_t j = 1; j <= m; ++j) row[j] = arc_point(e, f, j);
  trail->filled = trail->drawn = uint8_t(m);
  trail_push(e, 0);
  arc_water(e, f, row[m]);
}

void spray(EffectInstance* e, GeyserFx& f) {
  if (f.count <= 0) {
    effect_end(e);
    return;
  }
  // The forward range is 5 until count drops below 30, then count / 6, which is also 5 at 30, so
  // the spray dies down without a jump.
  const float s = f.count >= kSprayFast ? 5.0f : float(f.count) / 6.0f;
  for (int i = 0; i < 2; ++i) {
    EffectInstance* d = make(kSprayDrop, e, e->position, kMoving);
    if (d == nullptr) continue;
    d->scale = uint16_t(31 + (rand_word() >> 8) % 32);
    const float a = rand_float(), b = rand_float(), c = rand_float();
    d->velocity = turn_y(Vec4{(a - 0.5f) * 3.0f, b - 1.0f, c * s, 0}, f.yaw);
    d->acceleration = scaled(d->velocity, -0.01f);
    geyser_fx(d).gravity = -0.5f;
  }
  if (--f.count <= 0) effect_end(e);
}

// A droplet's frame list: one of the first lists its data holds.
void drop_frames(EffectInstance* e) {
  const uint32_t w = rand_word() >> 8;
  // Low bits 0, 1, 2 and 3 give 0, 2, 2 and 4, so list 2 comes up half the time. The pick is then
  // cut to the last list held, or 0 when there is none.
  uint32_t pick = (w & 3) + (w & 1);
  const uint32_t held = effect_frame_list_length(e, 0);
  if (held != 0 && pick >= held) pick = held - 1;
  effect_frame_list(e, 0, held != 0 ? pick : 0);
}

void brake(float& v, float a) {
  if ((v > 0.0f && a > 0.0f) || (v < 0.0f && a < 0.0f)) v -= 3.0f * a;
}

void droplet(EffectInstance* e, GeyserFx& f, uint8_t kind) {
  if (f.step == 0) {
    f.step = 1;
    e->blend = e->palette = 0;
    e->colour = kDropColour;
    e->depth_bias = -20;
    e->rotation = uint16_t(rand_word() >> 8 & 0x7ff);
    drop_frames(e);
    f.life = kDropLife;
    if (kind == kKSplashDrop) {
      e->scale = uint16_t(63 + (rand_word() >> 8) % 32);
      e->position.x += (rand_float() - 0.5f) * 20.0f;
      e->position.z += (rand_float() - 0.5f) * 20.0f;
      const float a = rand_float(), b = rand_float(), c = rand_float();
      e->velocity = Vec4{(a - 0.5f) * 7.0f, b * 3.0f, (c - 0.5f) * 7.0f, 0};
      e->acceleration = scaled(e->velocity, -0.01f);
      f.gravity = -0.1f;
    } else if (kind == kKBubble) {
      const float a = rand_float(), c = rand_float();
      e->velocity = turn_y(Vec4{(a - 0.5f) * 4.0f, 0, c * 4.0f, 0}, f.yaw);
      e->acceleration = scaled(e->velocity, -0.01f);
      f.gravity = -0.5f;
      e->scale = uint16_t(31 + (rand_word() >> 8) % 32);
    }
  }
  e->scale = uint16_t(e->scale + (rand_word() >> 8 & 3));
  e->velocity.y += f.gravity;
  if (kind != kKSplashDrop) {
    brake(e->velocity.x, e->acceleration.x);
    brake(e->velocity.z, e->acceleration.z);
  }
  // The setup update counts too and a life of 1 already ends it, so a droplet starting at 24 gets
  // 23 updates.
  if (--f.life < 2) effect_end(e);
}

// ---- The splash volume.

constexpr AttackRecord kSplashRow[] = {{0, 0, 70, 0, 10, 4, 4, 3, 0, 0x0e002702, 0x8, 0x10},
                                       kAttackEnd};
constexpr uint32_t kSoundStruck = 0x1606080f;
constexpr int32_t kSplashLife = 119;

SplashWork* splash(PartObject* p) { return reinterpret_cast<SplashWork*>(p->extra_work.get()); }

void wp72_init(PartObject* p) {
  SplashWork* w = splash(p);
  p->flags |= kObjVisible | kObjCameraTest;
  if (w == nullptr) {
    part_go_routine(p, kRoutineFree);
    return;
  }
  Vu0IdentityMatrix(w->frame);
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  const Vec4 o{0, 0, 0, 1};
  part_volume_setup(p, {0, 1, 1, o, 25, o, 25, 2, 1}, &w->frame);
  part_volume_set(p, 0, true);
  p->attack_table = part_table_copy(kSplashRow);
  p->frame_hook = obj_code_register(part_volumes_follow);
  w->splash_age = 0;
  // Reads from attack_table, so the copy above has to come first.
  p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), 0) ? 1 : 0;
  p->attack_latch = 1;
  p->routine = kRoutineMain;
}

void wp72_main(PartObject* p) {
  SplashWork* w = splash(p);
  if (p->hits_dealt != 0) {
    if (const auto fx = part_world().splash_effect) fx(p, p->position);
    sound_at(kSoundStruck, p->position);
  }
  // Age starts at 0, so the 120th update frees the part.
  if (++w->splash_age > kSplashLife) {
    part_go_routine(p, kRoutineFree);
    p->state = 1;
  }
}

}  // namespace

void geyser_fx_update(EffectInstance* e) {
  GeyserFx& f = geyser_fx(e);
  switch (uint8_t(e->id >> 24)) {
    case kKSource:
      source(e, f);
      break;
    case kKEruption:
      eruption(e);
      break;
    case kKArc:
      arc(e, f);
      break;
    case kKSpray:
      spray(e, f);
      break;
    case kKSprayDrop:
    case kKSplashDrop:
    case kKBubble:
      droplet(e, f, uint8_t(e->id >> 24));
      break;
    default:
      effect_end(e);
      break;
  }
}

// Returns 0 whether or not the source could be made, so a caller can't tell. Only the source is
// made here; the rest follows from source() and eruption().
int32_t wp73_effect_spawn(const Vec4& point, int16_t yaw, float strength) {
  EffectInstance* e = effect_create(kSource, kCategory);
  if (e == nullptr) return 0;
  e->flags |= kEffectVisible;
  e->update = effect_routine_id(geyser_fx_update);
  e->position = point;
  GeyserFx& f = geyser_fx(e);
  f.yaw = yaw;
  f.strength = strength;
  return 0;
}

void wp72_run(GameObject* o) { part_kind_step(o, wp72_init, wp72_main); }
