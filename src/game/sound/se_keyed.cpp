// Sounds the manager raises from game data: the keys of a character's motions, the surface under
// a joint or a point.
#include <cstring>

#include "class/c_model.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

// Turns motion keys and surfaces into sound requests. se_request_motion_key finds a key's six
// entries through two pair lists and plays those its flag bits select. se_request_joint_surface
// chooses between a table's own sound and the surface's under a joint, and se_request_surface
// builds its sound from the surface at a point. Both surface routes read a material code and put
// an entry number in its top byte to form the sound id.
constexpr uint32_t kEntries = 6;
constexpr uint32_t kEntryBytes = 12;
constexpr uint32_t kEndPair = 0xffffffff;
constexpr uint32_t kEchoAllowed = 1u << 31;
constexpr uint32_t kSurfaceEntry = 8;
constexpr uint32_t kMaterialLayer = 48;
constexpr uint32_t kPlays = 0x100 | 0x200;
constexpr uint32_t kNextEntry = 0x100;
constexpr uint32_t kNoMaterialRules = 0x10000;

// An address outside console memory reads as 0, so callers need no check of their own for a single
// word.
uint32_t word(uint32_t at) {
  uint32_t v = 0;
  if (emu::mem_range_ok(at, 4)) std::memcpy(&v, emu::to_ptr(at), 4);
  return v;
}

// The pointer of the pair whose first word is value, or of the end pair; 0 when the list has no
// end within console memory.
uint32_t find_pair(uint32_t list, uint32_t value, uint32_t mask) {
  for (uint32_t at = list; at != 0 && emu::mem_range_ok(at, 8); at += 8) {
    const uint32_t first = word(at);
    if (first == kEndPair || (first & mask) == (value & mask)) return word(at + 4);
  }
  return 0;
}

bool joint_position(const Model* model, uint32_t joint, Vec4* out) {
  const Mat4* m = model_world_matrix(model, joint);
  if (m == nullptr) return false;
  *out = Vec4{m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
  return true;
}

// Returns 0 when no material lookup is linked, the same value callers test for no surface.
uint32_t material_code(const Vec4& at) {
  const SoundWorldLink& link = se_world_link();
  return link.material_at ? link.material_at(at) : 0;
}

// Code 0x00070123 with entry 8 becomes 0x08070123.
uint32_t with_entry(uint32_t code, uint32_t entry) { return entry << 24 | (code & 0xffffff); }

}  // namespace

void se_request_motion_key(uint32_t kind, int32_t, int32_t motion_set, int32_t param,
                           const Model* model, uint32_t key_flags, int32_t key) {
  if (!(key_flags & 0xfc00) || (kind & 0xff) >= 4) return;
  const SoundManager& m = sound_manager();
  const uint32_t keys = find_pair(m.motion_key_lists[kind & 0xff], uint32_t(motion_set), ~0u);
  // Only the key's low 16 bits are compared. A key not in the list gets the end pair's pointer,
  // which thus acts as the default.
  const uint32_t entries = keys ? find_pair(keys, uint32_t(key), 0xffff) : 0;
  if (entries == 0 || !emu::mem_range_ok(entries, kEntries * kEntryBytes)) return;
  // Bit 15 selects entry 0 and bit 10 entry 5, so key flags 0x8400 play the first and last
  // entries.
  for (uint32_t bit = 15, n = 0; n < kEntries; --bit, ++n) {
    if (!(key_flags & (1u << bit))) continue;
    const uint32_t at = entries + n * kEntryBytes;
    const uint32_t id = word(at), flags = word(at + 4);
    Vec4 position;
    if (id == kSeNoSound || !joint_position(model, word(at + 8), &position)) continue;
    // The entry's flags are passed on only if it asks for echo and the caller's kind has bit 31
    // set; otherwise none are.
    const uint32_t passed = (flags & kSeEcho) && (kind & kEchoAllowed) ? flags : 0;
    se_request(id, param, &position, passed, 0, 0, 0);
  }
}

void se_request_joint_surface(int32_t kind, int32_t motion, int32_t key, int32_t param,
                              const Model* model) {
  if (kind < 0 || kind > 1) return;
  const SoundManager& m = sound_manager();
  // A motion has two records: motion 3 with key 1 is record 7, at byte 84. The 64-bit product
  // cannot overflow, so the range check sees the true index before it is narrowed.
  const int64_t index = int64_t(motion) * 2 + key;
  if (index < 0 || index >= int64_t(m.joint_counts[kind])) return;
  const uint32_t at = m.joint_tables[kind] + uint32_t(index) * kEntryBytes;
  Vec4 position;
  if (!joint_position(model, word(at + 8), &position)) return;
  const uint32_t own = word(at);
  const uint32_t code = material_code(position);
  if (code == 0) {
    se_request(0, param, &position, 0, 0, 0, 0);
    return;
  }
  // The first group plays the surface's sound alone, the second adds the table's own sound, and
  // other materials play only the table's.
  switch (code >> 16) {
    case 7:
    case 8:
    case 25:
    case 26:
    case 47:
    case 48:
      se_request(with_entry(code, kSurfaceEntry), param, &position, 0, 0, 0, 0);
      break;
    case 35:
    case 36:
    case 37:
    case 38:
    case 40:
      se_request(with_entry(code, kSurfaceEntry), param, &position, 0, 0, 0, 0);
      se_request(own, param, &position, 0, 0, 0, 0);
      break;
    default:
      se_request(own, param, &position, 0, 0, 0, 0);
      break;
  }
}

void se_request_surface(uint32_t flags, const Vec4* position, int32_t param) {
  if (!(flags & kPlays) || position == nullptr) return;
  const uint32_t code = material_code(*position);
  if (code == 0) return;
  static constexpr uint32_t kStepEntry[5] = {0, 2, 6, 4, 0};
  const uint32_t kind = flags & 0xff;
  // Kinds choose a pair of entries and kNextEntry its second one: flags 0x102 give 6 + 1 = 7.
  // Kinds of 5 and above use entry 0 or 1.
  uint32_t entry = (kind < 5 ? kStepEntry[kind] : 0) + (flags & kNextEntry ? 1 : 0);
  SoundManager& m = sound_manager();
  // Cleared before the material is examined, so a layer set for an earlier surface does not carry
  // over to this request.
  m.surface_layer = 0;
  uint32_t request_flags = 0;
  int32_t option = 0;
  if (!(flags & kNoMaterialRules)) {
    const uint32_t material = code >> 16;
    if (material == 7 || material == 8 || material == kMaterialLayer) {
      // These materials replace the kind's entry with 8 or 9, whatever kind was asked for.
      entry = kSurfaceEntry + (flags & kNextEntry ? 1 : 0);
      if (material == kMaterialLayer) m.surface_layer = 1;
    } else {
      request_flags = kSeCoarseOption;
      option = 1;
    }
  }
  se_request(with_entry(code, entry), param, position, request_flags, option, 0, 0);
}
