// The marker (0x3b), whose described sprites and emitters follow it until its story flag is set,
// and the torch flame (0x51): a ring of sixteen sprites, a halo of four and a core glow that
// cycle through the torch's colour table.
#include <array>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/flame_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kCategory = 0x100000;

// The masks passed in are each one less than a power of two, so the result runs from 0 to the mask
// inclusive: a mask of 7 gives 0 to 7.
uint32_t draw_bits(uint32_t mask) { return shatter_draw(1) & mask; }

// The translation row of the model's root matrix, or the object's own position when it has no
// model. The object itself must not be null, so callers check the owner first.
Vec4 root_point(const GameObject* o) {
  const Model* m = o->model.get();
  return m ? m->root.row[3] : o->position;
}

// A story flag looked up by number; a number past the table names none.
bool story_flag_set(const char* site, int line, const uint16_t* flags, uint32_t count,
                    uint8_t number) {
  // An out-of-range number is reported and reads as a flag that is not set, so such an object
  // carries on instead of ending.
  if (number >= count) {
    DbgReportOnce(site, line);
    return false;
  }
  return game_flag_test(flags[number]);
}

// ---- Marker 0x3b ----
constexpr uint16_t kMarkerFlags[6] = {452, 467, 495, 2389, 2391, 2390};
// Markers 3 to 5 carry effects. Subtracting the first of them gives the index 0 to 2 into the
// colour overrides and description sets.
constexpr uint8_t kMarkerFirstLit = 3, kMarkerLast = 5;
constexpr uint32_t kMarkerRecords = 6;

bool marker_gone(const GameObject* o) {
  return story_flag_set("sobj5_3b", __LINE__, kMarkerFlags, 6, o->number);
}

// Our art data: one glow sprite and five emitters of small sparks, all at the stored point that
// the update replaces by the marker's position.
EffectDescription marker_record(uint8_t kind, uint32_t colour) {
  EffectDescription d{};
  d.bank = 2;
  d.entry = 0;
  d.kind = kind;
  d.flags = 0x19;
  d.colour = colour;
  d.position = Vec4{7400.0f, 448.0f, 14800.0f, 1.0f};
  // The kind-specific fields are reached by byte offset, not by member. The memcpy writes each one
  // without breaking alignment or aliasing rules.
  auto put16 = [&](uint32_t at, uint16_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&d) + at, &v, sizeof v);
  };
  if (kind == 0) {
    put16(fx03::kScaleBase, 160);
  } else {
    put16(fx03::kDuration, 0);  // for ever
    put16(fx03::kInterval, 6);
    put16(fx03::kHold, 10);
    put16(fx03::kFadeOut, 12);
  }
  return d;
}
constexpr uint32_t kMarkerSprite = 0x3f6f6f6f, kMarkerSpark = 0x1f5f5f5f;
// One colour per lit marker: the first row goes to records 1 and 5, the second to record 3.
constexpr uint32_t kOverride15[3] = {0x128f4f4f, 0x124f4f8f, 0x124f8f4f};
constexpr uint32_t kOverride3[3] = {0x1b73401c, 0x1b402fc2, 0x1b447c35};

// Packs bank, entry, 0xff and kind from the low byte up, giving 0x00ff0002 for the sprite and
// 0x01ff0002 for an emitter. marker_update reads the kind back from the top byte, so the two must
// agree.
EffectId marker_id(const EffectDescription& d) {
  return uint32_t(d.bank) | uint32_t(d.entry) << 8 | 0xffu << 16 | uint32_t(d.kind) << 24;
}

// Runs each frame for one effect. The position is replaced before the step so that the sprite or
// emitter works from where the marker is now. Without an owner the effect ends itself.
void marker_update(EffectInstance* e) {
  GameObject* o = sobj_effect_owner(e);
  if (o == nullptr) return sobj_effect_end(e);
  e->position = o->position;
  switch (e->id >> 24) {
    case 0:
      fx03_sprite_step(e);
      break;
    case 1:
      fx03_emitter_step(e);
      break;
    default:
      break;
  }
}

// The three markers' six records each, in console memory, where the instances read them.
struct MarkerDescriptions {
  EffectDescription records[3][kMarkerRecords];
};
// Record 0 is the sprite and the other five are emitters. For marker number 4 (index 1) the
// colours come out as 0x3f6f6f6f, 0x124f4f8f, 0x1f5f5f5f, 0x1b402fc2, 0x1f5f5f5f and 0x124f4f8f.
MarkerDescriptions make_marker_descriptions() {
  MarkerDescriptions all{};
  for (uint32_t index = 0; index < 3; ++index)
    for (uint32_t r = 0; r < kMarkerRecords; ++r) {
      uint32_t colour = r == 0 ? kMarkerSprite : kMarkerSpark;
      if (r == 1 || r == 5) colour = kOverride15[index];
      if (r == 3) colour = kOverride3[index];
      all.records[index][r] = marker_record(r == 0 ? 0 : 1, colour);
    }
  return all;
}
SobjConsoleCopy<MarkerDescriptions> g_marker_descriptions{make_marker_descriptions()};

void marker_effects(GameObject* o, uint32_t index) {
  MarkerDescriptions* all = g_marker_descriptions.get();
  if (all == nullptr) return;
  for (const EffectDescription& d : all->records[index]) {
    EffectInstance* e = effect_create(marker_id(d), kCategory);
    // An effect that cannot be created is skipped and the remaining records are still tried.
    if (e == nullptr) continue;
    e->update = effect_routine_id(marker_update);
    if (d.kind == 0)
      fx03_init_sprite(e, &d);
    else
      fx03_init_emitter(e, &d);
    // Written after the init call, so the record's colour stands whatever the init left there.
    e->colour = d.colour;
    e->owner = o;
  }
}

void marker_init(GameObject* o) {
  // If the story flag is already set the marker goes straight to its end, before any model change
  // or effect.
  if (marker_gone(o)) {
    o->routine = kRoutineEnd;
    return;
  }
  o->flags |= 0x6;
  if (Model* m = o->model.get()) {
    // The model keeps the address of its root translation, not a copy, so the bound centre moves
    // with the root. The pointer is only good while this model lives.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    model_reset_light_colours(m);
  }
  sobj_model_flag(o, kModelUnlit, false);
  if (o->number >= kMarkerFirstLit && o->number <= kMarkerLast)
    marker_effects(o, o->number - kMarkerFirstLit);
  ++o->routine;
}
// Only the object is moved on here. Its effects are not stopped by hand: each ends in
// marker_update once it finds no owner.
void marker_main(GameObject* o) {
  if (marker_gone(o)) ++o->routine;
}

// ---- Torch flame 0x51 ----
constexpr uint16_t kTorchFlags[4] = {456, 512, 492, 0};
constexpr uint8_t kTorchBone = 12;
constexpr float kTorchHeight = 369.07f;
// The top byte picks the branch in torch_update: 0 the ring, 1 the core, 2 the halo.
constexpr EffectId kRingId = 0x00ff0004, kCoreId = 0x01ff0002, kHaloId = 0x02ff002d;

bool torch_gone(const GameObject* o) {
  return story_flag_set("sobj5_51", __LINE__, kTorchFlags, 4, o->number);
}

struct TableEnds {
  uint32_t low, peak;
};
constexpr TableEnds kTableEnds[kTorchTables] = {
    {0x190f3f, 0x7194f8}, {0x6e2e13, 0xfa9860}, {0x780128, 0xff4d64}};

// Our art data between the given ends: a smooth rise from entry 0 to the peak at 64 and back.
constexpr std::array<uint32_t, kTorchColours> make_table(TableEnds ends) {
  std::array<uint32_t, kTorchColours> t{};
  for (uint32_t i = 0; i < kTorchColours; ++i) {
    const int32_t step = int32_t(i <= 64 ? i : 128 - i);  // 0-64
    const int32_t ease = step * step * (192 - 2 * step);  // 0-262144, smooth at both ends
    uint32_t c = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int32_t a = int32_t(ends.low >> shift & 0xff), b = int32_t(ends.peak >> shift & 0xff);
      c |= uint32_t(a + (b - a) * ease / 262144) << shift;
    }
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::array<uint32_t, kTorchColours>, kTorchTables> kTorchColourTables = {
    make_table(kTableEnds[0]), make_table(kTableEnds[1]), make_table(kTableEnds[2])};

// The instance's own words: its colour table and alpha and size walks.
struct TorchWork {
  uint8_t started;
  uint8_t table;
  uint8_t alpha_step;
  uint8_t size_step;
  // The core glow's own walk.
  uint8_t phase, phase_step, alpha_low, alpha_high;
};
static_assert(sizeof(TorchWork) <= sizeof(EffectInstance::parameters));
TorchWork& torch_work(EffectInstance* e) { return *reinterpret_cast<TorchWork*>(e->parameters); }

// A ring or halo sprite: its phase and walks in the head's spare bytes, its offset behind it.
struct TorchSpriteHead {
  uint16_t prev, next, index;
  uint8_t phase, phase_step, alpha_low, alpha_high;
  uint16_t size_low, size_high;
  uint16_t spare;
};
static_assert(sizeof(TorchSpriteHead) == sizeof(ParticleEntry));
// The w of the offset is a switch: non-zero means the offset is carried through the model's root
// matrix, zero means the sprite sits on the root point.
struct TorchSprite {
  SpriteParticle sprite;
  Vec4 offset;
};
static_assert(sizeof(TorchSprite) == 64);
TorchSpriteHead& head_of(TorchSprite* p) { return *reinterpret_cast<TorchSpriteHead*>(p); }

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

// One frame of a sprite's frame list; false at its end.
bool frames_step(emu::cptr<EffectFrameRecord>& frame, uint8_t& left) {
  EffectFrameRecord* r = frame.get();
  if (r == nullptr) return false;
  if (left > 1) {
    --left;
    return true;
  }
  ++r;
  if (r->flags & kFrameLoop) r -= r->duration;
  if (r->duration == 0) return false;
  frame = r;
  left = r->duration;
  return true;
}
// When the list is not found the frame is null, which frames_step reports as the end at the next
// step.
void frames_start(emu::cptr<EffectFrameRecord>& frame, uint8_t& left, const EffectInstance* e,
                  uint32_t list) {
  EffectFrameRecord* r = effect_frame_list_find(e, list);
  frame = r;
  left = r ? r->duration : 0;
}

// One random step down or up, held inside the limits. The sums are done in int, so a step below
// zero is clamped and does not wrap. With step 2 and limits 16 to 32, a value of 16 either stays
// at 16 or becomes 18.
uint8_t walk8(uint8_t v, uint8_t step, uint8_t low, uint8_t high) {
  if (draw_bits(1)) return uint8_t(v - step < low ? low : v - step);
  return uint8_t(v + step > high ? high : v + step);
}
uint16_t walk16(uint16_t v, uint16_t step, uint16_t low, uint16_t high) {
  if (draw_bits(1)) return uint16_t(v - step < low ? low : v - step);
  return uint16_t(v + step > high ? high : v + step);
}

// The instance whose sprites are being stepped.
EffectInstance* g_stepping = nullptr;

// Moves one ring or halo sprite on by a frame: picture, colour phase, then the alpha and size
// walks, then position. A walk with step 0 is skipped, which is how the halo keeps its alpha and
// sizes fixed.
int32_t torch_sprite_step(ParticleEntry* entry) {
  EffectInstance* e = g_stepping;
  auto* p = reinterpret_cast<TorchSprite*>(entry);
  SpriteParticle& s = p->sprite;
  if (e == nullptr || !frames_step(s.frame, s.pad17)) return 0;
  TorchSpriteHead& h = head_of(p);
  const TorchWork& w = torch_work(e);
  h.phase = uint8_t(h.phase + h.phase_step);
  uint32_t alpha = s.colour >> 24;
  if (w.alpha_step != 0) alpha = walk8(uint8_t(alpha), w.alpha_step, h.alpha_low, h.alpha_high);
  if (w.size_step != 0) s.scale = walk16(s.scale, w.size_step, h.size_low, h.size_high);
  // The table gives only the lower three bytes, so the walked alpha is put back in the top byte.
  s.colour = sobj5_51_colour(w.table, h.phase) | alpha << 24;
  const GameObject* o = e->owner.get();
  const Model* m = o ? o->model.get() : nullptr;
  // The offset is transformed as a point by the root matrix, so the ring turns and tilts with the
  // torch. An offset of (10, 0, 0) lands at ten times row 0 plus the translation row.
  if (p->offset.w != 0.0f && m != nullptr) {
    Vec4 at{};
    for (int c = 0; c < 3; ++c)
      (&at.x)[c] = p->offset.x * (&m->root.row[0].x)[c] + p->offset.y * (&m->root.row[1].x)[c] +
                   p->offset.z * (&m->root.row[2].x)[c] + (&m->root.row[3].x)[c];
    at.w = 1.0f;
    s.position = at;
  } else if (o != nullptr) {
    s.position = root_point(o);
  }
  return 1;
}

struct SpriteSet {
  uint16_t count;
  int16_t depth_bias;
  uint8_t alpha_step, size_step;
};
// The ring walks alpha by 2 and size by 4 per frame; the zero steps leave the halo steady.
constexpr SpriteSet kRing{16, -30, 2, 4}, kHalo{4, -40, 0, 0};
constexpr uint32_t kRingLists = 8;

// A free entry of the pool, cleared but for its links; null when the pool is full.
template <typename P>
P* take_cleared(ParticlePool* pool) {
  ParticleEntry* entry = particle_alloc(pool);
  if (entry == nullptr) return nullptr;
  auto* p = reinterpret_cast<P*>(entry);
  const ParticleEntry links = *entry;
  std::memset(p, 0, sizeof *p);
  p->sprite.head.prev = links.prev;
  p->sprite.head.next = links.next;
  p->sprite.head.index = links.index;
  return p;
}

// Creates the pool and fills it with the set's sprites. It returns false only when the pool cannot
// be made; running out of entries just leaves fewer sprites.
bool sprites_start(EffectInstance* e, const SpriteSet& set, bool ring) {
  if (!particle_pool_create(e, 4, set.count)) return false;
  e->flags |= kEffectVisible;
  e->depth_bias = set.depth_bias;
  TorchWork& w = torch_work(e);
  w.alpha_step = set.alpha_step;
  w.size_step = set.size_step;
  for (uint16_t k = 0; k < set.count; ++k) {
    auto* p = take_cleared<TorchSprite>(pool_of(e));
    if (p == nullptr) break;
    SpriteParticle& s = p->sprite;
    TorchSpriteHead& h = head_of(p);
    frames_start(s.frame, s.pad17, e, ring ? draw_bits(kRingLists - 1) : 0);
    s.rotation = uint16_t(draw_bits(0xfff));
    // Spreads the starting colours. The byte values 0, 85, 170 and 255 for the first four sprites
    // become table entries 0, 85, 42 and 127 once the lookup masks them to seven bits.
    h.phase = uint8_t(85 * k);
    // Some sprites run through the colours at twice the speed of others, so their phases drift
    // apart.
    h.phase_step = uint8_t(1 + draw_bits(1));
    if (ring) {
      s.colour = 16u << 24;
      s.scale = 96;
      // Sixteen steps of 256 make a full turn of 4096, and adding 1024 turns the sine into a
      // cosine. Sprite 0 stands at (0, 10) and sprite 4 at (10, 0) in the model's own plane.
      p->offset = Vec4{10.0f * calc_sin(256 * k), 10.0f * calc_sin(256 * k + 1024), 0.0f, 1.0f};
      h.alpha_low = 16;
      h.alpha_high = 32;
      h.size_low = 96;
      h.size_high = 128;
    } else {
      s.colour = 24u << 24;
      s.scale = k % 2 == 0 ? 480 : 768;
      p->offset = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    }
  }
  return true;
}

// Sets up on the first update and steps the sprites in that same update. The started mark is set
// only after the pool exists, because everything below it needs the pool.
void sprites_update(EffectInstance* e, const SpriteSet& set, bool ring) {
  TorchWork& w = torch_work(e);
  if (!w.started) {
    if (!sprites_start(e, set, ring)) return sobj_effect_end(e);
    w.started = 1;
  }
  e->position = root_point(e->owner.get());
  g_stepping = e;
  particle_pool_each(pool_of(e), torch_sprite_step);
  g_stepping = nullptr;
}

// The core has no pool: the instance itself is the sprite, so its colour, size and frame list are
// set directly. The phase goes up by one and wraps at 128, so a colour cycle takes 128 updates,
// while alpha wanders between 12 and 28.
void core_update(EffectInstance* e) {
  TorchWork& w = torch_work(e);
  if (!w.started) {
    w.started = 1;
    e->flags |= kEffectVisible;
    effect_frame_list(e, 0);
    e->colour = 12u << 24;
    e->scale = 160;
    e->rotation = 0;
    e->depth_bias = -50;
    e->draw_kind = 1;
    w.phase = 0;
    w.phase_step = 1;
    w.alpha_low = 12;
    w.alpha_high = 28;
    w.alpha_step = 2;
  }
  w.phase = uint8_t((w.phase + w.phase_step) & 0x7f);
  const uint8_t alpha = walk8(uint8_t(e->colour >> 24), w.alpha_step, w.alpha_low, w.alpha_high);
  e->colour = sobj5_51_colour(w.table, w.phase) | uint32_t(alpha) << 24;
  e->position = root_point(e->owner.get());
}

void torch_update(EffectInstance* e) {
  // Checked before the dispatch because the branches pass the owner to root_point, which needs a
  // real object.
  if (sobj_effect_owner(e) == nullptr) return sobj_effect_end(e);
  switch (e->id >> 24) {
    case 0:
      return sprites_update(e, kRing, true);
    case 1:
      return core_update(e);
    case 2:
      return sprites_update(e, kHalo, false);
    default:
      break;
  }
}

void torch_init(GameObject* o) {
  if (torch_gone(o)) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
  GameObject* parent = o->owner.get();
  // Only torch number 0 hangs on its parent. It is attached once, here, to joint 12 at an offset
  // of 369.07 along y; the joint count check keeps the index inside the parent's skeleton.
  if (o->number == 0 && obj_is_valid(parent) && m != nullptr) {
    const Model* pm = parent->model.get();
    if (pm != nullptr && kTorchBone < pm->joint_count)
      model_joint_attach_rotated(m, 0, pm, kTorchBone, 0.0f, kTorchHeight, 0.0f, 0, 0, 0);
  }
  // Numbers 0 and 1 have their own colour tables and all higher numbers share table 2.
  const uint8_t table = uint8_t(o->number < 2 ? o->number : 2);
  for (EffectId id : {kRingId, kCoreId, kHaloId}) {
    EffectInstance* e = effect_create(id, kCategory);
    if (e == nullptr) continue;
    e->update = effect_routine_id(torch_update);
    e->owner = o;
    torch_work(e) = TorchWork{};
    torch_work(e).table = table;
  }
}
void torch_main(GameObject* o) {
  // A flame hung on a parent that is gone has nothing left to burn on.
  const GameObject* parent = o->owner.get();
  // For number 0 a null owner does not end the flame; only an owner that is set but no longer
  // valid does.
  if (torch_gone(o) || (o->number == 0 && parent != nullptr && !obj_is_valid(parent))) ++o->routine;
}

// ---- Fire altar 0x33 ----
constexpr uint16_t kNoAltarEffects = 0x923;
constexpr uint32_t kStoryAltarMoved = 449, kFlagAltarHide = 3072, kFlagAltarPlace = 3074;
// The slide covers 70 units at 0.35 a frame, about 200 frames.
constexpr float kAltarRestZ = 19200.0f, kAltarPlacedZ = 19270.0f, kAltarStep = 0.35f;
constexpr uint32_t kAltarSound = 0x3305, kAltarRestSound = 0x1003305;
constexpr EffectId kSteadyFlame = 0x00ff0003, kEventFlame = 0x01ff0003;
constexpr EffectId kGlow2 = 0x02ff0002, kGlow3 = 0x03ff0002;

struct ColourSet {
  uint32_t a, b;  // a drives the glow particles, b the flame particles
};
constexpr ColourSet kSet1{0x7f183c8e, 0x54031c73}, kSet2{0x7f548581, 0x543c5f5c};
// Fixed points in the world: the side flames and side glows are placed here and do not move with
// the altar.
constexpr Vec4 kSidePoints[2] = {{19828.64f, 740.77f, 19464.15f, 1.0f},
                                 {20172.35f, 740.77f, 19464.15f, 1.0f}};
constexpr uint16_t kFlamePool = 64;
constexpr uint8_t kCentreSlot = 0x80;

// State 0 arms the slot, 1 spawns flames at intervals and 2 is a short pause before arming again.
struct EmitterSlot {
  uint8_t kind;  // bit 7: the centre; else the side point's index
  uint8_t state;
  int16_t frames_left;
  int16_t interval;
};
// For the event flame, stage runs 0 to 4 along the colour ramp. For the steady flame it is 0 on
// the first colour set and 1 on the second.
struct FlameWork {
  uint32_t colour_a, colour_b;
  uint8_t size_bonus;
  uint8_t stage;
  uint8_t started;
  uint8_t spare;
  EmitterSlot slots[3];
};
static_assert(sizeof(FlameWork) <= sizeof(EffectInstance::parameters));
FlameWork& flame_work(EffectInstance* e) { return *reinterpret_cast<FlameWork*>(e->parameters); }

// A flame-pool particle: its rise and fade behind the sprite.
struct FlameParticle {
  SpriteParticle sprite;
  float rise;
  uint8_t target_alpha, fade_count, fade_length;
  int8_t growth, spin;
  uint8_t flags;  // bit 0 a flame particle, bit 7 it follows the effect
  uint8_t spare[6];
};
static_assert(sizeof(FlameParticle) == 64);
constexpr uint8_t kFlameBit = 0x01, kFollowBit = 0x80;
constexpr uint32_t kFlameLists = 4, kGlowList = 4;

float draw_fraction() { return FastRandTable[shatter_draw(1) & (kFastRandTableSize - 1)]; }

bool owner_shown(const GameObject* o) {
  const Model* m = o->model.get();
  return (o->flags & kObjVisible) && m != nullptr && !(m->flags & kModelFlagHidden);
}
void show_with_owner(EffectInstance* e, const GameObject* o) {
  if (owner_shown(o))
    e->flags |= kEffectVisible;
  else
    e->flags &= ~kEffectVisible;
}

// The flags passed in leave out kFlameBit, which makes flame_particle_step treat the entry as a
// lasting glow and not as a rising flame.
void base_glow(EffectInstance* e, uint16_t size, uint16_t rotation, const Vec4& at, uint8_t flags) {
  auto* p = take_cleared<FlameParticle>(pool_of(e));
  if (p == nullptr) return;
  frames_start(p->sprite.frame, p->sprite.pad17, e, kGlowList);
  p->sprite.scale = size;
  p->sprite.rotation = rotation;
  p->sprite.position = at;
  p->sprite.colour = flame_work(e).colour_a;
  p->flags = flags;
}

// Adds one flame from a slot, or nothing when the pool is full. The colour starts with alpha 0 and
// the wanted alpha is kept apart for the fade-in. Centre flames start near a point 100 above the
// effect at size 216 to 279; side flames start exactly on their point at 55 to 182, both before
// the bonus.
void spawn_flame(EffectInstance* e, const EmitterSlot& slot, bool event) {
  auto* p = take_cleared<FlameParticle>(pool_of(e));
  if (p == nullptr) return;
  FlameWork& w = flame_work(e);
  frames_start(p->sprite.frame, p->sprite.pad17, e, draw_bits(kFlameLists - 1));
  p->sprite.colour = w.colour_b & 0x00ffffffu;
  p->target_alpha = uint8_t(w.colour_b >> 24);
  const uint8_t bonus = event ? w.size_bonus : 0;
  if (slot.kind & kCentreSlot) {
    p->sprite.scale = uint16_t(216 + draw_bits(63) + bonus);
    p->sprite.rotation = uint16_t(draw_bits(4095));
    const float dx = (draw_fraction() - 0.5f) * 6.0f, dy = 100.0f + 2.0f * draw_fraction(),
                dz = (draw_fraction() - 0.5f) * 6.0f;
    p->sprite.position = Vec4{e->position.x + dx, e->position.y + dy, e->position.z + dz, 1.0f};
    p->rise = 3.2f + 0.3f * draw_fraction();
    p->fade_length = uint8_t(2 + draw_bits(7));
    p->growth = int8_t(4 + draw_bits(7));
    p->flags = kFlameBit | kFollowBit;
  } else {
    p->sprite.scale = uint16_t(55 + draw_bits(127) + bonus);
    p->sprite.position = kSidePoints[slot.kind & 1];
    p->rise = 1.5f + 0.1f * draw_fraction();
    p->fade_length = uint8_t(3 + draw_bits(7));
    p->growth = int8_t(4 | draw_bits(3));
    p->flags = kFlameBit;
  }
  // Gives a turn of -1 to 2 per frame.
  p->spin = int8_t(2 - int32_t(draw_bits(3)));
}

// The centre burns for 253 or 254 frames and a side for 233 to 236, followed by a pause of 2 or 3.
// An interval of n is counted down over n frames and the flame comes on the next one, so the
// centre spawns every 2 or 3 frames and a side every 2 to 5.
void run_slot(EffectInstance* e, EmitterSlot& slot, bool event) {
  const bool centre = slot.kind & kCentreSlot;
  const uint32_t mask = centre ? 1 : 3;
  switch (slot.state) {
    case 0:
      slot.frames_left = int16_t((centre ? 253 : 233) + draw_bits(mask));
      slot.interval = int16_t(1 + draw_bits(mask));
      slot.state = 1;
      break;
    case 1:
      if (slot.interval == 0) {
        spawn_flame(e, slot, event);
        slot.interval = int16_t(1 + draw_bits(mask));
      } else {
        --slot.interval;
      }
      if (--slot.frames_left <= 0) {
        slot.frames_left = int16_t(2 + draw_bits(1));
        slot.state = 2;
      }
      break;
    default:
      if (--slot.frames_left <= 0) slot.state = 0;
      break;
  }
}

// Moves one altar particle on by a frame. A flame is given up with 0 when its frame list ends,
// while a base glow starts its list again and so always returns 1.
int32_t flame_particle_step(ParticleEntry* entry) {
  EffectInstance* e = g_stepping;
  auto* p = reinterpret_cast<FlameParticle*>(entry);
  SpriteParticle& s = p->sprite;
  if (e == nullptr) return 0;
  const FlameWork& w = flame_work(e);
  if (!(p->flags & kFlameBit)) {
    // The base glows burn for ever on colour A.
    if (!frames_step(s.frame, s.pad17)) frames_start(s.frame, s.pad17, e, kGlowList);
    s.colour = w.colour_a;
    if (p->flags & kFollowBit)
      s.position = Vec4{e->position.x, e->position.y + 100.0f, e->position.z, 1.0f};
    return 1;
  }
  if (!frames_step(s.frame, s.pad17)) return 0;
  uint32_t alpha = s.colour >> 24;
  // The alpha climbs evenly to the target and then holds. For a target of 84 and a length of 4 it
  // goes 21, 42, 63, 84. The test also keeps a zero length from reaching the division.
  if (p->fade_count < p->fade_length) {
    ++p->fade_count;
    alpha = uint32_t(p->target_alpha) * p->fade_count / p->fade_length;
  }
  // The colour is read afresh each frame, so flames already in the air follow the ramp too, though
  // each keeps the target alpha it was born with.
  s.colour = (w.colour_b & 0x00ffffffu) | alpha << 24;
  s.scale = uint16_t(s.scale + p->growth);
  s.rotation = uint16_t(s.rotation + p->spin);
  s.position.y += p->rise;
  return 1;
}

// Each byte of the two words, c of 40 of the way from one to the other.
uint32_t colour_between(uint32_t from, uint32_t to, int32_t c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t a = int32_t(from >> shift & 0xff), b = int32_t(to >> shift & 0xff);
    out |= uint32_t((a * 40 + (b - a) * c) / 40) << shift;
  }
  return out;
}
void set_colours(FlameWork& w, const ColourSet& set) {
  w.colour_a = set.a;
  w.colour_b = set.b;
}

// The event flame's colour ramp by the event clock: to set 2 and back to its normal size.
void event_flame_colours(FlameWork& w) {
  const int32_t f = int32_t(stage_obj_event_clock());
  switch (w.stage) {
    case 0:
      if (f >= 100) w.stage = 1;
      break;
    case 1:
      if (f >= 140) {
        set_colours(w, kSet2);
        w.size_bonus = 16;
        w.stage = 2;
      } else {
        const int32_t c = f - 100;
        w.colour_a = colour_between(kSet1.a, kSet2.a, c);
        w.colour_b = colour_between(kSet1.b, kSet2.b, c);
        w.size_bonus = uint8_t(16 * c / 40);
      }
      break;
    case 2:
      if (f >= 220) w.stage = 3;
      break;
    case 3:
      if (f >= 260) {
        w.size_bonus = 0;
        w.stage = 4;
      } else {
        w.size_bonus = uint8_t((40 - (f - 220)) * 16 / 40);
      }
      break;
    default:
      break;
  }
}

void flame_update(EffectInstance* e, const GameObject* o) {
  const bool event = (e->id >> 24) == 1;
  FlameWork& w = flame_work(e);
  // Set before the first-time setup, because the centre glow is placed from it. Hiding the owner
  // only clears the visible flag; the flames keep spawning and moving.
  e->position = root_point(o);
  show_with_owner(e, o);
  if (!w.started) {
    if (!particle_pool_create(e, 4, kFlamePool)) return sobj_effect_end(e);
    w.started = 1;
    e->depth_bias = 0;
    const uint8_t kinds[3] = {kCentreSlot, 0, 1};
    for (int i = 0; i < 3; ++i) w.slots[i] = EmitterSlot{kinds[i], 0, 0, 0};
    // A steady flame created after the story flag was set begins on the second colours at stage 1,
    // so the later switch does not run again.
    const bool moved = !event && game_flag_test(kStoryAltarMoved);
    set_colours(w, moved ? kSet2 : kSet1);
    w.stage = moved ? 1 : 0;
    w.size_bonus = 0;
    base_glow(e, 479, 0, Vec4{e->position.x, e->position.y + 100.0f, e->position.z, 1.0f},
              kFollowBit);
    base_glow(e, 351, 0, kSidePoints[0], 0);
    base_glow(e, 351, 1, kSidePoints[1], 0);
  } else if (!event) {
    // The steady flame has no ramp: it changes colours in one step, once both flags are set.
    if (w.stage == 0 && game_flag_test(kStoryAltarMoved) && game_flag_test(kFlagAltarPlace)) {
      set_colours(w, kSet2);
      w.stage = 1;
    }
  }
  if (event) event_flame_colours(w);
  for (EmitterSlot& slot : w.slots) run_slot(e, slot, event);
  g_stepping = e;
  particle_pool_each(pool_of(e), flame_particle_step);
  g_stepping = nullptr;
}

struct GlowWork {
  uint8_t started;
  uint8_t spare;
  uint16_t phase;
};
static_assert(sizeof(GlowWork) <= sizeof(EffectInstance::parameters));

// Runs the two altar glows on the instance itself. Kind 2 pulses on a sine between alpha 17 and
// 52, about twelve frames a cycle. Kind 3 takes a random step of 14 each frame between 30 and 142.
void glow_update(EffectInstance* e, const GameObject* o) {
  auto& w = *reinterpret_cast<GlowWork*>(e->parameters);
  const bool second = (e->id >> 24) == 2;
  if (!w.started) {
    w.started = 1;
    e->flags |= kEffectVisible;
    effect_frame_list(e, 0);
    e->colour = second ? 0x11646464 : 0x1e7fefef;
    e->scale = second ? 528 : 960;
    e->rotation = 0;
    e->depth_bias = second ? -138 : -62;
    e->blend = 4;
    e->draw_kind = second ? 1 : 6;
  }
  const Vec4 at = root_point(o);
  e->position = Vec4{at.x, at.y + (second ? 105.0f : 70.0f), at.z, 1.0f};
  show_with_owner(e, o);
  uint32_t alpha = e->colour >> 24;
  if (second) {
    alpha = 17 + uint32_t((calc_sin(w.phase) + 1.0f) * 0.5f * 35.0f);
    w.phase = uint16_t((w.phase + 331) & 0xfff);
  } else if (draw_bits(1)) {
    alpha = alpha > 128 ? 142 : alpha + 14;
  } else {
    // The limit is tested before subtracting because alpha is unsigned: from 44 the step gives 30,
    // and from 30 it stays there.
    alpha = alpha <= 43 ? 30 : alpha - 14;
  }
  e->colour = (e->colour & 0x00ffffffu) | alpha << 24;
}

void altar_update(EffectInstance* e) {
  const GameObject* o = sobj_effect_owner(e);
  if (o == nullptr) return sobj_effect_end(e);
  switch (e->id >> 24) {
    case 0:
    case 1:
      return flame_update(e, o);
    case 2:
    case 3:
      return glow_update(e, o);
    default:
      break;
  }
}

void altar_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, true);
  // When the move has already happened in the story, altar 1 starts at its resting place in state
  // 4, where altar_main does nothing more.
  if (o->number == 1 && game_flag_test(kStoryAltarMoved)) {
    o->position.z = kAltarRestZ;
    o->state = 4;
  }
  Vec4 size{200, 170, 250, 0};
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags = (o->sphere_flags & ~0x2u) | 0x44u;
  if (g_AreaState.area == kNoAltarEffects) return;
  const uint32_t category = o->number == 0 ? 2 : 0x100001;
  // Altar 0 gets the event flame and every other number the steady one; both glows are common to
  // all.
  for (EffectId id : {o->number == 0 ? kEventFlame : kSteadyFlame, kGlow2, kGlow3}) {
    EffectInstance* e = effect_create(id, category);
    if (e == nullptr) continue;
    e->update = effect_routine_id(altar_update);
    e->owner = o;
    // Clears whichever work layout the effect will use, so its first update sees started as 0 and
    // does the setup.
    std::memset(e->parameters, 0, sizeof e->parameters);
  }
}

void altar_sound(GameObject* o, uint32_t id) {
  const Vec4 at = root_point(o);
  se_request(id, int32_t(emu::to_addr(o)), &at, 0, 0, 0, 0);
}
// State 0 waits for a flag, 1 is hidden until the place flag comes, 2 plays the moving sound once,
// 3 slides towards the resting z and 4 is finished.
void altar_main(GameObject* o) {
  if (g_AreaState.area == kNoAltarEffects) return;
  switch (o->state) {
    case 0:
      if (game_flag_test(kFlagAltarHide)) {
        sobj_model_flag(o, kModelFlagHidden, true);
        o->state = 1;
      }
      if (game_flag_test(kFlagAltarPlace)) {
        o->position.z = kAltarPlacedZ;
        o->state = 2;
      }
      break;
    case 1:
      if (game_flag_test(kFlagAltarPlace)) {
        sobj_model_flag(o, kModelFlagHidden, false);
        o->position.z = kAltarPlacedZ;
        o->state = 2;
      }
      break;
    case 2:
      altar_sound(o, kAltarSound);
      o->state = 3;
      break;
    case 3:
      if (o->position.z > kAltarRestZ) {
        o->position.z -= kAltarStep;
      } else {
        // The last step can land slightly past the mark, so z is set exactly before the closing
        // sound.
        o->position.z = kAltarRestZ;
        altar_sound(o, kAltarRestSound);
        o->state = 4;
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Any input is brought into range: a table past the end uses the last one and the index wraps at
// 128, so index 200 reads entry 72.
uint32_t sobj5_51_colour(uint32_t table, uint32_t index) {
  return kTorchColourTables[table < kTorchTables ? table : kTorchTables - 1][index & 0x7f];
}

void sobj5_33_run(GameObject* o) { sobj_kind_run(o, altar_init, altar_main); }
void sobj5_3b_run(GameObject* o) { sobj_kind_run(o, marker_init, marker_main); }
void sobj5_51_run(GameObject* o) { sobj_kind_run(o, torch_init, torch_main); }

// Returns null if the object cannot be created. torch_init reads the owner and number 0 to hang
// the flame on the parent's joint, so both must be in place before its first run.
GameObject* sobj5_51_create_for(GameObject* parent) {
  GameObject* o = obj_create({5, 0x51, 0, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  o->owner = parent;
  o->number = 0;
  return o;
}
