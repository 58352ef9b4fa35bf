// The core strikes of area 0xD05: the controller's strike patterns, the strikes, the pillar and
// the burst, and their effects (spark fountains and emitters built from the kind's descriptions).
#include "game/part/wp7a_core.h"

#include <array>
#include <cstring>

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_trap_util.h"
#include "sdk/vu0_math.h"

using namespace wptrap;

namespace {

// Columns step along x and rows along z, at height 400. Rows 5 to 7 have a real point in column 0
// alone; their other columns return the origin as filler, so the delay tables must keep 0 there.
// Row 4, column 1 gives (2151, 400, 5498).
constexpr Vec4 grid(int row, int column) {
  constexpr float kX[4] = {1663, 2151, 2565, 2964};
  constexpr float kZ[8] = {3843, 4207, 4672, 5064, 5498, 5928, 6373, 6787};
  if (row == 0 && column == 2) return Vec4{2500, 400, 3850, 1};  // the pillar's point
  if (row >= 5 && column != 0) return Vec4{0, 0, 0, 1};
  return Vec4{kX[column], 400, kZ[row], 1};
}
// One byte per strike point, in the index order of strike_points. Index 2, where the pillar
// stands, is 0 in all six patterns, and so are the indexes that map to the origin: a nonzero byte
// at index 21 would place a strike at the world origin.
constexpr uint8_t kDelays[6][kStrikePoints] = {
    {0, 0, 0, 0, 3, 1, 2, 4, 0, 0, 0, 0, 3, 1, 2, 4,
     0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
    {3, 0, 0, 0, 0, 1, 0, 4, 3, 0, 2, 0, 0, 1, 0, 4,
     3, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 4, 3, 1, 0, 0, 3, 1, 0, 0, 0, 0, 2, 4,
     0, 0, 2, 4, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 4, 3, 0, 2, 0, 0, 1, 0, 4, 3, 0, 2, 0,
     0, 3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
    {3, 1, 0, 0, 0, 0, 2, 2, 0, 0, 2, 4, 3, 1, 0, 0,
     3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
    {3, 1, 0, 4, 0, 0, 0, 0, 3, 1, 2, 4, 0, 0, 0, 0,
     3, 1, 2, 4, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
};
// A row outlasts its own strikes. The longest wait is 180 frames and strike() then takes 183 calls
// to warn, hit and end, 363 in all against 480. Longer waits or phases can make two patterns
// overlap.
constexpr uint16_t kRowFrames = 480, kScheduleEnd = 0xffff;

constexpr uint8_t kKind = 0x7a;
constexpr uint32_t kCoreDestroyed = 776;
constexpr uint8_t kCoreClass = 6, kCoreKind = 0xa0;
constexpr uint32_t kSoundCoreOpen = 0xa006, kSoundStruck = 0x1606080f, kSoundWarn = 0x1406080f,
                   kSoundPillar = 0x1506080f;
constexpr uint32_t kFollow = 4;  // the loop sound follows its part
// strike() takes both its warning and its hit phase from kWarnFrames; kHitFrames times the burst.
constexpr uint16_t kDelayStep = 60, kWarnFrames = 90, kHitFrames = 90, kPillarAfter = 180;
constexpr AttackRecord kCoreRow[] = {{0, 5, 180, 0, 30, 1, 1, 6, 1, 0xffffffff, 0x1401, 0x12},
                                     kAttackEnd};

// Null when the part has no work area. wp7a_init sends such a part to kRoutineFree, so the
// per-frame code uses the result unchecked.
CoreWork* work(PartObject* p) { return reinterpret_cast<CoreWork*>(p->extra_work.get()); }

void clear_state(PartObject* p) { p->state = p->sub_state = p->step = 0; }
// The volumes go off along with the change of routine, so a strike cut short by the core's
// destruction stops hitting at once.
void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}

// ---- The effects.

constexpr EffectId kFountain = 0x00ff052c, kSpark = 0x01ff052c;
// The kind is the top byte of an effect id, as the 0x01 in kSpark; core_fx_update picks the step
// function by it.
constexpr uint8_t kKFountain = 0, kKSpark = 1, kKEmitter = 2;
constexpr uint8_t kForever = 255;
constexpr uint32_t kSparkTrail = 0x01000812;
constexpr uint32_t kEventRandom = 0x2;

// The kind's emitter descriptions: the warning's two, the strike's three, the pillar's three and
// the core's three. Their look is tuning of ours: bank 2 gives the rising glow, bank 5 the motes.
enum Desc : uint8_t {
  kWarnA,
  kWarnB,
  kStrikeA,
  kStrikeB,
  kStrikeC,
  kPillarA,
  kPillarB,
  kPillarC,
  kCoreA,
  kCoreB,
  kCoreC,
  kDescs
};
struct DescSpec {
  uint8_t bank;
  // x and z stay 0 where the emitter takes them from its part. The core's three hold world
  // coordinates instead and are created with at_part false.
  Vec4 at;
  uint32_t colour;
  uint16_t scale, burst, interval, hold;
  float spread, speed;
};
constexpr float kWarnY = 402.72f, kPillarY = 395.72f;
constexpr DescSpec kDescSpecs[kDescs] = {
    {2, {0, kWarnY, 0, 1}, 0x40603020, 200, 1, 2, 10, 90, 0.5f},
    {5, {0, kWarnY, 0, 1}, 0x50705030, 60, 2, 3, 14, 60, 1.5f},
    {2, {0, kWarnY, 0, 1}, 0x60704020, 480, 2, 1, 12, 120, 3.0f},
    {2, {0, kWarnY, 0, 1}, 0x50806040, 320, 1, 1, 8, 60, 6.0f},
    {5, {0, kWarnY, 0, 1}, 0x60806040, 80, 3, 1, 16, 140, 4.0f},
    {2, {0, kPillarY, 0, 1}, 0x60704020, 640, 2, 1, 14, 150, 3.5f},
    {2, {0, kPillarY, 0, 1}, 0x50806040, 400, 1, 1, 10, 80, 7.0f},
    {5, {0, kPillarY, 0, 1}, 0x60806040, 90, 3, 1, 18, 170, 4.5f},
    {5, {2625.06f, 569.02f, 3823.78f, 1}, 0x50705030, 70, 2, 2, 16, 40, 2.0f},
    {5, {2379.25f, 569.02f, 3863.22f, 1}, 0x50705030, 70, 2, 2, 16, 40, 2.0f},
    {2, {2510.92f, 618.02f, 3928.59f, 1}, 0x40603020, 360, 1, 3, 12, 60, 1.0f},
};

// Writes a field by its byte offset; memcpy makes the alignment of that offset irrelevant. Callers
// spell out T because its size decides how many bytes are written: a bare 60 would be an int and
// overwrite four bytes instead of two.
template <typename T>
void put(EffectDescription& d, uint32_t at, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&d) + at, &v, sizeof v);
}
EffectDescription describe(const DescSpec& s) {
  EffectDescription d{};
  d.bank = s.bank;
  d.kind = 1;
  d.flags = kEffectFrameStep;
  d.colour = s.colour;
  d.position = s.at;
  put<uint16_t>(d, fx03::kScaleBase, s.scale);
  put<uint8_t>(d, fx03::kScaleBits, 6);
  put<uint8_t>(d, fx03::kSpinBits, 12);
  put<uint16_t>(d, fx03::kBurst, s.burst);
  put<uint16_t>(d, fx03::kDuration, 60);
  put<uint16_t>(d, fx03::kInterval, s.interval);
  put<uint16_t>(d, fx03::kFadeIn, 4);
  put<uint16_t>(d, fx03::kHold, s.hold);
  put<uint16_t>(d, fx03::kFadeOut, 8);
  put<uint16_t>(d, fx03::kScaleSpeed, 4);
  put<float>(d, fx03::kSpreadX, s.spread);
  put<float>(d, fx03::kSpreadZ, s.spread);
  put<uint16_t>(d, fx03::kAngleX, 0xc00);
  put<float>(d, fx03::kSpeedBase, s.speed);
  put<float>(d, fx03::kSpeedRange, s.speed);
  return d;
}
// The table is filled on the first call and reused. Each call passes it through part_console_copy,
// and emitter() creates nothing when the result is null.
const EffectDescription* descriptions() {
  static EffectDescription made[kDescs];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < kDescs; ++i) made[i] = describe(kDescSpecs[i]);
    ready = true;
  }
  return emu::to_ptr<EffectDescription>(part_console_copy(made, sizeof made));
}

// State of a fountain or a spark, laid over the effect's parameter bytes, so it has to fit in
// them. A step of 0 marks the first update; the creating code does not write it and relies on a
// new effect starting with 0. Emitters keep their life in state[3] instead.
struct CoreFx {
  uint16_t life;
  uint8_t big;
  uint8_t counter;
  uint8_t step;
  uint8_t alpha_step;
  float jitter;
};
static_assert(sizeof(CoreFx) <= sizeof(EffectInstance::parameters));
CoreFx& fx(EffectInstance* e) { return *reinterpret_cast<CoreFx*>(e->parameters); }

// An effect whose life runs out ends (255: no limit).
bool life_out(EffectInstance* e, uint8_t& life) {
  if (life == kForever) return false;
  // The update that brings life to 0 does no work, so a life of 75 gives 74 working steps. Testing
  // for 0 first keeps the byte from wrapping to 255, which would mean no limit.
  if (life == 0 || --life == 0) {
    effect_end(e);
    return true;
  }
  return false;
}

void emitter(PartObject* p, uint8_t desc, uint8_t life, uint32_t category, bool at_part) {
  const EffectDescription* all = descriptions();
  if (all == nullptr) return;
  const EffectDescription* d = &all[desc];
  EffectInstance* e = effect_create(
      uint32_t(kKEmitter) << 24 | 0xffu << 16 | uint32_t(d->entry) << 8 | d->bank, category);
  if (e == nullptr) return;
  e->owner = p;
  e->update = effect_routine_id(core_fx_update);
  fx03_init_emitter(e, d);
  e->state[3] = life;
  // The height is left alone: a description carries its own y, a little off the part's 400.
  if (at_part) {
    e->position.x = p->position.x;
    e->position.z = p->position.z;
  }
}

void fountain(PartObject* p, uint16_t life, bool big, uint32_t category) {
  EffectInstance* e = effect_create(kFountain, category);
  if (e == nullptr) return;
  e->owner = p;
  e->update = effect_routine_id(core_fx_update);
  // The translation row of the column frame, which wp7a_spawn_at filled from the part's position.
  e->position = work(p)->column_frame.row[3];
  fx(e).life = life;
  fx(e).big = big ? 1 : 0;
}

enum class Set { Warning, Strike, Pillar, Burst };
void effect_set(PartObject* p, Set s) {
  switch (s) {
    case Set::Warning:
      for (uint8_t d : {kWarnA, kWarnB}) emitter(p, d, 75, 0x200, true);
      break;
    case Set::Strike:
      for (uint8_t d : {kStrikeA, kStrikeB, kStrikeC}) emitter(p, d, 75, 0x200, true);
      fountain(p, 75, false, 0x200);
      break;
    case Set::Pillar:
    case Set::Burst: {
      // The pillar's effects have no life of their own and end when effect_owner_gone reports the
      // part gone. The burst shows the same set for a life of 75 in category 0x2, whose
      // kEventRandom bit gives sparks the other random source and emitters the event step.
      const uint8_t life = s == Set::Pillar ? kForever : 75;
      const uint32_t category = s == Set::Pillar ? 0x200 : 0x2;
      for (uint8_t d : {kPillarA, kPillarB, kPillarC}) emitter(p, d, life, category, true);
      for (uint8_t d : {kCoreA, kCoreB, kCoreC}) emitter(p, d, life, category, false);
      fountain(p, life, true, category);
      break;
    }
  }
}

void fountain_step(EffectInstance* e, CoreFx& f) {
  if (effect_owner_gone(e)) return;
  if (f.life != kForever && (f.life == 0 || --f.life == 0)) {
    effect_end(e);
    return;
  }
  if (f.step == 0) {
    f.step = 1;
    e->flags = 0;
    f.counter = 0;
  }
  // The two sparks of a frame head opposite ways, 2048 apart where 4096 is a full turn, and the
  // pair shifts a quarter turn from frame to frame. Counter 0 gives headings 1024 and 3072, both
  // with angle_x -512; counter 1 gives 0 with -512 and 2048 with 0. The pattern repeats every four
  // frames, so the byte counter can wrap unnoticed.
  for (int i = 0; i < 2; ++i) {
    EffectInstance* s = effect_create(kSpark, e->category);
    // If one spark cannot be created the other is still tried, and the counter moves on as usual.
    if (s == nullptr) continue;
    // With the same owner, a spark also ends early when the part goes.
    s->owner = e->owner;
    s->update = e->update;
    s->position = e->position;
    fx(s).big = f.big;
    s->angle_x = int16_t(((f.counter + i) & 2) ? 0 : -512);
    s->angle_y = int16_t(i * 2048 + ((f.counter & 1) == 0 ? 1024 : 0));
  }
  ++f.counter;
}

void spark_step(EffectInstance* e, CoreFx& f) {
  if (effect_owner_gone(e)) return;
  // The category is inherited from the fountain, so a burst's sparks draw all their random numbers
  // from rand_word_b and the rest from rand_word.
  const bool b = (e->category & kEventRandom) != 0;
  auto word = [b] { return b ? rand_word_b() : rand_word(); };
  auto r = [&word] { return frand_value(word()); };
  if (f.step == 0) {
    f.step = 1;
    effect_frame_list(e, 0);
    e->colour = 0x707f7f7f;
    e->depth_bias = -30;
    e->angle_z = 0;
    // Scale comes out as 640 to 767, life as 8 or 9 and the fade step as 32 to 35. Adding or
    // moving a draw shifts the values that later draws receive.
    e->scale = uint16_t(640 + (word() >> 8 & 127));
    f.life = uint16_t(8 + (word() >> 8 & 1));
    f.alpha_step = uint8_t(32 + (word() >> 8 & 3));
    e->angle_x = int16_t(e->angle_x - int16_t(word() >> 8 & 511));
    e->angle_y = int16_t(e->angle_y + int16_t(word() >> 8 & 1023));
    Mat4 m{};
    calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
    Vec4 dir{};
    Vu0ApplyMatrix(dir, m, Vec4{0, 0, 1, 0});
    dir.w = 0;
    e->position = plus(e->position, scaled(dir, r() * 4.0f));
    e->velocity = scaled(dir, r() * 18.0f + 6.0f);
    // Losing a twentieth of the starting speed per frame would stop the spark after 20 frames. It
    // lasts 12 or 13, so it slows down without turning back.
    e->acceleration = scaled(e->velocity, -0.05f);
    f.jitter = 18.0f;
    // Speed and deceleration double together, so a big spark slows over the same number of frames
    // as a small one.
    if (f.big) {
      e->scale = uint16_t(e->scale * 4);
      e->velocity = scaled(e->velocity, 2.0f);
      e->acceleration = scaled(e->acceleration, 2.0f);
      f.jitter = 36.0f;
    }
    // A spark cannot run without its trail, because every later update writes through e->buffer.
    // The colour has to be set before this point, since its alpha goes into the trail's argument.
    if (trail_create(e, kSparkTrail | uint32_t(alpha(e)) << 16) == 0) {
      effect_end(e);
      return;
    }
    e->flags |= kEffectVisible;
  } else if (f.life != 0) {
    // The alpha flickers between 112 and 127 while life lasts. The last of these frames sets
    // exactly 112, so the fade starts from a fixed value.
    if (--f.life == 0)
      set_alpha(e, 112);
    else
      set_alpha(e, 112 + int32_t(word() >> 8 & 15));
  } else {
    // Ending before the subtraction keeps the alpha from dropping below 0. With a step of 32 it
    // runs 80, 48, 16, and the next update ends the spark.
    if (alpha(e) <= f.alpha_step) {
      effect_end(e);
      return;
    }
    set_alpha(e, alpha(e) - f.alpha_step);
  }
  e->position = plus(e->position, e->velocity);
  e->velocity = plus(e->velocity, e->acceleration);
  e->velocity.w = 0;
  e->position.x += (r() - 0.5f) * f.jitter;
  e->position.y += (r() - 0.5f) * f.jitter;
  e->position.z += (r() - 0.5f) * f.jitter;
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = alpha(e);
  trail_push(e, kTrailShift);
}

void emitter_step(EffectInstance* e) {
  if (effect_owner_gone(e) || life_out(e, e->state[3])) return;
  if (e->category & kEventRandom)
    fx03_emitter_step_event(e);
  else
    fx03_emitter_step(e);
}

// ---- The parts.

void row_strikes(uint32_t row) {
  // The strikes below do not depend on this object; without it they come with no opening sound.
  if (GameObject* core = obj_find_numbered(kCoreClass, kCoreKind, 0, 0)) {
    core->state = 1;
    sound_at(kSoundCoreOpen, core->position);
  }
  // Row 0 has 3 at index 4, so a strike is placed at (1663, 400, 4207) and waits 120 frames. A 0
  // leaves the point empty for this pattern.
  for (uint32_t i = 0; i < kStrikePoints; ++i)
    if (const uint8_t n = strike_schedule[row].delays[i])
      wp7a_spawn_at(strike_points[i], kCoreStrike, (n - 1) * kDelayStep);
}

void controller(PartObject* p, CoreWork* w) {
  if (p->state == 0) {
    p->state = 1;
    w->schedule_row = 0;
    w->row_frames = strike_schedule[0].frames;
    row_strikes(0);
    // The pillar is made once, with the first pattern, at index 2 of the grid. Later rows and the
    // wrap to row 0 do not make another.
    wp7a_spawn_at(strike_points[2], kCorePillar, 0);
    return;
  }
  // The call that brings the count to 0 still returns, so the next row starts 481 calls after the
  // previous one.
  if (w->row_frames != 0) {
    --w->row_frames;
    return;
  }
  ++w->schedule_row;
  // The closing row has a null delay list, so the wrap has to happen before row_strikes reads the
  // row.
  if (strike_schedule[w->schedule_row].frames == kScheduleEnd) w->schedule_row = 0;
  w->row_frames = strike_schedule[w->schedule_row].frames;
  row_strikes(w->schedule_row);
}

// The timer's value before the raise exceeds `limit`.
bool count_past(PartObject* p, uint16_t limit) { return p->fade++ > limit; }

// fade first holds the wait set by wp7a_spawn_at and then, zeroed at each change of phase, counts
// the warning and the hit. The tests are not exclusive: a new phase counts its first frame in the
// call that starts it.
void strike(PartObject* p, CoreWork* w) {
  if (p->hits_dealt != 0) sound_at(kSoundStruck, p->position);
  if (p->state == 0) {
    if (p->fade != 0) {
      --p->fade;
      return;
    }
    effect_set(p, Set::Warning);
    sound_at(kSoundWarn, p->position);
    p->state = 1;
    p->fade = 0;
    w->warn_frames = w->hit_frames = kWarnFrames;
  }
  // With a limit of 90 this first passes on the 92nd count, when fade is 91 before the raise.
  if (p->state == 1 && count_past(p, w->warn_frames)) {
    effect_set(p, Set::Strike);
    p->state = 2;
    p->fade = 0;
    // wp7a_init leaves the volume off, so the strike can hit from here on and not during the wait
    // or the warning.
    part_volume_set(p, 0, true);
  }
  if (p->state == 2 && count_past(p, w->hit_frames)) end(p);
}

// Runs through starting, hitting, and lingering after the core is destroyed. The destroyed flag is
// read once, so the whole call acts on the same answer.
void pillar(PartObject* p) {
  if (p->hits_dealt != 0) sound_at(kSoundStruck, p->position);
  const bool destroyed = game_flag_test(kCoreDestroyed);
  if (p->state == 0) {
    effect_set(p, Set::Pillar);
    sound_at(kSoundPillar, p->position);
    p->state = 1;
    p->fade = 0;
    part_volume_set(p, 0, true);
  }
  // The hit and the loop sound stop at once, but the part stays. Its effects have no time limit
  // and depend on the part, so they go on through the wait below.
  if (p->state == 1 && destroyed) {
    p->state = 2;
    part_volume_set(p, 0, false);
    se_stop(kSoundPillar, int32_t(emu::to_addr(p)));
  }
  // fade has been 0 since the start, because this is the first place that counts it; the part ends
  // on the 182nd count.
  if (p->state == 2 && count_past(p, kPillarAfter)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Raised again on each call until the core is destroyed; the part passed here is the one whose
  // address se_stop uses above.
  if (!destroyed) sound_at(kSoundPillar, p->position, kFollow, p);
}

// wp7a_init sets up no hit volume for this variant, so it is display alone. The part outlasts its
// effects: 92 counts against a life of 75.
void burst(PartObject* p, CoreWork* w) {
  if (p->state == 0) {
    p->state = 1;
    p->fade = 0;
    w->hit_frames = kHitFrames;
    hit_volume_deactivate_all(p);
    effect_set(p, Set::Burst);
  }
  if (count_past(p, w->hit_frames)) part_go_routine(p, kRoutineEnd);
}

void wp7a_init(PartObject* p) {
  p->routine = kRoutineMain;
  p->flags |= kObjCameraTest;
  CoreWork* w = work(p);
  // Checked before anything uses w; kRoutineFree replaces the kRoutineMain set above.
  if (w == nullptr) {
    part_go_routine(p, kRoutineFree);
    return;
  }
  if (p->sub == kCoreStrike || p->sub == kCorePillar) {
    const Vec4 o{0, 0, 0, 1};
    const float r = p->sub == kCoreStrike ? 170.0f : 200.0f;
    // The volume is tied to the column frame inside the work area, so the frame has to be filled
    // before this and live as long as the volume. It starts switched off.
    part_volume_setup(p, {0, 1, 1, o, r, o, r, 2, 1}, &w->column_frame);
    part_volume_set(p, 0, false);
    p->frame_hook = obj_code_register(part_volumes_follow);
    p->attack_table = part_table_copy(kCoreRow);
    p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), 0) ? 1 : 0;
  }
  // Once the core is destroyed a new controller, strike or pillar goes straight to its end. This
  // comes last so that it overrides kRoutineMain; the burst may still start.
  if (game_flag_test(kCoreDestroyed) && p->sub != kCoreBurst) {
    p->routine = kRoutineEnd;
    clear_state(p);
  }
}

void wp7a_main(PartObject* p) {
  CoreWork* w = work(p);
  // The pillar is left out because it watches the flag itself and lingers before ending, and the
  // burst because it may run after the destruction.
  if (p->sub != kCoreBurst && p->sub != kCorePillar && game_flag_test(kCoreDestroyed)) {
    end(p);
    return;
  }
  switch (p->sub) {
    case kCoreController:
      controller(p, w);
      break;
    case kCoreStrike:
      strike(p, w);
      break;
    case kCorePillar:
      pillar(p);
      break;
    case kCoreBurst:
      burst(p, w);
      break;
    default:
      break;
  }
}

}  // namespace

// Four columns to a row, so index 17 is row 4, column 1. The delay tables and the controller's
// pillar index rely on this order.
const std::array<Vec4, kStrikePoints> strike_points = [] {
  std::array<Vec4, kStrikePoints> out{};
  for (uint32_t i = 0; i < kStrikePoints; ++i) out[i] = grid(int(i / 4), int(i % 4));
  return out;
}();

// Six patterns and a closing row. The controller finds the end by the frame value, so the closing
// row has to stay last.
const StrikeScheduleRow strike_schedule[7] = {
    {kRowFrames, kDelays[0]}, {kRowFrames, kDelays[1]}, {kRowFrames, kDelays[2]},
    {kRowFrames, kDelays[3]}, {kRowFrames, kDelays[4]}, {kRowFrames, kDelays[5]},
    {kScheduleEnd, nullptr},
};

void core_fx_update(EffectInstance* e) {
  // One update serves all three kinds, which lets a fountain hand its own update id to its sparks.
  switch (uint8_t(e->id >> 24)) {
    case kKFountain:
      fountain_step(e, fx(e));
      break;
    case kKSpark:
      spark_step(e, fx(e));
      break;
    case kKEmitter:
      emitter_step(e);
      break;
    default:
      break;
  }
}

PartObject* wp7a_spawn_self() {
  PartObject* p = part_spawn(nullptr, kKind, 0, 0, 0, 0);
  // sub is not written here; the part runs as the controller because that variant is 0. Being its
  // own owner, it hangs on no other part.
  if (p != nullptr) p->owner = p;
  return p;
}

PartObject* wp7a_spawn_at(const Vec4& point, int32_t variant, int32_t delay) {
  PartObject* p = part_spawn(nullptr, kKind, 0, 0, 0, 0);
  if (p == nullptr) return nullptr;
  p->owner = p;
  p->sub = uint8_t(variant);
  p->position = Vec4{point.x, point.y, point.z, 1.0f};
  // Narrowed to 16 bits, so the wait has to lie between 0 and 65535. Only the strike waits on it;
  // the pillar and the burst zero fade when they start.
  p->fade = uint16_t(delay);
  // Without a work area the part is still returned, and wp7a_init frees it later.
  if (CoreWork* w = work(p)) {
    Vu0IdentityMatrix(w->column_frame);
    w->column_frame.row[3] = p->position;
  }
  return p;
}

void wp7a_run(GameObject* o) { part_kind_step(o, wp7a_init, wp7a_main); }
