// The window lights of rooms 0x100 and 0x101: fifteen emitters, each filling the beam of one
// window with drifting motes once. An emitter is an own-update effect whose update creates its
// motes on its first call; a mote's first call gives it its colour, size and frames.
#include <cstring>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_services.h"

namespace {

constexpr uint32_t kEmitterId = 0xff0020, kMoteId = 0x01ff0020, kBrightMoteId = 0x01ff0220;
constexpr uint32_t kPlacedEffects = 1;
constexpr uint8_t kKindEmitter = 0, kKindMote = 1;
constexpr uint8_t kFlagUpright = 0x10;  // a beam that runs along its first edge
constexpr uint32_t kMoteTypes = 6, kBrightFirst = 4, kFramesPerType = 8;
constexpr uint8_t kWideGroup = 4;

struct WindowRow {
  uint8_t row_kind;
  uint8_t enabled;
  uint8_t group;
  uint8_t flag;
  uint8_t counts[kMoteTypes];
  uint8_t pad[2];
};
static_assert(sizeof(WindowRow) == 12);

// Row kinds name the row whose counts an emitter uses: each row names its own.
constexpr WindowRow kRows[] = {
    {0, 1, 0, 0, {1, 1, 1, 1, 1, 1}, {}},    {1, 1, 0, 0, {1, 1, 1, 1, 1, 1}, {}},
    {2, 1, 1, 0x10, {0, 0, 0, 0, 0, 0}, {}}, {3, 1, 1, 0x10, {0, 0, 0, 0, 0, 0}, {}},
    {4, 1, 1, 0x10, {0, 0, 0, 0, 0, 0}, {}}, {5, 1, 2, 0, {0, 0, 0, 0, 0, 0}, {}},
    {6, 1, 2, 0, {3, 3, 2, 1, 1, 0}, {}},    {7, 1, 3, 0, {2, 2, 2, 1, 1, 0}, {}},
    {8, 1, 3, 0, {7, 7, 7, 7, 1, 0}, {}},    {9, 1, 3, 0, {3, 2, 3, 2, 1, 0}, {}},
    {10, 1, 4, 0, {0, 0, 0, 0, 0, 0}, {}},   {11, 1, 4, 0, {2, 0, 1, 0, 1, 0}, {}},
    {12, 1, 3, 0, {1, 1, 1, 1, 1, 1}, {}},   {13, 1, 4, 0, {0, 0, 0, 0, 0, 0}, {}},
    {14, 1, 4, 0, {0, 0, 0, 0, 0, 0}, {}},
};
constexpr uint32_t kRowCount = std::size(kRows);
constexpr uint32_t kRowOff100 = 1;  // the window room 0x100 has walled up

// The beams of room 0x101 (start, end): the windows of its two long walls, high up, each beam
// falling inward to the floor.
struct Beam {
  Vec4 start, end;
};
constexpr Beam beam(float x, float z, float dz) {
  return Beam{{x, 980.0f, z, 1.0f}, {x + 90.0f, 420.0f, z + dz, 1.0f}};
}
constexpr Beam kBeams[kRowCount] = {
    beam(700, 1100, 420),   beam(880, 1100, 420),   beam(1060, 1100, 420),  beam(1240, 1100, 420),
    beam(1420, 1100, 420),  beam(1600, 1100, 420),  beam(1780, 1100, 420),  beam(1960, 1100, 420),
    beam(700, 2900, -420),  beam(880, 2900, -420),  beam(1060, 2900, -420), beam(1240, 2900, -420),
    beam(1420, 2900, -420), beam(1600, 2900, -420), beam(1780, 2900, -420),
};
constexpr Vec4 kShift100{2308.6f, 354.7f, -554.2f, 0.0f};

// Parameter bytes of both kinds.
enum : uint32_t { kPRowKind, kPRow, kPGroup, kPFlag, kPType, kPChild };
// The emitter's edges: (0, dy, dz) and (dx, 0, 0) of its beam.
Vec4& edge_a(EffectInstance* e) { return e->velocity; }
Vec4& edge_b(EffectInstance* e) { return e->acceleration; }

uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

float fast_fraction() { return frand_value(frand_step(g_System.fast_random[1])); }

// Where mote `child` of type t starts inside the emitter's beam.
Vec4 mote_point(EffectInstance* emitter, uint32_t t, uint32_t child) {
  const float side = child & 1 ? 0.55f : 0.05f;
  const float r = fast_fraction(), r2 = fast_fraction();
  float a, b;
  if (t >= kBrightFirst) {
    a = 0.4f + 0.2f * r;
    b = 0.4f + 0.2f * r2;
  } else if (emitter->parameters[kPFlag] & kFlagUpright) {
    a = 0.1f + 0.8f * r;
    b = 0.4f * r2 + side;
  } else {
    a = 0.4f * r + side;
    b = 0.1f + 0.8f * r2;
  }
  const Vec4 &s = emitter->position, &ea = edge_a(emitter), &eb = edge_b(emitter);
  Vec4 p{s.x + a * ea.x + b * eb.x, s.y + a * ea.y + b * eb.y, s.z + a * ea.z + b * eb.z, 1.0f};
  p.y += 10.0f + 2.0f * fast_fraction();
  return p;
}

void emitter_update(EffectInstance* e) {
  if (e->state[0]) return;
  e->state[0] = 1;
  const uint8_t named = e->parameters[kPRowKind];
  if (named >= kRowCount) return;
  const WindowRow& counts = kRows[named];
  uint8_t child = 0;
  for (uint32_t t = 0; t < kMoteTypes; ++t) {
    for (uint32_t k = 0; k < counts.counts[t]; ++k, ++child) {
      EffectInstance* m =
          effect_create(t >= kBrightFirst ? kBrightMoteId : kMoteId, kPlacedEffects);
      if (!m) continue;
      m->update = e->update;
      std::memcpy(m->parameters, e->parameters, 4);
      m->parameters[kPType] = uint8_t(t);
      m->parameters[kPChild] = child;
      m->position = mote_point(e, t, child);
      m->prev_position = m->position;
    }
  }
}

// Frame list n of the instance's data, or its first list when the data has no such list.
void pick_frame_list(EffectInstance* m, uint32_t n) {
  const EffectDataRecord* r = effect_data_find(uint16_t(m->id));
  if (!r || !m->data) return;
  const uint32_t head_word = 2 + n;
  if (head_word >= r->words) return;
  uint32_t offset;
  std::memcpy(&offset, m->data.get() + 4 * head_word, 4);
  if (offset >= r->words) return;
  m->frame = emu::cptr<EffectFrameRecord>(m->data.addr + 4 * offset);
  m->frames_left = m->frame->duration;
}

void mote_update(EffectInstance* m) {
  if (m->state[0]) return;
  const uint32_t t = m->parameters[kPType];
  const bool bright = t >= kBrightFirst;
  const bool wide = m->parameters[kPGroup] == kWideGroup;
  m->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  const uint32_t alpha = (bright ? 0x48 : 0x30) + (rand_int32() & 7);
  m->colour = 0x7f7f87u | alpha << 24;
  m->depth_bias = -30;
  pick_frame_list(m, (bright ? t - kBrightFirst : t) * kFramesPerType + (rand_int32() & 7));
  const uint32_t base = bright ? (wide ? 0x280 : 0x1c0) : (wide ? 0x200 : 0x168);
  m->scale = uint16_t(base + (rand_int32() & 0x3f));
  m->rotation = (bright ? m->parameters[kPRow] : m->parameters[kPChild]) & 1;
  m->state[0] = 1;
}

}  // namespace

void ascr_window_light_update(EffectInstance* effect) {
  if (kind_of(effect) == kKindEmitter)
    emitter_update(effect);
  else if (kind_of(effect) == kKindMote)
    mote_update(effect);
}

void ascr_window_lights_spawn(bool area_100) {
  const uint32_t update = effect_routine_id(ascr_window_light_update);
  const Vec4 shift = area_100 ? kShift100 : Vec4{0, 0, 0, 0};
  for (uint32_t i = 0; i < kRowCount; ++i) {
    const WindowRow& row = kRows[i];
    if (!row.enabled || (area_100 && i == kRowOff100)) continue;
    EffectInstance* e = effect_create(kEmitterId, kPlacedEffects);
    if (!e) continue;
    e->update = update;
    e->parameters[kPRowKind] = row.row_kind;
    e->parameters[kPRow] = uint8_t(i);
    e->parameters[kPGroup] = row.group;
    e->parameters[kPFlag] = row.flag;
    const Beam& b = kBeams[i];
    e->position = Vec4{b.start.x + shift.x, b.start.y + shift.y, b.start.z + shift.z, 1.0f};
    const Vec4 d{b.end.x - b.start.x, b.end.y - b.start.y, b.end.z - b.start.z, 0.0f};
    edge_a(e) = Vec4{0.0f, d.y, d.z, 0.0f};
    edge_b(e) = Vec4{d.x, 0.0f, 0.0f, 0.0f};
  }
}
