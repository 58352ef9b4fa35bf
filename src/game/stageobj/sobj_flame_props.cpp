// The marker (0x3b), whose described sprites and emitters follow it until its story flag is set,
// and the torch flame (0x51): a ring of sixteen sprites, a halo of four and a core glow that
// cycle through the torch's colour table.
#include <array>
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stageobj/flame_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint16_t kOwnerGone = kObjTakenAway | kObjHidden;
constexpr uint32_t kCategory = 0x100000;

uint32_t draw_bits(uint32_t mask) { return shatter_draw(1) & mask; }

void end_effect(EffectInstance* e) {
  e->owner = nullptr;
  e->flags |= kEffectKillAfter;
}
// The owner an instance follows: none once it is gone, ending or hidden.
GameObject* live_owner(const EffectInstance* e) {
  GameObject* o = e->owner.get();
  if (!obj_is_valid(o) || (o->flags & kOwnerGone)) return nullptr;
  return o;
}
Vec4 root_point(const GameObject* o) {
  const Model* m = o->model.get();
  return m ? m->root.row[3] : o->position;
}

// A story flag looked up by number; a number past the table names none.
bool story_flag_set(const char* site, int line, const uint16_t* flags, uint32_t count,
                    uint8_t number) {
  if (number >= count) {
    DbgReportOnce(site, line);
    return false;
  }
  return game_flag_test(flags[number]);
}

// ---- Marker 0x3b ----
constexpr uint16_t kMarkerFlags[6] = {452, 467, 495, 2389, 2391, 2390};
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
constexpr uint32_t kOverride15[3] = {0x128f4f4f, 0x124f4f8f, 0x124f8f4f};
constexpr uint32_t kOverride3[3] = {0x1b73401c, 0x1b402fc2, 0x1b447c35};

EffectId marker_id(const EffectDescription& d) {
  return uint32_t(d.bank) | uint32_t(d.entry) << 8 | 0xffu << 16 | uint32_t(d.kind) << 24;
}

void marker_update(EffectInstance* e) {
  GameObject* o = live_owner(e);
  if (o == nullptr) return end_effect(e);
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
    if (e == nullptr) continue;
    e->update = effect_routine_id(marker_update);
    if (d.kind == 0)
      fx03_init_sprite(e, &d);
    else
      fx03_init_emitter(e, &d);
    e->colour = d.colour;
    e->owner = o;
  }
}

void marker_init(GameObject* o) {
  if (marker_gone(o)) {
    o->routine = kRoutineEnd;
    return;
  }
  o->flags |= 0x6;
  if (Model* m = o->model.get()) {
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    model_reset_light_colours(m);
  }
  sobj_model_flag(o, kModelUnlit, false);
  if (o->number >= kMarkerFirstLit && o->number <= kMarkerLast)
    marker_effects(o, o->number - kMarkerFirstLit);
  ++o->routine;
}
void marker_main(GameObject* o) {
  if (marker_gone(o)) ++o->routine;
}

// ---- Torch flame 0x51 ----
constexpr uint16_t kTorchFlags[4] = {456, 512, 492, 0};
constexpr uint8_t kTorchBone = 12;
constexpr float kTorchHeight = 369.07f;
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
void frames_start(emu::cptr<EffectFrameRecord>& frame, uint8_t& left, const EffectInstance* e,
                  uint32_t list) {
  EffectFrameRecord* r = effect_frame_list_find(e, list);
  frame = r;
  left = r ? r->duration : 0;
}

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
  s.colour = sobj5_51_colour(w.table, h.phase) | alpha << 24;
  const GameObject* o = e->owner.get();
  const Model* m = o ? o->model.get() : nullptr;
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
constexpr SpriteSet kRing{16, -30, 2, 4}, kHalo{4, -40, 0, 0};
constexpr uint32_t kRingLists = 8;

TorchSprite* take(ParticlePool* pool) {
  ParticleEntry* entry = particle_alloc(pool);
  if (entry == nullptr) return nullptr;
  auto* p = reinterpret_cast<TorchSprite*>(entry);
  const ParticleEntry links = *entry;
  std::memset(p, 0, sizeof *p);
  p->sprite.head.prev = links.prev;
  p->sprite.head.next = links.next;
  p->sprite.head.index = links.index;
  return p;
}

bool sprites_start(EffectInstance* e, const SpriteSet& set, bool ring) {
  if (!particle_pool_create(e, 4, set.count)) return false;
  e->flags |= kEffectVisible;
  e->depth_bias = set.depth_bias;
  TorchWork& w = torch_work(e);
  w.alpha_step = set.alpha_step;
  w.size_step = set.size_step;
  for (uint16_t k = 0; k < set.count; ++k) {
    TorchSprite* p = take(pool_of(e));
    if (p == nullptr) break;
    SpriteParticle& s = p->sprite;
    TorchSpriteHead& h = head_of(p);
    frames_start(s.frame, s.pad17, e, ring ? draw_bits(kRingLists - 1) : 0);
    s.rotation = uint16_t(draw_bits(0xfff));
    h.phase = uint8_t(85 * k);
    h.phase_step = uint8_t(1 + draw_bits(1));
    if (ring) {
      s.colour = 16u << 24;
      s.scale = 96;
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

void sprites_update(EffectInstance* e, const SpriteSet& set, bool ring) {
  TorchWork& w = torch_work(e);
  if (!w.started) {
    if (!sprites_start(e, set, ring)) return end_effect(e);
    w.started = 1;
  }
  e->position = root_point(e->owner.get());
  g_stepping = e;
  particle_pool_each(pool_of(e), torch_sprite_step);
  g_stepping = nullptr;
}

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
  if (live_owner(e) == nullptr) return end_effect(e);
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
  if (o->number == 0 && obj_is_valid(parent) && m != nullptr) {
    const Model* pm = parent->model.get();
    if (pm != nullptr && kTorchBone < pm->joint_count)
      model_joint_attach_rotated(m, 0, pm, kTorchBone, 0.0f, kTorchHeight, 0.0f, 0, 0, 0);
  }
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
  if (torch_gone(o) || (o->number == 0 && parent != nullptr && !obj_is_valid(parent))) ++o->routine;
}

}  // namespace

uint32_t sobj5_51_colour(uint32_t table, uint32_t index) {
  return kTorchColourTables[table < kTorchTables ? table : kTorchTables - 1][index & 0x7f];
}

void sobj5_3b_run(GameObject* o) { sobj_kind_run(o, marker_init, marker_main); }
void sobj5_51_run(GameObject* o) { sobj_kind_run(o, torch_init, torch_main); }

GameObject* sobj5_51_create_for(GameObject* parent) {
  GameObject* o = obj_create({5, 0x51, 0, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  o->owner = parent;
  o->number = 0;
  return o;
}
