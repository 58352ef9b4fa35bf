// The sprite and quad draw kinds with every record they add moved to bucket 0 of the main list,
// so that the effect is drawn before everything else whatever its depth.
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"

namespace {

bool moved_kind(uint8_t kind) { return kind <= 2 || kind == 6; }

}  // namespace

void fx11_bucket0_draw(EffectInstance* e) {
  if (!moved_kind(e->draw_kind)) return;
  const uint32_t from = g_System.packet_cursor;
  EffectDrawTable[e->draw_kind](e);
  const uint32_t to = g_System.packet_cursor;
  if (to == from) return;
  // Records just written head their buckets: an empty bucket names the next bucket word, a
  // record's word 0 the link it displaced (bit 31 set).
  PrimList& list = g_PrimLists[kPrimListMain];
  uint32_t* buckets = emu::to_ptr<uint32_t>(list.current);
  for (uint32_t n = 1; n < list.count; ++n) {
    while (buckets[n] >= from && buckets[n] < to) {
      uint32_t* record = emu::to_ptr<uint32_t>(buckets[n]);
      buckets[n] = record[0] & ~kPrimLinkFlag;
      prim_list_insert(&list, record, 0);
    }
  }
}
