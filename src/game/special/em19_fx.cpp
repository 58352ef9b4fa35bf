// em19's effect behaviours: the glow along its orbs, the beam and the defeat ring's waves, disc,
// band and sparks. Instances of family 0xff whose update switches on the id's kind byte.
#include "game/special/em19_fx.h"

#include <algorithm>
#include <cstddef>

#include "base/heap.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Creates and steps the short-lived effect instances of one enemy: an orb's glow, a travelling
// beam, an expanding ring and a warp. The spawners at the end build an instance through make,
// which packs the kind into the id's top byte and names em19fx_update as its routine; that
// function reads the byte back and runs the matching step. A step keeps its progress in the
// instance's state bytes and parameter block, sets itself up in phase 0 and flags itself when
// finished. Glow, beam, wave and warp steps also spawn further instances or pool particles. Owners
// are checked before use, because the followed object can go away first.
constexpr uint32_t kCategory = 0x40000;
constexpr uint8_t kFamily = 0xff;
constexpr uint16_t kOwnerRemoved = 0x18;  // of the followed object's flags
constexpr uint16_t kObjShown = 0x2;
constexpr uint8_t kRoutineEnding = 2;

enum Kind : uint8_t {
  kOrbGlow = 0,
  kOrbPoint = 1,
  kOrbMote = 2,
  kRingWave = 8,
  kRingDisc = 9,
  kRingBand = 10,
  kRingSpark = 11,
  kBeam = 16,
  kBeamSpark = 17,
  kWarpColumn = 20,
  kWarpSwirl = 21,
};
// The bank becomes the low bits of the id built by make, so a wrong value here changes the id but
// not which step runs. Kinds with no case of their own, namely the ring's wave, disc and band,
// take 48.
constexpr uint8_t bank_of(uint8_t kind) {
  switch (kind) {
    case kOrbGlow:
      return 0;
    case kOrbPoint:
    case kBeam:
      return 1;
    case kOrbMote:
    case kBeamSpark:
      return 3;
    case kRingSpark:
      return 5;
    case kWarpColumn:
    case kWarpSwirl:
      return 2;
    default:
      return 48;
  }
}

constexpr uint32_t kGlowSound = 0x32001902, kWaveSound = 0x40001902, kBeamSound = 0x2e001902;
constexpr uint32_t kWaveBuffer = 3840, kFlatBuffer = 960;
constexpr uint32_t kOverlayWave = 0x180, kOverlayBand = 0x800;
constexpr uint8_t kHoldForever = 0xff;

// em19fx_draw reads this block by byte offset: second at 13, band_alpha at 14 and cur_radius at
// 24. Moving or resizing a field before those needs the same change in the draw code, which has no
// check of its own.
struct Params {
  uint8_t shape;
  uint8_t lit;  // the glow: points lit; the others a frame counter; the beam its timer
  uint8_t point;
  uint8_t immediate;
  ColorCycle cycle;
  uint8_t hold_time;
  uint8_t second;
  uint8_t band_alpha;
  uint8_t pad;
  float limit, speed, cur_radius;
  uint16_t sweep_step;
  uint16_t pad2;
};
// The struct is laid over the instance's raw parameter bytes, so it must match their size exactly.
static_assert(sizeof(Params) == sizeof(EffectInstance::parameters));

Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }

// The warp's column (timer, column) and swirl (timer, rise, hold, fade divisor and step).
struct WarpParams {
  // timer has to stay first: the column's draw copies it from offset 0 to work out its brightness.
  uint16_t timer, rise, hold_frames, fade_div;
  uint8_t fade_step;
  uint8_t column;
  uint8_t pad[22];
};
static_assert(sizeof(WarpParams) == sizeof(EffectInstance::parameters));
WarpParams& warp_params(EffectInstance* e) { return *reinterpret_cast<WarpParams*>(e->parameters); }
// Phase 0 stands for setup in the steps that use it. make does not write it, so a new instance
// must arrive with state zeroed.
uint8_t& phase(EffectInstance* e) { return e->state[0]; }
uint8_t& sub(EffectInstance* e) { return e->state[1]; }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
// Only raises a flag; the calling step keeps running unless it returns, and some steps do finish
// their update after this.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// The in-place word A's draws: bits of a fresh step and the fraction table.
uint32_t draw() { return frand_step(g_System.fast_random[0]); }
// The mask must be a power of two less one to give an even range: 31 yields 0 to 31, 0xfff yields
// 0 to 4095.
uint32_t bits(uint32_t mask) { return (draw() >> 8) & mask; }
float u() { return frand_value(draw(), 8); }
// a is the full width of the spread, not the half: jitter(20) centres on 0 and reaches about 10
// either way.
float jitter(float a) { return (u() - 0.5f) * a; }
Vec4 jitter3(float a) {
  // Separate initialisers fix the draw order as x, y, z, which keeps the random sequence
  // repeatable.
  const float x = jitter(a), y = jitter(a), z = jitter(a);
  return Vec4{x, y, z, 0.0f};
}
// w is forced to 1 whatever the inputs hold, so offsets with w 0 can be added to positions.
Vec4 plus(const Vec4& p, const Vec4& d) { return Vec4{p.x + d.x, p.y + d.y, p.z + d.z, 1.0f}; }

// ---- The orb shapes (y, z) and the colour tables ----

struct YZ {
  float y, z;
};
// The glow lights points by index, so the order of the entries is the order in which the orb
// lights up.
constexpr YZ kShape0[9] = {{-47, 30}, {-40, 15}, {-25, 0}, {-15, -5}, {0, -5},
                           {15, -5},  {25, 0},   {40, 15}, {47, 30}};
constexpr YZ kShape1[16] = {{100, 0}, {85, 0},  {70, 0},   {55, 0},  {40, 0},  {25, 0},
                            {10, 0},  {-5, 0},  {-20, 0},  {-35, 0}, {-50, 0}, {-65, 0},
                            {-80, 0}, {-95, 0}, {-115, 0}, {-60, 0}};
constexpr YZ kShape2[25] = {
    {-110, 0}, {-95, 0}, {-80, 0},  {-65, 0}, {-50, 0},   {-35, 0},  {-20, 0},  {-5, 0},  {10, 0},
    {25, 0},   {40, 0},  {25, -25}, {25, 25}, {40, -30},  {40, 30},  {55, -35}, {55, 35}, {70, -30},
    {70, 0},   {70, 30}, {85, -25}, {85, 25}, {100, -20}, {100, 20}, {75, 0}};
struct Shape {
  const YZ* points;
  uint8_t count;
};
// Each count must equal its array's length, since orb_point and orb_glow wrap and loop by it.
constexpr Shape kShapes[3] = {{kShape0, 9}, {kShape1, 16}, {kShape2, 25}};

constexpr uint32_t kTableA[32] = {
    0x1d2414, 0x1c2313, 0x1c2213, 0x1b2212, 0x1b2112, 0x1b2011, 0x1a2011, 0x1a1f10,
    0x1a1f10, 0x191e10, 0x191d0f, 0x181d0f, 0x181c0e, 0x181b0e, 0x171b0d, 0x171a0d,
    0x171a0d, 0x171a0d, 0x171b0d, 0x181b0e, 0x181c0e, 0x181d0f, 0x191d0f, 0x191e10,
    0x1a1f10, 0x1a1f10, 0x1a2011, 0x1b2011, 0x1b2112, 0x1b2212, 0x1c2213, 0x1c2313};
constexpr uint32_t kTableB[32] = {
    0x1d2414, 0x1d2414, 0x1d2414, 0x1d2414, 0x1d2414, 0x1c2313, 0x1c2212, 0x1c2211,
    0x1c2111, 0x1c2010, 0x1d200f, 0x1c1f0e, 0x1c1e0e, 0x1c1e0d, 0x1c1d0c, 0x1c1c0b,
    0x1d1c0b, 0x1c1b0a, 0x1c1a0a, 0x1c1a0a, 0x1b190a, 0x1b1809, 0x1b1809, 0x1a1709,
    0x1a1709, 0x1a1608, 0x191508, 0x191508, 0x191408, 0x181307, 0x181307, 0x181207};
constexpr uint32_t kTableC[32] = {
    0x321f1a, 0x311e19, 0x301d19, 0x2f1c18, 0x2e1b18, 0x2d1a17, 0x2d1917, 0x2c1816,
    0x2b1716, 0x2a1615, 0x291515, 0x291414, 0x281314, 0x271213, 0x261113, 0x251012,
    0x251012, 0x240f12, 0x230e11, 0x220d11, 0x210c10, 0x200b10, 0x200a0f, 0x1f090f,
    0x1e080e, 0x1d070e, 0x1c060d, 0x1c050d, 0x1b040c, 0x1a030c, 0x19020b, 0x18010b};

// The tables in console memory, where the cycles point (carved again after memory is emptied).
struct Tables {
  uint32_t a[32], b[32], c[32];
};
const uint32_t* table(uint8_t which) {
  static Tables* t = nullptr;
  // The static pointer outlives a wipe of console memory, so the first word is compared as a mark
  // that the copy is still there. If it differs, all three tables are carved and copied again. A
  // failed allocation returns null and leaves the pointer null, so the next call tries once more.
  if (t == nullptr || t->a[0] != kTableA[0]) {
    t = emu::console_static<Tables>(1);
    if (t == nullptr) return nullptr;
    std::copy(std::begin(kTableA), std::end(kTableA), t->a);
    std::copy(std::begin(kTableB), std::end(kTableB), t->b);
    std::copy(std::begin(kTableC), std::end(kTableC), t->c);
  }
  return which == 0 ? t->a : which == 1 ? t->b : t->c;
}

constexpr uint8_t kCycleStart = 0x71;  // delay 1, 32 entries, running, no loop
// Needs the table twice: rgb_table is the console copy, which the cycle can point at, and first is
// the program's own array, read for the opening colour. The alpha byte is kept, so callers must
// set alpha before calling.
void cycle_start(EffectInstance* e, const uint32_t* rgb_table, const uint32_t* first) {
  ColorCycle& c = params(e).cycle;
  c = ColorCycle{kCycleStart, 2, 1, 0, emu::cptr<uint32_t>(const_cast<uint32_t*>(rgb_table))};
  e->colour = (e->colour & 0xff000000u) | (first[0] & 0x00ffffffu);
}
bool cycle_running(const EffectInstance* e) {
  return (reinterpret_cast<const Params*>(e->parameters)->cycle.flags & kColorCycleRunning) != 0;
}
// Replaces the low 24 bits only, leaving alpha to whoever fades the instance.
void cycle_colour(EffectInstance* e) {
  const uint32_t rgb = ascr_color_cycle_step(&params(e).cycle);
  e->colour = (e->colour & 0xff000000u) | (rgb & 0x00ffffffu);
}

// The instance's frame cursor on a record of the list (the first when the data lacks it).
void frames(EffectInstance* e, uint32_t list, uint32_t record) {
  uint32_t at = effect_frame_record(e, list, record);
  if (at == 0) at = effect_frame_record(e, list, 0);
  if (at == 0) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

EffectInstance* make(uint8_t kind, uint32_t category = kCategory) {
  // For the beam this gives 1 | 0xff0000 | 16 << 24 = 0x10ff0001, from which kind_of takes 16
  // again.
  const EffectId id = uint32_t(bank_of(kind)) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
  EffectInstance* e = effect_create(id, category);
  if (e != nullptr) e->update = effect_routine_id(em19fx_update);
  return e;
}

// ---- The orb ----

bool orb_gone(EffectInstance* e) {
  GameObject* orb = e->owner2.get();
  if (orb == nullptr) return true;
  if (orb->flags & kOwnerRemoved) {
    e->owner2 = nullptr;
    return true;
  }
  return false;
}
// Shape point i of the orb in the world: its position plus the point turned by its model's
// joint 0.
Vec4 orb_point(const GameObject* orb, uint8_t shape, uint8_t i) {
  const Shape& s = kShapes[shape % 3];
  const YZ& p = s.points[i % s.count];
  Vec4 v{0.0f, p.y, p.z, 0.0f};
  if (const Model* m = orb->model.get())
    if (const Mat4* j = model_world_matrix(m, 0)) Vu0ApplyMatrix(v, *j, Vec4{0.0f, p.y, p.z, 0.0f});
  return plus(orb->position, v);
}

// The point index is stored so that a kOrbPoint child can work out its place again as the orb
// moves. May return null, and the caller then skips that child.
EffectInstance* orb_child(uint8_t kind, GameObject* orb, uint8_t shape, uint8_t point) {
  EffectInstance* c = make(kind);
  if (c == nullptr) return nullptr;
  c->owner2 = orb;
  Params& p = params(c);
  p.shape = shape;
  p.point = point;
  p.lit = 0;
  return c;
}

// Lights one shape point an update, two kOrbPoint children each, and every fourth update drops a
// mote at each point lit so far. With shape 0 (9 points) the children come on updates 1 to 9,
// while motes number 0 on update 1, 4 on update 5, 8 on update 9 and 9 from update 13. With
// immediate set, the first update makes all 18 children and 9 motes.
void orb_glow(EffectInstance* e) {
  if (orb_gone(e)) {
    end(e);
    return;
  }
  GameObject* orb = e->owner2.get();
  Params& p = params(e);
  const uint8_t n = kShapes[p.shape % 3].count;
  if (p.lit < n) {
    const uint8_t last = p.immediate ? uint8_t(n - 1) : p.lit;
    for (uint8_t i = p.lit; i <= last; ++i) {
      for (int twice = 0; twice < 2; ++twice) {
        EffectInstance* c = orb_child(kOrbPoint, orb, p.shape, i);
        if (c == nullptr) continue;
        const Vec4 j = jitter3(20.0f);
        c->position = plus(orb_point(orb, p.shape, i), j);
        // prev_position holds the random offset here, not a former place; orb_point_step adds it
        // to the orb's point on every update.
        c->prev_position = j;
      }
    }
    // Skips the counter to the end, so the next update does not light the points again and the
    // motes below cover the whole shape at once.
    if (p.immediate) p.lit = n;
  }
  if (sub(e) == 0) {
    for (uint8_t j = 0; j < p.lit; ++j)
      if (EffectInstance* c = orb_child(kOrbMote, orb, p.shape, j))
        c->position = plus(orb_point(orb, p.shape, j), jitter3(40.0f));
  }
  sub(e) = uint8_t((sub(e) + 1) & 3);
  // Only the glow itself ends here. Its points watch the orb on their own and fade or vanish by
  // their own rules.
  if (orb->routine == kRoutineEnding || !(orb->flags & kObjShown)) {
    end(e);
    return;
  }
  p.lit = std::min<uint8_t>(uint8_t(p.lit + 1), n);
}

// Keeps one sprite fixed to its shape point while the orb moves and turns. Once the orb's routine
// is ending, the sprite loses 2 alpha an update until it is gone.
void orb_point_step(EffectInstance* e) {
  if (orb_gone(e)) {
    end(e);
    return;
  }
  GameObject* orb = e->owner2.get();
  Params& p = params(e);
  if (phase(e) == 0) {
    e->flags |= 0x7;
    e->blend = 0;
    // Alpha starts between 96 and 127, so points lit together fade out over different spans.
    e->colour = (0x60u + bits(31)) << 24;
    if (const uint32_t* t = table(0)) cycle_start(e, t, kTableA);
    e->draw_kind = 1;
    e->rotation = uint16_t(bits(0xfff));
    e->scale = uint16_t(208 + bits(127));
    p.lit = 0;
    e->depth_bias = -10;
    frames(e, 4 + bits(1), bits(7));
    phase(e) = 1;
  }
  if (phase(e) == 1 && orb->routine == kRoutineEnding) phase(e) = 2;
  if (phase(e) == 2) {
    const uint8_t a = uint8_t(e->colour >> 24);
    // The test stops an odd alpha from wrapping below 0. A start of 96 takes 48 updates and 127
    // takes 64, the last one going from 1 to 0.
    const uint8_t next = a > 1 ? uint8_t(a - 2) : 0;
    e->colour = (e->colour & 0x00ffffffu) | uint32_t(next) << 24;
    if (next == 0) end(e);
  }
  e->position = plus(orb_point(orb, p.shape, p.point), e->prev_position);
  // lit is reused as a count of updates with the orb hidden. It is not reset when the orb shows
  // again, so the second hidden update ends the point even if the two are apart.
  if (!(orb->flags & kObjShown) && ++p.lit >= 2) end(e);
  // Needs both the running and the loop bit, unlike the mote and the beam, which step their colour
  // on the running bit alone.
  if ((p.cycle.flags & (kColorCycleRunning | kColorCycleLoop)) ==
      (kColorCycleRunning | kColorCycleLoop))
    cycle_colour(e);
}

// Unlike the points, a mote does not follow the orb: its place was set at spawn, and it gets an
// acceleration along y at setup. Here only its colour advances, though it still ends with the orb.
void orb_mote(EffectInstance* e) {
  if (orb_gone(e)) {
    end(e);
    return;
  }
  if (phase(e) == 0) {
    e->flags |= 0x1f;
    e->blend = 0;
    e->draw_kind = 0;
    e->colour = (0x60u + bits(31)) << 24;
    if (const uint32_t* t = table(1)) cycle_start(e, t, kTableB);
    e->rotation = uint16_t(bits(1));
    e->scale = uint16_t(255 + bits(127));
    e->depth_bias = -10;
    frames(e, 3, bits(7));
    e->acceleration = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    phase(e) = 1;
  }
  if (cycle_running(e)) cycle_colour(e);
}

// ---- The beam ----

void beam(EffectInstance* e) {
  Params& p = params(e);
  if (phase(e) == 0) {
    e->flags |= 0x7;
    e->colour = 0x7fu << 24;
    if (const uint32_t* t = table(2)) cycle_start(e, t, kTableC);
    e->blend = 0;
    e->draw_kind = 1;
    e->rotation = uint16_t(bits(0xfff));
    e->scale = uint16_t(384 + bits(255));
    p.lit = 0;
    e->depth_bias = 0;
    frames(e, 0, bits(7));
    phase(e) = 1;
  }
  if (phase(e) == 1) {
    // prev_position is the step per update, a tenth of the whole path, as em19fx_spawn_beam stored
    // it.
    e->position = plus(e->position, e->prev_position);
    if (++p.lit == 10) {
      phase(e) = 2;
      // The same counter times both phases, so it must return to 0 on arrival.
      p.lit = 0;
      se_request(kBeamSound, 0, &e->position, 0, 0, 0, 0);
    }
  } else if (phase(e) == 2 && ++p.lit >= 20) {
    end(e);
  }
  if (cycle_running(e)) cycle_colour(e);
  // Read after the phase change, so the arrival update already sheds the larger burst: updates 1
  // to 9 give 5 sparks each and updates 10 to 30 give 15 each, 360 in all if every one can be
  // created.
  const bool head = phase(e) == 1;
  for (int i = 0; i < (head ? 5 : 15); ++i) {
    EffectInstance* s = make(kBeamSpark);
    if (s == nullptr) continue;
    // The trail scatters evenly about the head, while the standing beam's sparks rise only to
    // positive y, up to about 150, over a base about 100 wide.
    const Vec4 d = head ? jitter3(50.0f) : Vec4{jitter(100.0f), u() * 150.0f, jitter(100.0f), 0};
    s->position = plus(e->position, d);
    s->scale = uint16_t((head ? 320 : 576) + bits(127));
  }
}

// Takes its place and scale from beam, so the setup here must leave both alone. It follows no
// owner.
void beam_spark(EffectInstance* e) {
  if (phase(e) == 0) {
    e->flags |= 0x1f;
    e->colour = 0x60u << 24;
    if (const uint32_t* t = table(2)) cycle_start(e, t, kTableC);
    e->blend = 0;
    e->draw_kind = 0;
    e->rotation = uint16_t(bits(1));
    e->depth_bias = 0;
    frames(e, 7, bits(7));
    e->velocity = Vec4{0.0f, u() * 2.0f, 0.0f, 0.0f};
    phase(e) = 1;
  }
  if (cycle_running(e)) cycle_colour(e);
}

// ---- The ring ----

bool take_buffer(EffectInstance* e, uint32_t bytes) {
  void* b = heap_alloc(game_heap(), bytes, 16);
  if (b == nullptr) return false;
  e->buffer = emu::to_addr(b);
  return true;
}

// Counts the hold down (0xff holds for ever); true once it has run out.
bool held(Params& p) {
  if (p.hold_time == kHoldForever) return false;
  if (p.hold_time > 0) --p.hold_time;
  return p.hold_time == 0;
}
// Shrinks by the speed; true once below it (the effect then ends).
bool shrunk(Params& p) {
  if (p.cur_radius >= p.speed) {
    p.cur_radius -= p.speed;
    return false;
  }
  return true;
}

void ring_spark_at(const Vec4& point) {
  EffectInstance* s = make(kRingSpark);
  if (s == nullptr) return;
  params(s).lit = 0;
  s->position = plus(point, jitter3(40.0f));
}

// Grows to the limit, sweeps the dome open, holds, then shrinks. angle_y is the dome's opening
// angle rather than a heading; the draw divides it among the dome's bands, so the dome stays flat
// until the sweep begins.
void ring_wave(EffectInstance* e) {
  Params& p = params(e);
  g_EffectManager.work.overlay_mask |= kOverlayWave;
  if (phase(e) == 0) {
    if (!take_buffer(e, kWaveBuffer)) {
      end(e);
      return;
    }
    e->flags |= 1;
    phase(e) = 1;
    e->colour = 0x4f7f7f7f;
    // The draw takes the dome's alpha from here, not from the colour: 79 / 8 = 9 is lost per band,
    // giving 70 for the lowest band and 7 for the eighth.
    p.band_alpha = 79;
    e->draw_kind = 0;
    e->blend = 0;
    e->angle_y = 0;
    e->depth_bias = -100;
  }
  switch (phase(e)) {
    case 1:
      p.cur_radius += p.speed;
      if (p.cur_radius >= p.limit) {
        p.cur_radius = p.limit;
        p.sweep_step = 17;
        phase(e) = 2;
      }
      break;
    case 2:
      e->angle_y = int16_t(e->angle_y + p.sweep_step);
      // 1024 is a quarter of the 4096-unit turn. At 17 an update, 60 updates reach 1020 and the
      // 61st would give 1037, so it is clamped to 1024.
      if (e->angle_y > 1024) {
        e->angle_y = 1024;
        phase(e) = 3;
      }
      break;
    case 3:
      if (held(p)) phase(e) = 4;
      break;
    default:
      if (shrunk(p)) {
        end(e);
        return;
      }
      break;
  }
  // Sparks wait until the dome is fully open, then come ten an update through the hold and the
  // shrinking.
  if (phase(e) < 3) return;
  for (int i = 0; i < 10; ++i) {
    Mat4 rx, ry;
    calc_rot_matrix_x(rx, int32_t(rand_int32() & 1023));
    calc_rot_matrix_y(ry, int32_t(rand_int32() & 0xfff));
    // A point at the radius on the z axis is tilted about x by up to a quarter turn, then turned
    // about y by any angle. That order scatters the sparks over the dome; swapping the turns would
    // not.
    Vec4 v{0.0f, 0.0f, -p.cur_radius, 0.0f};
    Vu0ApplyMatrix(v, rx, v);
    Vu0ApplyMatrix(v, ry, v);
    ring_spark_at(plus(e->position, v));
  }
}

// The disc and the band: grow to the limit, hold, shrink.
void ring_flat(EffectInstance* e, bool band) {
  Params& p = params(e);
  if (phase(e) == 0) {
    if (!take_buffer(e, kFlatBuffer)) {
      end(e);
      return;
    }
    e->flags |= 1;
    e->draw_kind = 0;
    e->blend = 0;
    e->colour = band ? 0x7f787050 : 0x7f010101;
    e->depth_bias = band ? -70 : 0;
    phase(e) = 1;
  }
  // Raised on each update after the buffer is secured, while the disc raises no overlay bit.
  if (band) g_EffectManager.work.overlay_mask |= kOverlayBand;
  switch (phase(e)) {
    case 1:
      p.cur_radius += p.speed;
      if (p.cur_radius >= p.limit) {
        // The band keeps its overshoot: with limit 100 and speed 30, the disc starting from 0
        // stops at exactly 100, while the band starting from 3 goes 33, 63, 93 and holds at 123.
        if (!band) p.cur_radius = p.limit;
        phase(e) = 2;
      }
      break;
    case 2:
      if (held(p)) phase(e) = 3;
      break;
    default:
      if (shrunk(p)) end(e);
      break;
  }
}

// Lives for two updates and picks a new rotation and one of two frame lists on each, which makes
// it flicker.
void ring_spark(EffectInstance* e) {
  Params& p = params(e);
  if (phase(e) == 0) {
    e->flags |= 0x7;
    e->blend = 0;
    e->draw_kind = 1;
    e->colour = 0x7f7f7f7f;
    e->scale = uint16_t(127 + bits(255));
    e->depth_bias = -10;
    phase(e) = 1;
  }
  e->rotation = uint16_t(bits(0xfff));
  frames(e, 3 + bits(1), 0);
  if (++p.lit >= 2) end(e);
}

// Shared start of the wave, disc and band. These need em19fx_draw because they are built from
// polygons; the sparks leave draw unset. Null means no instance was created.
EffectInstance* ring_part(uint8_t kind, const Vec4& point, float radius, float speed, float limit,
                          uint8_t hold) {
  EffectInstance* e = make(kind);
  if (e == nullptr) return nullptr;
  e->draw = effect_routine_id(em19fx_draw);
  e->position = Vec4{point.x, point.y, point.z, 1.0f};
  Params& p = params(e);
  p.cur_radius = radius;
  p.speed = speed;
  p.limit = limit;
  p.hold_time = hold;
  return e;
}

// ---- The warp ----

constexpr uint32_t kWarpSound = 0x2f001902, kWarpEndSound = 0x30001902;
constexpr uint16_t kColumnFrames = 90;
constexpr int16_t kColumnTurn = 40;
constexpr uint16_t kSwirlEnding = 0x1000;
constexpr uint8_t kSwirlJoint = 10;

// The warp follows owner, not the owner2 used by the orb's effects, and leaves the reference in
// place.
bool owner_gone(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return o == nullptr || (o->flags & kOwnerRemoved) != 0;
}
// Row 3 of the world matrix is the joint's translation. Without a model or matrix the object's own
// position stands in.
Vec4 joint_world(const GameObject* o, uint32_t j) {
  if (const Model* m = o->model.get())
    if (const Mat4* w = model_world_matrix(m, j)) return w->row[3];
  return o->position;
}

// Follows the owner while turning, for 90 updates, and ends on the 91st.
void warp_column(EffectInstance* e) {
  if (owner_gone(e)) {
    end(e);
    return;
  }
  GameObject* owner = e->owner.get();
  WarpParams& p = warp_params(e);
  if (phase(e) == 0) {
    e->draw = effect_routine_id(em19fx_draw);
    e->flags = 1;
    e->colour = 0;
    p.timer = 0;
    frames(e, 5, 0);
    phase(e) = 1;
    // Three of the six columns start a swirl, each with its own particle pool. These times give 20
    // updates of rise and 60 of hold.
    if (p.column < 3) {
      if (EffectInstance* s = make(kWarpSwirl, e->category)) {
        s->position = e->position;
        s->owner = owner;
        WarpParams& q = warp_params(s);
        q.rise = 20;
        q.hold_frames = 60;
        q.fade_div = 20;
      }
    }
  } else if (++p.timer == kColumnFrames) {
    // Column 0 alone plays the closing sound and spawns the impact, so a warp gives them once
    // rather than six times.
    if (p.column == 0) {
      se_request(kWarpEndSound, 0, &owner->position, 0, 0, 0, 0);
      const Vec4 at = joint_world(owner, kSwirlJoint);
      fx08_spawn_impact(&at, e->category, 0, 0);
    }
    end(e);
    return;
  }
  e->angle_y = int16_t(e->angle_y + kColumnTurn);
  // Replaces the spawn position from the first update on, so the column moves with its owner.
  e->position = owner->position;
}

// The swirl whose particles the pool walk steps.
EffectInstance* g_swirl = nullptr;

// A swirl particle: the pool's links, its state and colour cursor, the fades, then the sprite.
struct SwirlParticle {
  uint16_t prev, next, index;
  uint8_t state;
  uint8_t hue;
  uint8_t fade_in, fade_out, alpha_max;
  uint8_t pad[5];
  uint8_t turned, frames_left, blend, palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale, rotation;
  Vec4 pos, vel;
};
static_assert(offsetof(SwirlParticle, turned) == offsetof(SpriteParticle, turned));
static_assert(offsetof(SwirlParticle, colour) == offsetof(SpriteParticle, colour));
static_assert(offsetof(SwirlParticle, pos) == offsetof(SpriteParticle, position));
static_assert(sizeof(SwirlParticle) == 64);

constexpr uint32_t kSwirlColours[32] = {
    0x20816d, 0x228064, 0x25805c, 0x288054, 0x2a804c, 0x2d8043, 0x30803b, 0x338033,
    0x35802b, 0x3a7f23, 0x457e1f, 0x507d1a, 0x597b18, 0x5d731d, 0x616b22, 0x646328,
    0x685b2d, 0x6c5332, 0x6f4b37, 0x73433d, 0x773b42, 0x7a3347, 0x7b3249, 0x773c45,
    0x734542, 0x704e3e, 0x6c583a, 0x62603e, 0x556648, 0x486d51, 0x3a735a, 0x2d7a63};

uint8_t alpha_of(uint32_t c) { return uint8_t(c >> 24); }
void alpha_set(uint32_t& c, uint32_t a) { c = (c & 0x00ffffffu) | (a & 0xff) << 24; }

}  // namespace

// Called once per live particle on each update of the swirl, after any new one is emitted.
// Returning 0 gives the particle up, and the swirl ends once none are left.
int32_t em19fx_swirl_particle(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SwirlParticle*>(entry);
  const bool ending = g_swirl != nullptr && (g_swirl->flags & kSwirlEnding) != 0;
  if (p->state == 0) p->state = 1;
  if (p->state == 1) {
    // Summed in 32 bits, so the result cannot wrap past 255 before it meets alpha_max.
    const uint32_t a = alpha_of(p->colour) + p->fade_in;
    if (a >= p->alpha_max) {
      alpha_set(p->colour, p->alpha_max);
      p->state = 2;
    } else {
      alpha_set(p->colour, a);
    }
  }
  // Checked before state 3 runs, so fading starts on the very update that marks the swirl as
  // ending.
  if ((p->state == 1 || p->state == 2) && ending) p->state = 3;
  if (p->state == 3) {
    // Comparing first prevents a wrap below 0. With a step of 3, alpha 64 falls to 1 in 21 updates
    // and the particle is freed on the 22nd.
    if (alpha_of(p->colour) <= p->fade_out) return 0;
    alpha_set(p->colour, alpha_of(p->colour) - p->fade_out);
  }
  p->pos = plus(p->pos, p->vel);
  p->colour = (p->colour & 0xff000000u) | kSwirlColours[p->hue & 31];
  p->hue = uint8_t((p->hue + 1) & 31);
  return 1;
}

namespace {

// Adds one particle at the owner's joint 10. With no pool or no free entry it adds nothing, and
// the swirl carries on.
void swirl_emit(EffectInstance* e, const GameObject* owner) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  auto* p = pool != nullptr ? reinterpret_cast<SwirlParticle*>(particle_alloc(pool)) : nullptr;
  if (p == nullptr) return;
  p->state = 0;
  // A random starting hue puts particles at different places in the same 32-colour loop.
  p->hue = uint8_t(bits(31));
  p->fade_in = 16;
  p->fade_out = warp_params(e).fade_step;
  p->alpha_max = 64;
  p->turned = 1;
  const uint32_t at = effect_frame_record(e, 5, 0);
  p->frame = emu::cptr<EffectFrameRecord>(at);
  // The frame may be missing from the data, and its duration must not be read through a null
  // address.
  p->frames_left = at != 0 ? p->frame->duration : 0;
  p->colour = 0x7f000000;
  p->scale = uint16_t(16 + bits(7));
  p->rotation = uint16_t(bits(0xfff));
  p->pos = joint_world(owner, kSwirlJoint);
  p->pos.w = 1.0f;
  p->vel = jitter3(3.0f);
}

// Emits a particle an update through a rise and a hold, told apart by sub, then lets the rest
// fade. The 20 and 60 set by the column give 80 particles.
void warp_swirl(EffectInstance* e) {
  if (owner_gone(e)) {
    end(e);
    return;
  }
  const GameObject* owner = e->owner.get();
  e->position = owner->position;
  WarpParams& p = warp_params(e);
  if (phase(e) == 0) {
    if (particle_pool_create(e, 4, 256) == 0) {
      end(e);
      return;
    }
    e->flags |= 1;
    // The divisor should not exceed 64: 20 gives a step of 3, but 65 would give 0 and the
    // particles would never fade, leaving the swirl waiting. A divisor of 0 clears them in one
    // step.
    p.fade_step = uint8_t(p.fade_div != 0 ? 64 / p.fade_div : 64);
    e->depth_bias = 0;
    p.timer = 0;
    phase(e) = 1;
  }
  if (phase(e) == 1) {
    if (sub(e) == 0) {
      if (p.timer < p.rise) ++p.timer;
      if (p.timer >= p.rise) {
        p.timer = p.hold_frames;
        sub(e) = 1;
        if (p.hold_frames == 0) {
          e->flags |= kSwirlEnding;
          phase(e) = 2;
        }
      }
    } else if (p.timer > 0 && --p.timer == 0) {
      // The flag goes up before the last particle is emitted, so that particle starts fading on
      // its first step.
      e->flags |= kSwirlEnding;
      phase(e) = 2;
    }
    swirl_emit(e, owner);
  }
  g_swirl = e;
  const int32_t live =
      particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), em19fx_swirl_particle);
  g_swirl = nullptr;
  // An empty pool alone does not end the swirl; the flag shows that no more particles are due.
  if (live == 0 && (e->flags & kSwirlEnding)) end(e);
}

}  // namespace

// make registers this routine for every kind it creates, so a new kind needs a case here, and an
// unknown one simply does nothing.
void em19fx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case kOrbGlow:
      orb_glow(e);
      break;
    case kOrbPoint:
      orb_point_step(e);
      break;
    case kOrbMote:
      orb_mote(e);
      break;
    case kRingWave:
      ring_wave(e);
      break;
    case kRingDisc:
      ring_flat(e, false);
      break;
    case kRingBand:
      ring_flat(e, true);
      break;
    case kRingSpark:
      ring_spark(e);
      break;
    case kBeam:
      beam(e);
      break;
    case kBeamSpark:
      beam_spark(e);
      break;
    case kWarpColumn:
      warp_column(e);
      break;
    case kWarpSwirl:
      warp_swirl(e);
      break;
    default:
      break;
  }
}

// A null orb gives no sound, and the instance ends on its first update when orb_gone finds no
// owner.
void em19fx_spawn_orb_glow(GameObject* orb, uint8_t shape, uint8_t immediate) {
  EffectInstance* e = make(kOrbGlow);
  if (e == nullptr) return;
  e->owner2 = orb;
  Params& p = params(e);
  p.shape = shape;
  p.lit = 0;
  p.immediate = immediate;
  if (immediate == 0 && orb != nullptr) se_request(kGlowSound, 0, &orb->position, 0, 0, 0, 0);
}

void em19fx_spawn_beam(const Vec4& point, const Vec4& target) {
  EffectInstance* e = make(kBeam);
  if (e == nullptr) return;
  e->position = Vec4{point.x, point.y, point.z, 1.0f};
  e->prev_position = Vec4{(target.x - point.x) * 0.1f, (target.y - point.y) * 0.1f,
                          (target.z - point.z) * 0.1f, 0.0f};
}

// The first wave starts at radius 2 and the second at 0, so they do not coincide while growing;
// second also selects another part of the texture in the draw. The sound is requested even if no
// instance could be made.
void em19fx_spawn_ring_wave(const Vec4& point, float speed, float limit, uint8_t hold,
                            uint8_t second) {
  if (EffectInstance* e = ring_part(kRingWave, point, second ? 0.0f : 2.0f, speed, limit, hold))
    params(e).second = second;
  se_request(kWaveSound, 0, &point, 0, 0, 0, 0);
}

void em19fx_spawn_ring_disc(const Vec4& point, float speed, float limit, uint8_t hold) {
  ring_part(kRingDisc, point, 0.0f, speed, limit, hold);
}

void em19fx_spawn_ring_band(const Vec4& point, float speed, float limit, uint8_t hold) {
  ring_part(kRingBand, point, 3.0f, speed, limit, hold);
}

// Takes limit before speed, while the part spawners take speed before limit. Both are floats, so
// the compiler will not catch a swap.
void em19fx_spawn_ring(const Vec4& point, uint8_t hold, float limit, float speed) {
  em19fx_spawn_ring_wave(point, speed, limit, hold, 0);
  em19fx_spawn_ring_wave(point, speed, limit, hold, 1);
  // The extra 62 covers the 61 updates the waves spend sweeping open, a stage the disc and band
  // lack. Counted from the moment each reaches the limit, the flat parts start shrinking one
  // update after the waves.
  em19fx_spawn_ring_disc(point, speed, limit, uint8_t(hold + 62));
  em19fx_spawn_ring_band(point, speed, limit, uint8_t(hold + 62));
}

void em19fx_spawn_ring_spark(const Vec4& point) { ring_spark_at(point); }

// em19 must not be null, as its joint is read at once. A column that cannot be created is skipped
// and the others keep their places.
void em19fx_spawn_warp(EnemyObject* em19) {
  GameObject* o = em19;
  const Vec4 root = joint_world(o, 0);
  for (uint8_t i = 0; i < 6; ++i) {
    EffectInstance* e = make(kWarpColumn);
    if (e == nullptr) continue;
    e->draw = effect_routine_id(em19fx_draw);
    e->position = Vec4{root.x, root.y - 80.0f, root.z, 1.0f};
    warp_params(e).column = i;
    // 683 is a sixth of the 4096-unit turn, rounded up, so the columns start at 0, 683, 1366 and
    // on to 3415.
    e->angle_y = int16_t(i * 683);
    // Needed before the first update, since a column without an owner ends there.
    e->owner = o;
  }
  se_request(kWarpSound, 0, &root, 0, 0, 0, 0);
}
