// libFuzzer target over the draw kinds: one instance with fuzzed fields (draw kind or family
// routine, flags, blend mode, colour, scale, angles, position, frame cursor, texture), the
// buffer its kind takes with fuzzed contents (a particle pool of any type with raw entries, a
// trail, a ring or dome buffer, or four corners) and a fuzzed effect-data blob, drawn into a small
// arena. The blob, the buffer and the arena each end where the console address space has a gap, so
// any access past their end faults; the target traps when the cursor passes the arena's end.
//
// Input: kind byte (0-21 the table, 22-24 the family routines), u16 flags, blend byte, palette
// byte, u32 colour, u16 scale, u16 rotation, s16 depth bias, three s16 angles, three s16
// position halves (units of 1/4), u16 frame offset in the blob, texture byte (0 none, else the
// nibbles are log2 width and height), u16 arena size, u16 area, u16 draw range, four u32 words,
// u16 blob size; the buffer the kind takes (a pool for the particle kinds, a trail for the trail
// kinds, a ring or dome buffer for kinds 12-15, four corners for a quad with flag 0x40) and its
// bytes; then the blob's bytes.
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kBlobEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxBlob = 2048;
constexpr uint32_t kBufferEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kMaxBuffer = emu::kVu0Size;
constexpr uint32_t kArenaEnd = emu::kVu1Base + emu::kVu1Size;
constexpr uint32_t kMaxArena = 0x2000;

struct PoolType {
  uint32_t entry_size;
  uint8_t points;
};
constexpr PoolType kPoolTypes[kParticlePoolTypes] = {{64, 2}, {80, 3}, {112, 5}, {176, 9},
                                                     {64, 1}, {80, 1}, {48, 1}};

float coord(fuzz::Reader& in) { return float(int16_t(in.take(2))) * 0.25f; }
Vec4 point(fuzz::Reader& in) {
  const float x = coord(in), y = coord(in), z = coord(in);
  return {x, y, z, 1.0f};
}

void camera() {
  Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                   {0, 0, 640000, 0});
  Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
  CameraDepthRow = Vec4{0, 0, 1, 0};
  const float h = 0.70710678f;
  Vu0SetMatrixRows(Vu0ClipPlaneMatrix, {h, -h, 0, 0}, {0, 0, h, -h}, {-h, -h, -h, -h},
                   {0, 0, 0, 0});
  EffectDrawContext& c = g_EffectDrawContext;
  Vu0IdentityMatrix(c.view);
  Vu0IdentityMatrix(c.projection);
  c.projection.row[0].x = 512;
  c.projection.row[1].y = 512;
  c.eye = Vec4{0, 0, 0, 1};
}

// Bytes ending at kBufferEnd; 0 when they do not fit.
uint8_t* buffer_of(uint32_t bytes) {
  if (bytes > kMaxBuffer) return nullptr;
  return emu::to_ptr<uint8_t>(kBufferEnd - bytes);
}

void make_pool(fuzz::Reader& in, EffectInstance* e, uint32_t blob) {
  const uint8_t type = uint8_t(in.take(1) % kParticlePoolTypes);
  const PoolType& t = kPoolTypes[type];
  const uint16_t count = uint16_t(2 + in.take(1) % 15);
  uint8_t* at = buffer_of(sizeof(ParticlePool) + count * t.entry_size);
  auto* pool = reinterpret_cast<ParticlePool*>(at);
  *pool = ParticlePool{type, t.points, count, t.entry_size, uint16_t(in.take(2)), 0, 0, 0};
  uint8_t* entries = at + sizeof(ParticlePool);
  for (uint32_t i = 0; i < count * t.entry_size; ++i) entries[i] = uint8_t(in.take(1));
  for (uint16_t i = 0; i < count; ++i) {
    auto* p = reinterpret_cast<ParticleEntry*>(entries + i * t.entry_size);
    if (type >= 4) {
      // Frame cursors as offsets into the blob, most of them.
      auto* s = reinterpret_cast<SpriteParticle*>(p);
      if (s->frame.addr < 0x10000) s->frame = emu::cptr<EffectFrameRecord>(blob + s->frame.addr);
    } else {
      // Points as the positions above.
      auto* s = reinterpret_cast<StreakParticle*>(p);
      Vec4* points = s->point;
      for (uint32_t k = 0; k < t.points; ++k) {
        int16_t raw[3];
        std::memcpy(raw, &points[k], sizeof raw);
        points[k] = {raw[0] * 0.25f, raw[1] * 0.25f, raw[2] * 0.25f, 1.0f};
      }
    }
  }
  e->buffer = emu::to_addr(pool);
}

void make_trail(fuzz::Reader& in, EffectInstance* e) {
  const uint8_t n = uint8_t(in.take(1) % 32);
  const bool ribbon = e->draw_kind == kTrailRibbonKind;
  const uint32_t points = (ribbon ? 2u : 1u) * (n + 1u);
  uint8_t* at = buffer_of(sizeof(TrailBuffer) + points * sizeof(Vec4));
  auto* t = reinterpret_cast<TrailBuffer*>(at);
  *t = TrailBuffer{};
  t->n = n;
  t->drawn = uint8_t(in.take(1));
  t->tail_alpha = uint8_t(in.take(1));
  t->spline = uint8_t(in.take(1) & 1);
  auto* row = reinterpret_cast<Vec4*>(at + sizeof(TrailBuffer));
  t->points = row;
  for (uint32_t k = 0; k < points; ++k) row[k] = point(in);
  e->buffer = emu::to_addr(t);
}

void make_draw_buffer(fuzz::Reader& in, EffectInstance* e) {
  uint8_t* at = buffer_of(sizeof(DomeBuffer));
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(in.take(1));
  const float f[2] = {coord(in), coord(in)};
  std::memcpy(at + 8, f, sizeof f);
  const Vec4 axis{coord(in), coord(in), coord(in), 0};
  std::memcpy(at + 16, &axis, sizeof axis);
  e->buffer = emu::to_addr(at);
}

void make_corners(fuzz::Reader& in, EffectInstance* e) {
  auto* c = reinterpret_cast<Vec4*>(buffer_of(4 * sizeof(Vec4)));
  for (int k = 0; k < 4; ++k) c[k] = point(in);
  e->buffer = emu::to_addr(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static EffectInstance* const e = [] {
    g_System = SystemObject{};
    sys_static_blocks_init();
    prim_lists_init();
    camera();
    return emu::console_static<EffectInstance>(1);
  }();
  static TextureRecord* const texture = emu::console_static<TextureRecord>(1);
  fuzz::Reader in{data, size};
  *e = EffectInstance{};
  e->id = 0x00ff0009;
  const uint8_t kind = uint8_t(in.take(1) % (kEffectDrawKinds + 3));
  e->draw_kind = kind < kEffectDrawKinds ? kind : uint8_t(kind - kEffectDrawKinds);
  e->flags = uint16_t(in.take(2));
  e->blend = uint8_t(in.take(1));
  e->palette = uint8_t(in.take(1));
  e->colour = uint32_t(in.take(4));
  e->scale = uint16_t(in.take(2));
  e->rotation = uint16_t(in.take(2));
  e->depth_bias = int16_t(int16_t(in.take(2)) >> 4);
  e->angle_x = int16_t(in.take(2));
  e->angle_y = int16_t(in.take(2));
  e->angle_z = int16_t(in.take(2));
  e->position = point(in);
  const uint32_t frame_offset = uint32_t(in.take(2));
  const uint8_t tex = uint8_t(in.take(1));
  const uint32_t arena = (uint32_t(in.take(2)) % kMaxArena) & ~15u;
  g_AreaState.area = uint16_t(in.take(2));
  const float range = float(in.take(2));
  g_EffectDrawContext.range_sq = range * range;
  uint32_t words[4];
  for (uint32_t& w : words) w = uint32_t(in.take(4));
  // Whole words, ending at the gap; frame cursors count from its first byte.
  const uint32_t blob_bytes = (uint32_t(in.take(2)) % (kMaxBlob + 1)) & ~3u;
  const uint32_t blob = kBlobEnd - blob_bytes;
  // The buffer its kind takes, with fuzzed contents.
  switch (e->draw_kind) {
    case 8:
    case 9:
    case 10:
    case 11:
    case 17:
      make_pool(in, e, blob);
      break;
    case 3:
    case 4:
    case 5:
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
      make_trail(in, e);
      break;
    case 12:
    case 13:
    case 14:
    case 15:
      make_draw_buffer(in, e);
      break;
    default:
      if (e->flags & kEffectCornerQuad) make_corners(in, e);
      break;
  }
  for (uint32_t i = 0; i < blob_bytes; ++i) emu::to_ptr<uint8_t>(blob)[i] = uint8_t(in.take(1));
  EffectStores* stores = effect_stores();
  for (EffectDataRecord& r : stores->records) r = EffectDataRecord{0xff, 0xff, 0, nullptr, 0, {}};
  std::memset(stores->key_index, 0, sizeof stores->key_index);
  if (blob_bytes) {
    stores->records[0] = EffectDataRecord{9, 0, 0, emu::cptr<uint8_t>(blob), blob_bytes / 4, {}};
    e->data = emu::cptr<uint8_t>(blob);
  }
  e->frame = emu::cptr<EffectFrameRecord>(blob + frame_offset);
  if (tex) {
    *texture = TextureRecord{};
    texture->width_log2 = tex & 15;
    texture->height_log2 = tex >> 4;
    e->texture = texture;
  }
  g_System.packet_cursor = kArenaEnd - arena;
  g_System.packet_end = kArenaEnd;
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  switch (kind) {
    case kEffectDrawKinds:
      effect_draw_extra_a(e, words[0], words[1], words[2], words[3]);
      break;
    case kEffectDrawKinds + 1:
      effect_draw_extra_b(e, words[0], words[1], words[2], words[3]);
      break;
    case kEffectDrawKinds + 2:
      effect_draw_extra_c(e, words[0], words[1], words[2], words[3]);
      break;
    default:
      EffectDrawTable[kind](e);
      break;
  }
  if (g_System.packet_cursor > kArenaEnd) __builtin_trap();
  fuzz::zero_console(kArenaEnd - kMaxArena, kArenaEnd);
  fuzz::zero_console(kBufferEnd - kMaxBuffer, kBufferEnd);
  fuzz::zero_console(kBlobEnd - kMaxBlob, kBlobEnd);
  return 0;
}
