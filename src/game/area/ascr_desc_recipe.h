#pragma once
// Described effects of the stage-1 areas written as their leading fields plus one recipe per kind
// for the family's parameter bytes, so that a table row reads like the area's own list.
//
// The recipe (ours; the area data leaves these bytes to the scripts' authors):
// - every kind: colour 0x808080 with the row's alpha byte; frame lists byte 3 to byte 3, data
//   entries 0-3 (the emitters' children pick among them);
// - kind 0, sprite: scale 160 + 0-15, depth bias -30, draw kind 0;
// - kind 1 (and 3, 7), emitter: 1-2 children every 2-3 frames during 24-55 frames, at most 48
//   emissions; children: scale 96 + 0-31, 8 frames in, 12-15 held, 16 out, spread +-10 on each
//   axis, speed 0.3-0.7, rising by 0.01 a frame;
// - kind 4, spray: a streak pool of type 1 (32 << 2 entries), 2-3 particles every 2 frames during
//   32-63 frames, 8 in, 12-15 held, 16 out.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/fx03_desc_write.h"
#include "game/effect/fx03_described.h"

namespace desc_recipe {

struct Row {
  uint8_t bank, entry, kind, byte3;
  uint16_t flags;
  uint8_t blend, next;
  uint8_t alpha;
  float x, y, z;
};

constexpr uint8_t kSprite = 0, kSpray = 4;

constexpr EffectDescription describe(const Row& r) {
  using namespace fx03;
  EffectDescription d{};
  d.bank = r.bank;
  d.entry = r.entry;
  d.kind = r.kind;
  d.pad3 = r.byte3;
  d.flags = r.flags;
  d.blend = r.blend;
  d.palette = r.next;
  d.colour = 0x808080u | uint32_t(r.alpha) << 24;
  d.position = Vec4{r.x, r.y, r.z, 1.0f};
  if (r.kind == kSprite) {
    put8(d, kListMin, r.byte3);
    put8(d, kListMax, r.byte3);
    put16(d, kScaleBase, 160);
    put8(d, kScaleBits, 4);
    put16(d, kDepth, uint16_t(-30));
    put8(d, kDrawKind, 0);
    return d;
  }
  if (r.kind == kSpray) {
    put8(d, kPoolType, 1);
    put8(d, kPoolShift, 2);
    put16(d, kSprayBurst, 0x1002);
    put16(d, kSprayDuration, 0x5020);
    put16(d, kSprayInterval, 2);
    put16(d, kSprayFadeIn, 8);
    put16(d, kSprayHold, 0x200c);
    put16(d, kSprayFadeOut, 16);
    return d;
  }
  put8(d, kListMin, r.byte3);
  put8(d, kListMax, r.byte3);
  put8(d, kEntryMin, 0);
  put8(d, kEntryMax, 3);
  put16(d, kScaleBase, 96);
  put8(d, kScaleBits, 5);
  put16(d, kDepth, uint16_t(-30));
  put16(d, kBurst, 0x1001);
  put16(d, kEmitFrames, 48);
  put16(d, kDuration, 0x5018);
  put16(d, kInterval, 0x1002);
  put16(d, kFadeIn, 8);
  put16(d, kHold, 0x200c);
  put16(d, kFadeOut, 16);
  putf(d, kSpreadX, 10.0f);
  putf(d, kSpreadY, 10.0f);
  putf(d, kSpreadZ, 10.0f);
  putf(d, kSpeedBase, 0.3f);
  putf(d, kSpeedRange, 0.4f);
  putf(d, kFallBase, -0.01f);
  return d;
}

template <size_t N>
struct Table {
  EffectDescription d[N];
};
template <size_t N>
constexpr Table<N> describe_all(const Row (&rows)[N]) {
  Table<N> t{};
  for (size_t i = 0; i < N; ++i) t.d[i] = describe(rows[i]);
  return t;
}

}  // namespace desc_recipe
