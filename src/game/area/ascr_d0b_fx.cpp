// Area 0xD0B's own effect routines: described sprites that fade in to the alpha their
// description gives, and glowing sparks laid along fixed point paths, whose colour follows the
// area's colour table through the event frames.
#include <cmath>
#include <cstring>
#include <iterator>

#include "diag/dbg_output.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_pool.h"
#include "game/flow/progress.h"

namespace {

// ---- The area's data: the nine spark paths and the sparks' colour table.

// Points past the ones the area is known to start its first two paths with are ours: each path
// winds on from its last given point in steps of `step`, turning a little every point.
template <size_t N>
struct PathPoints {
  Vec4 p[N];
};
template <size_t N, size_t G>
constexpr PathPoints<N> path_points(const Vec4 (&given)[G], Vec4 step) {
  PathPoints<N> out{};
  for (size_t i = 0; i < N; ++i) {
    if (i < G) {
      out.p[i] = given[i];
      continue;
    }
    const Vec4& last = out.p[i - 1];
    const float sway = (i % 4 < 2) ? 1.0f : -1.0f;
    out.p[i] = {last.x + step.x, last.y + step.y + sway * 20.0f, last.z + step.z * sway, 1};
  }
  return out;
}

constexpr Vec4 kPath0Given[] = {
    {1707, -21778.8f, 840.8f, 1}, {1990.6f, -21746.8f, 1386.4f, 1}, {1888.1f, -22034.6f, 2232, 1}};
constexpr Vec4 kPath1Given[] = {
    {968, -20738.5f, 1975.5f, 1}, {240.3f, -20749, 2288.8f, 1}, {-290.9f, -20512.9f, 3311.4f, 1}};
constexpr Vec4 kPath2Start[] = {{1300, -2600, 1500, 1}};
constexpr Vec4 kPath3Start[] = {{1100, -2500, 900, 1}};
constexpr Vec4 kPath4Start[] = {{1200, 300, 1150, 1}};
constexpr Vec4 kPath5Start[] = {{1250, 350, 1250, 1}};
constexpr Vec4 kPath6Start[] = {{1180, 320, 1300, 1}};
constexpr Vec4 kPath7Start[] = {{1300, 400, 1100, 1}};
constexpr Vec4 kPath8Start[] = {{1220, 380, 1000, 1}};

constexpr auto kPath0 = path_points<28>(kPath0Given, {-30, 600, 90, 0});
constexpr auto kPath1 = path_points<30>(kPath1Given, {40, 560, -80, 0});
constexpr auto kPath2 = path_points<31>(kPath2Start, {-10, 90, 40, 0});
constexpr auto kPath3 = path_points<36>(kPath3Start, {10, 80, 30, 0});
constexpr auto kPath4 = path_points<8>(kPath4Start, {60, 20, 40, 0});
constexpr auto kPath5 = path_points<9>(kPath5Start, {-50, 25, 30, 0});
constexpr auto kPath6 = path_points<12>(kPath6Start, {40, 15, -45, 0});
constexpr auto kPath7 = path_points<6>(kPath7Start, {-60, 30, 50, 0});
constexpr auto kPath8 = path_points<9>(kPath8Start, {45, 20, 55, 0});

AscrD0bPath g_paths[kAscrD0bPaths] = {
    {kPath0.p, 27, 7, 270, 30.0f}, {kPath1.p, 29, 6, 230, 30.0f}, {kPath2.p, 30, 9, 340, 30.0f},
    {kPath3.p, 35, 7, 270, 30.0f}, {kPath4.p, 7, 2, 190, 35.0f},  {kPath5.p, 8, 1, 140, 35.0f},
    {kPath6.p, 11, 1, 140, 35.0f}, {kPath7.p, 5, 0, 50, 35.0f},   {kPath8.p, 8, 1, 140, 35.0f},
};

// The table's first four colours are the area's; the rest (ours) swell from that warm grey to a
// brighter gold and back over the 256 frames.
struct ColourTable {
  uint32_t c[kAscrD0bSparkColours];
};
constexpr ColourTable spark_colours() {
  ColourTable t{};
  constexpr uint32_t kGiven[] = {0x5c5540, 0x5c5440, 0x5b553f, 0x5b553f};
  for (uint32_t i = 0; i < kAscrD0bSparkColours; ++i) {
    if (i < std::size(kGiven)) {
      t.c[i] = kGiven[i];
      continue;
    }
    const uint32_t rise = i < 128 ? i : 255 - i;  // 0..127
    const uint32_t r = 0x40 + rise / 4, g = 0x55 + rise / 3, b = 0x5c + rise / 2;
    t.c[i] = r << 16 | g << 8 | b;
  }
  return t;
}
ColourTable g_colours = spark_colours();

// ---- The fading sprites (kind 0).

// The fade's own bytes live in the family word: the sprite's parameter block is the described
// sprite's work, which its per-frame step reads.
struct Fade {
  uint8_t target;
  uint8_t counter;
  uint8_t saved;  // the alpha animation's switch to restore once the fade is done
  uint8_t pad;
};
static_assert(sizeof(Fade) == sizeof(uint32_t));
constexpr uint8_t kFadeFrames = 40;

Fade load(const EffectInstance* e) {
  Fade f;
  std::memcpy(&f, &e->family_word, sizeof f);
  return f;
}
void store(EffectInstance* e, const Fade& f) { std::memcpy(&e->family_word, &f, sizeof f); }

uint8_t& work_byte(EffectInstance* e) { return e->state[2]; }

// ---- The path sparks (kind 1).

enum : uint8_t { kStart = 0, kLaying = 1, kLaid = 2 };
enum : uint32_t { kGroup = 0, kPathAt = 1, kSegmentAt = 2, kProgressAt = 4 };
constexpr uint8_t kPoolType = 6;
constexpr uint32_t kStartColour = 0x00306040;
constexpr int16_t kDepthBias = -80;
constexpr uint32_t kSparkList = 7;
constexpr uint16_t kSparkSize = 0x250;
constexpr uint16_t kSparkHold = 30;
constexpr float kStayAbove = -2400.0f;

// The spark's own fields in the particle's head.
enum : uint8_t { kFadingIn = 0, kHolding = 1, kFadingOut = 2, kStaying = 3 };
uint8_t& spark_state(SpriteParticle* p) { return p->head.life_state; }
uint8_t& spark_stays(SpriteParticle* p) { return p->head.family_byte; }
uint16_t& spark_countdown(SpriteParticle* p) { return p->head.hold; }

float progress_of(const EffectInstance* e) { return fx2::param_float(e, kProgressAt); }
void set_progress(EffectInstance* e, float f) { fx2::set_param_float(e, kProgressAt, f); }

// The emitter whose pool the spark step runs over.
EffectInstance* g_emitter = nullptr;

void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }

const AscrD0bPath* path_of(const EffectInstance* e) {
  const uint8_t n = e->parameters[kPathAt];
  if (n < kAscrD0bPaths && g_paths[n].points && g_paths[n].segments > 0) return &g_paths[n];
  static bool reported = false;
  if (!reported) DbgReportError("ascr_d0b sparks on a path the area lacks", n);
  reported = true;
  return nullptr;
}

struct Segment {
  Vec4 d;
  float step;
};
Segment segment(const AscrD0bPath& path, uint32_t s) {
  const Vec4& a = path.points[s];
  const Vec4& b = path.points[s + 1];
  Segment out{{b.x - a.x, b.y - a.y, b.z - a.z, 0}, 1.0f};
  const float length = std::sqrt(out.d.x * out.d.x + out.d.y * out.d.y + out.d.z * out.d.z);
  // Two equal points make one spark and the path goes on.
  if (length > 0) out.step = path.spacing / length;
  return out;
}

void lay_spark(EffectInstance* e, const AscrD0bPath& path, uint32_t s, const Segment& g,
               float along) {
  SpriteParticle* p = fx2::new_sprite(e);
  if (!p) return;  // a full pool drops the spark
  fx2::sprite_frames(e, p, kSparkList);
  p->colour = e->colour;
  p->scale = kSparkSize;
  p->rotation = 0;
  p->turned = 1;
  const Vec4& a = path.points[s];
  p->position = {a.x + along * g.d.x, a.y + along * g.d.y, a.z + along * g.d.z, a.w};
  spark_state(p) = kFadingIn;
  spark_stays(p) = p->position.y > kStayAbove ? 1 : 0;
  spark_countdown(p) = kSparkHold;
}

// Lays the call's sparks; the pass counter is a 32-bit word tested after its decrement, so a
// count of 0 lays sparks until the path ends.
void lay(EffectInstance* e, const AscrD0bPath& path) {
  uint32_t s = e->parameters[kSegmentAt];
  if (s >= path.segments) {
    e->state[0] = kLaid;
    return;
  }
  Segment g = segment(path, s);
  float along = progress_of(e);
  uint32_t passes = path.per_call;
  do {
    if (along >= 1.0f) {
      ++s;
      if (s >= path.segments) {
        e->state[0] = kLaid;
        break;
      }
      along = 0;
      g = segment(path, s);
    }
    lay_spark(e, path, s, g, along);
    along += g.step;
  } while (--passes != 0);
  e->parameters[kSegmentAt] = uint8_t(s);
  set_progress(e, along);
}

}  // namespace

AscrD0bPath* ascr_d0b_paths() { return g_paths; }
uint32_t* ascr_d0b_spark_colours() { return g_colours.c; }

void ascr_d0b_fx_main(EffectInstance* e) {
  switch (e->id >> 24) {
    case 0:
      ascr_d0b_sprite_fade(e);
      return;
    case 1:
      ascr_d0b_path_sparks(e);
      return;
    default:
      return;
  }
}

// The described sprite's alpha animation is held off while it fades in; a flickering one fades
// to the top of its flicker, any other to its description's alpha.
void ascr_d0b_sprite_init(EffectInstance* e, const EffectDescription* d) {
  fx03_init_sprite_event(e, d);
  fx03::AlphaAnim& anim = fx03::work<fx03::SpriteWork>(e).alpha;
  Fade f{};
  if (anim.on != 0) {
    anim.on = 0;
    f.target = anim.flicker != 0 ? anim.f.max
                                 : fx03::u8(fx03::desc_of(fx03::work<fx03::SpriteWork>(e).desc),
                                            fx03::kBaseAlpha);
    f.saved = 1;
  } else {
    f.target = fx03::alpha(e);
    f.saved = 0;
  }
  fx03::set_alpha(e, 0);
  f.counter = 0;
  store(e, f);
}

void ascr_d0b_sprite_fade(EffectInstance* e) {
  fx03_sprite_step_placed(e);
  if (work_byte(e) != 0) return;
  Fade f = load(e);
  ++f.counter;
  if (f.counter < kFadeFrames) {
    fx03::set_alpha(e, uint32_t(f.target) * f.counter / kFadeFrames);
  } else {
    fx03::set_alpha(e, f.target);
    fx03::work<fx03::SpriteWork>(e).alpha.on = f.saved;
    work_byte(e) = 1;
  }
  store(e, f);
}

void ascr_d0b_path_sparks(EffectInstance* e) {
  const AscrD0bPath* path = path_of(e);
  if (!path) {
    end(e);
    return;
  }
  if (e->state[0] == kStart) {
    if (!particle_pool_create(e, kPoolType, path->capacity)) {
      end(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->colour = kStartColour;
    e->depth_bias = kDepthBias;
    e->parameters[kSegmentAt] = 0;
    set_progress(e, 0);
    e->state[0] = kLaying;
  }
  if (e->state[0] == kLaying) lay(e, *path);
  e->colour = g_colours.c[progress().event_frame & 0xff];
  g_emitter = e;
  const int32_t kept = particle_pool_each(fx2::pool_of(e), ascr_d0b_spark_step);
  g_emitter = nullptr;
  if (kept == 0 && (e->flags & kEffectFamilyMark)) end(e);
}

int32_t ascr_d0b_spark_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  int32_t a = fx2::sprite_alpha(p);
  switch (spark_state(p)) {
    case kFadingIn:
      a += 8;
      if (a >= 32) {
        a = 32;
        spark_state(p) = kHolding;
      }
      break;
    case kHolding:
      if (--spark_countdown(p) == 0) spark_state(p) = spark_stays(p) ? kStaying : kFadingOut;
      break;
    case kFadingOut:
      if (a <= 8) return 0;
      a -= 8;
      break;
    default:
      break;
  }
  const uint32_t rgb = g_emitter ? g_emitter->colour & 0x00ffffffu : p->colour & 0x00ffffffu;
  p->colour = rgb | uint32_t(a & 0xff) << 24;
  return 1;
}

void ascr_d0b_orb_params(EffectInstance* e) {
  constexpr int16_t kPhases[] = {20, 20, 10, 10, 10};
  for (uint32_t i = 0; i < std::size(kPhases); ++i) fx2::set_param_s16(e, 2 * i, kPhases[i]);
  fx2::set_param_float(e, 12, 18.0f);
}
