#include "game/object/object_descriptor.h"

#include <array>

#include "game/object/game_object.h"

uint32_t obj_work_size(uint8_t cls) {
  switch (cls) {
    case 0:
    case 1:
      return sizeof(CharacterObject);
    case 4:
      return sizeof(PartObject);
    default:
      return sizeof(ActorObject);
  }
}

namespace {

constexpr uint32_t work_of(uint8_t cls) {
  return cls <= 1 ? sizeof(CharacterObject) : cls == 4 ? sizeof(PartObject) : sizeof(ActorObject);
}

// A row as the tables list it: volumes/spheres/shadows/players, motion kind(layers, records,
// options), extra bytes.
constexpr ObjectDescriptor row(uint8_t cls, uint8_t kind, uint8_t hv, uint8_t sp, uint8_t sh,
                               uint8_t seq, uint8_t mk, uint8_t ml, uint8_t mr, uint8_t mo,
                               uint32_t extra) {
  return ObjectDescriptor{cls, kind, hv, sp, sh, seq, mk, ml, mr, mo, work_of(cls), extra};
}
constexpr ObjectDescriptor kEnd{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr ObjectDescriptor kClass1[] = {
    row(1, 0x00, 2, 1, 1, 2, 1, 4, 4, 1, 80),  row(1, 0x01, 2, 1, 1, 2, 1, 4, 4, 1, 4),
    row(1, 0x02, 2, 1, 1, 1, 1, 4, 4, 1, 40),  row(1, 0x03, 2, 1, 1, 1, 1, 4, 4, 1, 20),
    row(1, 0x04, 0, 0, 0, 0, 1, 1, 2, 0, 16),  row(1, 0x05, 1, 1, 1, 1, 1, 4, 4, 1, 12),
    row(1, 0x06, 0, 0, 0, 0, 1, 1, 4, 0, 272), row(1, 0x07, 2, 1, 1, 2, 1, 4, 4, 1, 64),
    row(1, 0x08, 2, 1, 1, 2, 1, 4, 4, 1, 64),  kEnd,
};

constexpr ObjectDescriptor kClass7[] = {
    row(7, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    row(7, 0x01, 0, 0, 0, 0, 4, 0, 0, 1, 32),
    row(7, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    kEnd,
};

constexpr ObjectDescriptor kClass3[] = {
    row(3, 0x00, 1, 1, 1, 1, 2, 1, 0, 1, 0),  row(3, 0x01, 1, 1, 1, 0, 2, 1, 0, 0, 4),
    row(3, 0x08, 1, 1, 1, 0, 5, 1, 0, 0, 12), row(3, 0x03, 1, 1, 1, 0, 1, 1, 4, 0, 0),
    row(3, 0x02, 0, 0, 1, 0, 1, 1, 0, 1, 0),  row(3, 0x04, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x05, 0, 0, 1, 1, 4, 0, 0, 1, 0),  row(3, 0x06, 0, 0, 1, 1, 1, 1, 4, 1, 0),
    row(3, 0x07, 0, 0, 1, 1, 1, 1, 4, 1, 0),  row(3, 0x13, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x0a, 0, 0, 1, 1, 4, 0, 0, 1, 0),  row(3, 0x0c, 0, 0, 0, 0, 4, 0, 0, 1, 0),
    row(3, 0x0b, 0, 0, 0, 1, 4, 1, 0, 1, 0),  row(3, 0x0d, 0, 1, 1, 1, 1, 1, 0, 1, 20),
    row(3, 0x0e, 0, 1, 1, 0, 1, 1, 0, 1, 20), row(3, 0x0f, 0, 1, 1, 0, 1, 1, 0, 0, 20),
    row(3, 0x10, 0, 1, 1, 0, 3, 1, 0, 0, 20), row(3, 0x11, 0, 1, 1, 1, 1, 1, 0, 1, 20),
    row(3, 0x12, 0, 1, 1, 0, 1, 1, 0, 1, 20), row(3, 0x14, 0, 1, 1, 0, 1, 1, 4, 1, 20),
    row(3, 0x15, 0, 0, 1, 0, 1, 1, 0, 1, 0),  row(3, 0x1a, 0, 1, 1, 1, 1, 1, 0, 0, 80),
    row(3, 0x17, 1, 1, 1, 0, 1, 1, 0, 1, 20), row(3, 0x1b, 0, 0, 0, 1, 1, 1, 0, 1, 0),
    row(3, 0x1c, 0, 0, 1, 2, 1, 4, 4, 1, 0),  row(3, 0x1d, 0, 0, 1, 2, 1, 1, 0, 1, 0),
    row(3, 0x1e, 0, 0, 1, 1, 1, 1, 0, 1, 0),  row(3, 0x1f, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x20, 0, 0, 1, 1, 4, 0, 0, 1, 0),  row(3, 0x21, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x22, 0, 0, 1, 1, 1, 1, 0, 1, 0),  row(3, 0x23, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x24, 0, 0, 1, 1, 1, 1, 0, 1, 0),  kEnd,
};
static_assert(std::size(kClass1) == 10 && std::size(kClass3) == 34 && std::size(kClass7) == 4);

// Enemies (kinds 0x00-0x32) by the rule of their set-up: one sphere and one shadow record, up to
// three hit volumes, a one-layer controller; where a kind's own code is not here yet, the row
// takes the top of each range so that no kind's set-up outgrows it.
constexpr ObjectDescriptor enemy_row(uint8_t k) {
  const uint8_t spheres = k == 0x0d ? 3 : (k == 0x17 || k == 0x18) ? 2 : k == 0x27 ? 0 : 1;
  const uint8_t shadows = (k == 0x0f || k == 0x25 || k == 0x26 || k == 0x27) ? 0 : 1;
  const uint8_t volumes = k == 0x1d ? 4 : (k == 0x17 || k == 0x18) ? 10 : k == 0x27 ? 0 : 3;
  const bool quat = k == 0x07 || k == 0x11 || k == 0x1e || k == 0x22 || k == 0x23 || k == 0x26 ||
                    k == 0x2a || k == 0x2f;
  const bool mtx = k == 0x21 || k == 0x24;
  const uint8_t motion = quat ? 2 : mtx ? 5 : 1;
  const uint8_t records = motion == 1 ? 4 : 0;
  const uint32_t extra = (k == 0x13 || k == 0x14 || k == 0x2e) ? 2752 : 368;
  return row(2, k, volumes, spheres, shadows, 0, motion, 1, records, motion == 1 ? 7 : 6, extra);
}

inline constexpr uint32_t kEnemyRows = 51;
inline constexpr uint32_t kSharedPartRows = 71;

// The shared table: the enemy rows, then room for the enemies' part rows that the parts' code
// installs, then the end row.
struct SharedTable {
  ObjectDescriptor rows[kEnemyRows + kSharedPartRows + 1];
};
SharedTable make_shared(const ObjectDescriptor* parts) {
  SharedTable t{};
  uint32_t n = 0;
  for (uint32_t k = 0; k < kEnemyRows; ++k) t.rows[n++] = enemy_row(uint8_t(k));
  for (uint32_t i = 0; parts && i < kSharedPartRows && parts[i].cls != kDescriptorEnd; ++i)
    t.rows[n++] = parts[i];
  t.rows[n] = kEnd;
  return t;
}

constexpr ObjectDescriptor kEmpty[] = {kEnd};

struct Tables {
  const ObjectDescriptor* cls[8] = {kEmpty, kClass1, kEmpty, kClass3,
                                    kEmpty, kEmpty,  kEmpty, kClass7};
  SharedTable shared = make_shared(nullptr);
};
Tables& tables() {
  static Tables t;
  return t;
}

const ObjectDescriptor* find_in(const ObjectDescriptor* rows, uint8_t cls, uint8_t kind) {
  for (; rows->cls != kDescriptorEnd; ++rows)
    if (rows->cls == cls && rows->kind == kind) return rows;
  return nullptr;
}

}  // namespace

const ObjectDescriptor* obj_descriptor_table(uint32_t table) {
  if (table == kDescriptorShared) return tables().shared.rows;
  static constexpr const ObjectDescriptor* kBuiltIn[8] = {kEmpty, kClass1, kEmpty, kClass3,
                                                          kEmpty, kEmpty,  kEmpty, kClass7};
  return table < 8 ? kBuiltIn[table] : kEmpty;
}

void obj_descriptor_install(uint32_t table, const ObjectDescriptor* rows) {
  Tables& t = tables();
  if (table == kDescriptorShared) {
    // The enemies' part rows (class 4) follow the enemy rows.
    t.shared = make_shared(rows);
  } else if (table >= 1 && table <= 7) {
    t.cls[table] = rows ? rows : obj_descriptor_table(table);
  }
}

const ObjectDescriptor* obj_descriptor_find(uint8_t cls, uint8_t kind) {
  Tables& t = tables();
  if (cls >= 1 && cls <= 7)
    if (const ObjectDescriptor* d = find_in(t.cls[cls], cls, kind)) return d;
  return find_in(t.shared.rows, cls, kind);
}
