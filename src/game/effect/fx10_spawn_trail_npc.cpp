// The trail that steps through a colour table, from a random place in it.
#include "base/rand.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx10_fields.h"

namespace {
constexpr uint32_t kEventCategory = 0x2;
}  // namespace

int32_t fx10_spawn_trail_npc(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                             const Vec4* offset, uint32_t colours, uint16_t count) {
  // The whole table is checked before anything is made, so a refusal leaves no instance behind.
  // The count must not be 0, as it divides below.
  if (!colours || count == 0 || !emu::mem_range_ok(colours, uint64_t(count) * 4)) return 0;
  // The first word also sets the trail's peak alpha; later words change only red, green and blue.
  const uint32_t first = *emu::to_ptr<uint32_t>(colours);
  EffectInstance* e = fx10::spawn(object, style, anchor, scale, first, offset);
  if (!e) return 0;
  const fx10::TrailFields f{e};
  f.set_colours(colours);
  f.set_colour_count(count);
  uint32_t& word = g_System.fast_random[(e->category & kEventCategory) ? 1 : 0];
  // The remainder keeps the start below count.
  f.set_colour_index(uint16_t((frand_step(word) >> 8) % count));
  return 1;
}
