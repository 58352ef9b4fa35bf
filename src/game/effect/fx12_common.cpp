// Random draws, categories, creation, frame lists and colour slots of family 12.
#include "game/effect/fx12_common.h"

#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"

namespace fx12 {

namespace {

constexpr uint32_t kEventBit = 0x40000000;

}  // namespace

// Each call advances the shared random word, so adding or reordering draws changes the values
// later ones get.
uint32_t rand_r() { return frand_step(g_System.fast_random[0]) >> 8; }

// Masking with the size minus one needs a table size that is a power of two.
float rand_f() { return FastRandTable[rand_r() & (kFastRandTableSize - 1)]; }

bool event_mode() { return state_word_a() & kEventBit; }

uint32_t plain_category() { return event_mode() ? kCategory | kCategoryEvent : kCategory; }

// Event mode outranks the owner. Otherwise each listed class adds its own bit to 0x4000, such as
// 0x10000 for class 0; class 4 and those above 5 get 0x4000 alone.
uint32_t tracker_category(uint8_t owner_class) {
  if (event_mode()) return kCategoryEvent;
  switch (owner_class) {
    case 0:
      return 0x14000;
    case 1:
      return 0x24000;
    case 2:
      return 0x44000;
    case 3:
      return 0x84000;
    case 5:
      return 0x104000;
    default:
      return kCategory;
  }
}

EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category) {
  // Kind 3 of bank 2 gives the id 0x030C0002; frame_list looks the data up again by the low 16
  // bits.
  return effect_create(uint32_t(kind) << 24 | uint32_t(kFamily) << 16 | bank, category);
}

void frame_list(EffectInstance* e, uint32_t list, uint32_t record) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  // The bounds below come from the record, so they hold only if the instance uses that same data;
  // otherwise the cursor stays, without a report.
  if (!r || r->data != e->data) return;
  // The blob's words were checked when it was registered; its list offsets were not.
  const uint64_t bytes = uint64_t(r->words) * 4;
  const uint64_t slot = offsetof(EffectBlobHead, frame_list0) + 4ull * list;
  if (slot + 4 <= bytes) {
    uint32_t offset;
    std::memcpy(&offset, r->data.get() + slot, 4);
    // List offsets count 4-byte words. The sum is done in 64 bits so that a huge offset cannot
    // wrap and pass the check.
    const uint64_t at = 4ull * offset + uint64_t(sizeof(EffectFrameRecord)) * record;
    if (at + sizeof(EffectFrameRecord) <= bytes) {
      e->frame = emu::cptr<EffectFrameRecord>(r->data.addr + uint32_t(at));
      e->frames_left = e->frame->duration;
      return;
    }
  }
  DbgReportOnce(kModule, kLineFrameList);
}

uint32_t slot_colour(uint32_t n) { return g_EffectManager.area_colours[n]; }

float horizontal_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// With step 8, alpha 20 goes 12, 4, 3, 2, 1, 0 and then kills. At alpha 8, or_equal drops straight
// to 0, while without it the alpha creeps down by ones.
bool fade_alpha(EffectInstance* e, uint8_t step, bool or_equal) {
  const uint8_t a = alpha(e);
  if (a > step || (or_equal && a == step)) {
    set_alpha(e, a - step);
  } else if (a == 0) {
    kill(e);
    return false;
  } else {
    set_alpha(e, a - 1);
  }
  return true;
}

bool wait_then_fade(EffectInstance* e, uint8_t step) {
  uint8_t& counter = e->parameters[0];
  if (e->state[0] != 0) return fade_alpha(e, step, true);
  // A counter of 2 takes three steps before fading: two to count down and one to change state.
  if (counter != 0)
    --counter;
  else
    e->state[0] = 1;
  return true;
}

void damp(EffectInstance* e, float factor, bool y) {
  Vec4& v = e->velocity;
  const Vec4& a = e->acceleration;
  // An axis moving against its acceleration, or with either at zero, is left alone.
  if (v.x * a.x > 0) v.x -= factor * a.x;
  if (y && v.y * a.y > 0) v.y -= factor * a.y;
  if (v.z * a.z > 0) v.z -= factor * a.z;
}

}  // namespace fx12
