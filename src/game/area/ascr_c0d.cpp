// Area 0xC0D: the wisp wood. A generator sends a wisp along a fixed spline path through the wood
// every one to one and a half seconds; each wisp wobbles about the path, cycles its colour and
// drags a glowing trail. The spawn waves of the wood's enemies run every frame.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/area_waves.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/loader/loader.h"
#include "game/part/wp7e_area_spawn.h"
#include "game/stage/area_state.h"

namespace {

constexpr float kDrawRange = 1200.0f;
constexpr AreaEntryPoint kEntries[] = {{6710, 500, 12682, 0x7b8}};
// The barricades' positions but the first's, their yaws and keys past the first are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {1612, 3072, 190, 1}, 0, 5662, 520, 5170},
    {0, 5, 0xda, 0, 0, 1, {640}, 0x25c, 5953, 500, 6173},
    {0, 5, 0xda, 1, 1, 1, {640}, 0x25c, 6103, 500, 6473},
    {0, 5, 0xda, 2, 2, 1, {640}, 0x25c, 6253, 500, 6773},
    {0, 5, 0xda, 0, 0, 1, {640}, 0x400, 6500, 500, 8000},
    {0, 5, 0xda, 1, 1, 1, {640}, 0x400, 6650, 500, 8300},
    {0, 5, 0xda, 2, 2, 1, {640}, 0x400, 6800, 500, 8600},
    {0, 5, 0xda, 0, 0, 1, {640}, 0x600, 6200, 500, 10000},
    {0, 5, 0xda, 1, 1, 1, {640}, 0x600, 6350, 500, 10300},
    {0, 5, 0xda, 2, 2, 1, {640}, 0x600, 6500, 500, 10600},
    {0, 5, 0xda, 0, 0, 1, {640}, 0x800, 6600, 500, 11800},
    {-1},
};
// One 0x14 object, ten 0xda barricades and the end record make 12; adding or dropping a row means
// changing this number too.
static_assert(std::size(kObjects) == 12);
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc0e, 0}, 0, 1, 0},
    {13, {0, 0}, 0, 2, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrC0dPrefetch0}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {963, 406, 481, -1};

// The top byte of each id picks the routine in ascr_c0d_wisp_update: 0 the generator, 1 a wisp, 2
// a glow.
constexpr uint32_t kGeneratorId = 0x00ff0001, kWispId = 0x01ff0002, kGlowId = 0x02ff0001;
constexpr uint32_t kGeneratorCategory = 1;

// The path's control points: the first and the last are the wood's; those between are ours.
constexpr Vec4 kControl[kAscrC0dControlPoints] = {
    {6754.18f, 2518.29f, 14698.77f, 1},
    {6700, 2300, 13600, 1},
    {6500, 2000, 12500, 1},
    {6300, 1700, 11400, 1},
    {6450, 1500, 10300, 1},
    {6650, 1350, 9200, 1},
    {6600, 1300, 8100, 1},
    {6400, 1400, 7000, 1},
    {6250, 1600, 5900, 1},
    {6150, 1800, 4700, 1},
    {6177.25f, 1986.9f, 3290, 1},
};
// The wisps' colour cycle (ours): a blue-green glow that swells to white and back.
constexpr uint32_t kColours[32] = {
    0x806020, 0x806828, 0x807030, 0x807838, 0x808040, 0x808848, 0x809050, 0x809858,
    0x80a060, 0x80a868, 0x80b070, 0x80b878, 0x80c080, 0x80c888, 0x80d090, 0x80d898,
    0x80d898, 0x80d090, 0x80c888, 0x80c080, 0x80b878, 0x80b070, 0x80a868, 0x80a060,
    0x809858, 0x809050, 0x808848, 0x808040, 0x807838, 0x807030, 0x806828, 0x806020,
};

// Filled by ascr_c0d_path_build during setup and shared by all wisps, which add their wobble to a
// copy of a point and never to the table.
Vec4 g_path[kAscrC0dPathPoints];

// The instances' own fields (the layout is ours): the wisp's path and wobble, the generator's
// countdown, the glow's wisp.
constexpr uint32_t kIndex = kAscrC0dIndexAt, kPhase = 1, kFraction = 4, kSpeed = 8, kSteps = 12,
                   kRadius = 20, kHeight = 24;
// Offsets of different kinds may overlap: kWisp at 0 covers the same bytes as a wisp's index, but
// an instance is only one kind, so the two never meet.
constexpr uint32_t kCountdown = kAscrC0dCountdownAt, kWisp = 0;
constexpr uint16_t kWispDone = 0x1000;
// The highest path index a segment may start from. A segment ends at index + 1, so point 50 is the
// last one read.
constexpr uint32_t kLastStart = 49;

template <typename T>
T get(const EffectInstance* e, uint32_t at) {
  T v;
  std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
// The width written is that of T, so callers with a plain integer must name it: put<int16_t>(e,
// kCountdown, 0) writes two bytes, where a bare 0 would write four.
template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}

uint32_t draw() { return frand_step(g_System.fast_random[0]); }
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

// The first call falls through from the setup with a countdown of 0, so a wisp leaves at once. The
// new countdown is 64 to 95 and the wisp is made on the call after it reaches 0, which spaces
// wisps 65 to 96 calls apart. A refused wisp is not retried: the countdown restarts all the same.
void generator(EffectInstance* e) {
  if (e->state[0] == 0) {
    e->flags = 0;
    put<int16_t>(e, kCountdown, 0);
    e->state[0] = 1;
  }
  const int16_t left = get<int16_t>(e, kCountdown);
  if (left > 0) {
    put<int16_t>(e, kCountdown, int16_t(left - 1));
    return;
  }
  if (EffectInstance* wisp = effect_create(kWispId, e->category))
    wisp->update = effect_routine_id(ascr_c0d_wisp_update);
  put<int16_t>(e, kCountdown, int16_t((draw() >> 8 & 0x1f) + 64));
}

void wisp(EffectInstance* e) {
  switch (e->state[0]) {
    case 0: {
      ascr_c0d_wisp_init(e);
      // Passing true forces the segment's ends to be computed; without it the first position would
      // be blended from ends that were never set. The glow is made after this step so that it
      // starts at the wisp's real position.
      if (ascr_c0d_path_step(e, true)) {
        end(e);
        return;
      }
      if (EffectInstance* glow = effect_create(kGlowId, e->category)) {
        glow->update = effect_routine_id(ascr_c0d_wisp_update);
        glow->position = e->position;
        put<uint32_t>(glow, kWisp, emu::to_addr(e));
      }
      e->state[0] = 1;
      return;
    }
    case 1:
      if (ascr_c0d_path_step(e, false)) {
        // The finished wisp is hidden but stays in the pool for one more call, so its glow can see
        // kWispDone and end as well; state 2 then ends the wisp.
        e->flags = uint16_t((e->flags & ~kEffectVisible) | kWispDone);
        e->state[0] = 2;
      }
      return;
    default:
      end(e);
  }
}

void glow(EffectInstance* e) {
  const uint32_t at = get<uint32_t>(e, kWisp);
  // The pool is asked before the address is followed, because the wisp may have ended since the
  // glow stored it.
  const EffectInstance* wisp = effect_pool_holds(at) ? emu::to_ptr<EffectInstance>(at) : nullptr;
  if (!wisp || (wisp->flags & kWispDone)) {
    end(e);
    return;
  }
  if (e->state[0] == 0) {
    if (!trail_create(e, 3 | 8 << 8)) {
      end(e);
      return;
    }
    e->flags |= 7;
    effect_frame_list(e, 4 + (draw() >> 8 & 3));
    e->colour = 0x7f000000;
    e->scale = uint16_t((draw() >> 11 & 0x3ff) | 0x1c00);
    e->depth_bias = -20;
    e->state[0] = 1;
  }
  e->position = wisp->position;
  // The top byte stays the glow's own 0x7f; only the low 24 bits follow the wisp's colour cycle.
  e->colour = (e->colour & 0xff000000) | (wisp->colour & 0xffffff);
  trail_push(e, kTrailShift);
}

// A path point moved by the wobble's current angles.
Vec4 wobbled(const EffectInstance* e, uint32_t index) {
  Vec4 p = g_path[index];
  const float radius = get<float>(e, kRadius), height = get<float>(e, kHeight);
  p.x += calc_sin(e->angle_x) * radius;
  p.y += calc_sin(e->angle_y) * height;
  p.z += calc_sin(e->angle_z) * radius;
  return p;
}

// The mask wraps both ways, so negative steps need no special case: angle 50 with step -100 gives
// -50, which becomes 4046.
void wobble_turn(EffectInstance* e) {
  int16_t* angles[3] = {&e->angle_x, &e->angle_y, &e->angle_z};
  for (uint32_t i = 0; i < 3; ++i)
    *angles[i] = int16_t((*angles[i] + get<int16_t>(e, kSteps + 2 * i)) & 0xfff);
}

}  // namespace

void ascr_c0d_prefetch_0() { loader_next_area_read(kNext); }

const Vec4* ascr_c0d_path() { return g_path; }
const Vec4* ascr_c0d_control_points() { return kControl; }

// Eleven control points leave ten gaps, each sampled five times from a cubic over four
// neighbouring points. An inner gap is the middle third of its cubic, the first gap the first
// third and the last gap the last third. Gap 4 uses kControl[3] to kControl[6], starts at x =
// 0.333 and fills g_path[20] to g_path[24]; its end is left to gap 5 as that gap's first sample.
void ascr_c0d_path_build() {
  constexpr uint32_t kSegments = 10, kSamples = 5;
  for (uint32_t i = 0; i < kSegments; ++i) {
    const uint32_t first = i == 0 ? 0 : i == kSegments - 1 ? 7 : i - 1;
    float x = i == 0 ? 0.0f : i == kSegments - 1 ? 0.666f : 0.333f;
    Vec4 coefficients[4];
    calc_cubic_coeffs(coefficients, kControl + first);
    for (uint32_t s = 0; s < kSamples; ++s, x += 0.0666f)
      calc_cubic_eval(g_path[kSamples * i + s], coefficients, x);
  }
  // The last gap's samples stop at about x = 0.932, so the path's end point has to be copied in
  // separately.
  g_path[kAscrC0dPathPoints - 1] = kControl[kAscrC0dControlPoints - 1];
}

void ascr_c0d_wisp_init(EffectInstance* e) {
  e->drawn = 1;
  effect_frame_list(e, 7);
  e->colour = 0x3f000000;
  // The low six bits vary under a fixed 0x180, which keeps the scale between 0x180 and 0x1bf.
  e->scale = uint16_t(((draw() >> 8 & 0x3f) ^ 0x29) | 0x180);
  e->depth_bias = -20;
  e->parameters[kIndex] = 0;
  // The xor cannot leave the range 0 to 31, so each wisp enters the colour cycle at a valid entry.
  e->parameters[kPhase] = uint8_t((draw() >> 11 & 0x1f) ^ 0x15);
  put(e, kFraction, frand_value(draw(), 14) * 0.1f);
  put(e, kSpeed, frand_value(draw(), 17) * 0.2f + 0.1f);
  e->angle_x = int16_t(draw() >> 11 & 0xfff);
  e->angle_y = int16_t(draw() >> 14 & 0xfff);
  e->angle_z = int16_t(draw() >> 17 & 0xfff);
  constexpr int kShifts[3] = {11, 14, 17};
  for (uint32_t i = 0; i < 3; ++i) {
    // One draw gives the sign and the next the size, so a step is 96 to 223 either way and no axis
    // stands still. A size of 20 gives 116 or -116.
    const bool up = draw() >> 8 & 1;
    const int32_t size = int32_t(draw() >> kShifts[i] & 0x7f);
    put<int16_t>(e, kSteps + 2 * i, int16_t(up ? size + 96 : -96 - size));
  }
  put(e, kRadius, frand_value(draw()) * 120.0f + 120.0f);
  put(e, kHeight, frand_value(draw()) * 80.0f + 80.0f);
}

// Moves the wisp along its segment and returns 1 once the path is used up, leaving the position as
// it was. A fraction of 0.9 with speed 0.25 makes 1.15: the index goes up by one and 0.15 carries
// into the next segment. Only one segment can be crossed per call, so the speed must stay below 1.
int32_t ascr_c0d_path_step(EffectInstance* e, bool new_segment) {
  float fraction = get<float>(e, kFraction) + get<float>(e, kSpeed);
  if (fraction >= 1.0f) {
    const uint8_t index = e->parameters[kIndex];
    e->parameters[kIndex] = uint8_t(index + 1);
    if (index >= kLastStart) return 1;
    fraction -= 1.0f;
    new_segment = true;
  }
  put(e, kFraction, fraction);
  // The segment's two ends are kept in the move vectors, which this family never applies.
  if (new_segment) {
    const uint32_t index = e->parameters[kIndex];
    // The start must be taken before the turn and the end after it. The next segment then starts
    // from the same point with the same angles that gave this one its end, so the wisp does not
    // jump at the joint.
    e->velocity = wobbled(e, index);
    wobble_turn(e);
    e->acceleration = wobbled(e, index + 1);
  }
  const Vec4 &a = e->velocity, &b = e->acceleration;
  e->position = {a.x * (1 - fraction) + b.x * fraction, a.y * (1 - fraction) + b.y * fraction,
                 a.z * (1 - fraction) + b.z * fraction, 1.0f};
  const uint8_t phase = e->parameters[kPhase];
  e->colour = (e->colour & 0xff000000) | (kColours[phase & 31] & 0xffffff);
  e->parameters[kPhase] = uint8_t((phase + 1) & 31);
  return 0;
}

void ascr_c0d_wisp_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      generator(e);
      return;
    case 1:
      wisp(e);
      return;
    case 2:
      glow(e);
      return;
    default:
      return;
  }
}

void ascr_c0d_main() {
  if (g_AreaState.step != 0) {
    wave_control_c0d();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  effect_set_draw_range(kDrawRange);
  // The path must be built before the generator can send out a wisp, since every wisp position
  // comes from g_path.
  ascr_c0d_path_build();
  if (EffectInstance* g = effect_create(kGeneratorId, kGeneratorCategory))
    g->update = effect_routine_id(ascr_c0d_wisp_update);
  ascr_ambient_start(kSounds, std::size(kSounds));
  wp7e_area_spawn();
}
