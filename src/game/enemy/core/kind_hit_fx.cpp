/*
 * Packs a kind's hit-effect tables into one block of console memory and points the object's effect
 * fields into it. One pass works out the offsets, a second writes the data with console addresses
 * in place of pointers. The caller's cache remembers the block, so later calls only set the
 * object's fields until the static region's generation changes.
 */
#include "game/enemy/core/kind_hit_fx.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/fx12_spark_points.h"
#include "game/object/game_object.h"

namespace {

uint32_t point_word(const KindFxPoint& p) {
  // {1, 2, 12} packs to 0x000C0201: the size in the high half, then b, then a in the low byte.
  return uint32_t(p.size) << 16 | uint32_t(p.b) << 8 | p.a;
}

// The block: points, list addresses, spark-set addresses, the two spark sets, the list bytes.
struct Layout {
  uint32_t points, lists, sparks, sets, bytes, size;
};

Layout layout_of(const KindFxSource& s) {
  Layout l{};
  l.points = 0;
  l.lists = l.points + 4 * s.point_count;
  l.sparks = l.lists + 4 * kFxLists;
  // The four spark addresses take 16 bytes and the sets start on a 16-byte boundary: with 33
  // points, sparks runs from 164 to 180 and sets is at 192.
  l.sets = (l.sparks + 16 + 15) & ~15u;
  l.bytes = l.sets + 2 * uint32_t(sizeof(SparkPointSet));
  uint32_t n = 0;
  for (const KindFxList& list : s.lists) n += list.size;
  l.size = l.bytes + n;
  return l;
}

uint32_t lay(const KindFxSource& s) {
  const Layout l = layout_of(s);
  auto* base = static_cast<uint8_t*>(emu::console_static_bytes(l.size, 16));
  if (base == nullptr) return 0;
  auto* points = reinterpret_cast<uint32_t*>(base + l.points);
  for (uint32_t i = 0; i < s.point_count; ++i) points[i] = point_word(s.points[i]);
  auto* lists = reinterpret_cast<uint32_t*>(base + l.lists);
  uint32_t at = l.bytes;
  for (uint32_t i = 0; i < kFxLists; ++i) {
    if (s.lists[i].bytes == nullptr) continue;
    std::memcpy(base + at, s.lists[i].bytes, s.lists[i].size);
    lists[i] = emu::to_addr(base + at);
    at += s.lists[i].size;
  }
  auto* sets = reinterpret_cast<SparkPointSet*>(base + l.sets);
  for (uint32_t i = 0; i < 2; ++i) {
    sets[i].count = s.sparks[i].count;
    std::memcpy(sets[i].joints, s.sparks[i].joints, sizeof s.sparks[i].joints);
    sets[i].contact_radius = s.sparks[i].radius;
  }
  auto* sparks = reinterpret_cast<uint32_t*>(base + l.sparks);
  // Slots count from 1, so slot 2 takes sets[1] and 0 gives a null address.
  for (uint32_t i = 0; i < 4; ++i)
    sparks[i] = s.spark_slots[i] != 0 ? emu::to_addr(&sets[s.spark_slots[i] - 1]) : 0;
  return emu::to_addr(base);
}

}  // namespace

bool kind_hit_fx_set(GameObject* o, const KindFxSource& s, KindFxCache& cache) {
  if (cache.block == 0 || cache.generation != emu::console_static_generation()) {
    // A failed lay leaves block 0, so the next call tries again.
    cache.block = lay(s);
    cache.generation = emu::console_static_generation();
  }
  std::memcpy(o->effect_params, s.counts, sizeof s.counts);
  if (cache.block == 0) {
    o->effect_data[0] = o->effect_data[1] = o->effect_data[2] = {};
    o->hit_effect = {};
    return false;
  }
  // The offsets are worked out again from s, so a cache must stay with the source it was laid
  // from.
  const Layout l = layout_of(s);
  o->effect_data[0] = emu::cptr<uint8_t>(cache.block + l.points);
  o->effect_data[1] = emu::cptr<uint8_t>(cache.block + l.lists);
  o->effect_data[2] = {};
  o->hit_effect = emu::cptr<uint8_t>(cache.block + l.sparks);
  return true;
}
