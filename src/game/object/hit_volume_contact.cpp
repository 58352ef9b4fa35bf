// The frame's pairwise hit test over the active list: which kinds may meet, where two swept grids
// first touch, the records each volume keeps and the counters on the owners.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/calc.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"

namespace {

// Row = kind of the first volume, column = kind of the second; symmetric, diagonal 0.
constexpr uint8_t kKindTable[kHitKinds][kHitKinds] = {
    //  0  1  2  3  4  5  6  7  8  9 10 11
    {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0},  // 0
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},  // 1
    {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},  // 2
    {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},  // 3
    {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1},  // 4
    {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 5
    {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 6
    {0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1},  // 7
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},  // 8
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // 9
    {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 10
    {0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0},  // 11
};

constexpr uint8_t kKind3 = 3;
constexpr uint8_t kClassPart = 4;
constexpr uint32_t kPlayerFrozenBit = 1u << 0;

// Classes whose counters the reset visits, in its order (5 stands for the list of 5 and 6).
constexpr uint8_t kResetClasses[] = {1, 2, 3, 4, 5};
// Classes whose reactions run, in their order.
constexpr uint8_t kReactionClasses[] = {1, 2, 3, 5, 4};

bool frozen(uint8_t cls) { return (state_word_b() & obj_freeze_bits(cls).logic) != 0; }

template <typename F>
void for_each_listed(uint8_t cls, F f) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return;
  ObjectNode* n = obj_manager()->head[list].get();
  while (n != nullptr) {
    ObjectNode* next = n->next.get();
    if (GameObject* o = n->object.get()) f(o);
    n = next;
  }
}

bool is_parent_of(const GameObject* part, const GameObject* other) {
  return part->class_id == kClassPart && part->owner.get() == other;
}

bool pair_skipped(const HitVolume* a, const HitVolume* b) {
  if (!hit_kind_meets(a->kind, b->kind)) return true;
  if ((a->flags ^ b->flags) & (kHitGroupA | kHitGroupB)) return true;
  if ((a->flags & b->flags) & (kHitSideA | kHitSideB)) return true;
  if (a->kind == kKind3 && (b->flags & kHitNotKind3)) return true;
  if (b->kind == kKind3 && (a->flags & kHitNotKind3)) return true;
  const GameObject* oa = a->owner.get();
  const GameObject* ob = b->owner.get();
  return is_parent_of(oa, ob) || is_parent_of(ob, oa);
}

float row_weight(uint32_t row, uint32_t rows) {
  return rows > 1 ? float(row) / float(rows - 1) : 0.0f;
}

float radius_at(const HitVolume* v, float f) {
  return v->start_radius * (1.0f - f) + v->end_radius * f;
}

// A ball around every point a volume tests this frame, widened by its largest radius: two volumes
// whose balls are apart cannot touch, so the point search is skipped for them. The margin keeps
// rounding from ever rejecting a pair the search would find.
struct Bound {
  Vec4 centre;
  float reach;
};
constexpr float kBoundMargin = 1.001f;

uint32_t tested_columns(const HitVolume* v) { return v->active_last ? v->columns : 1u; }

Bound bound_of(const HitVolume* v) {
  const uint32_t cols = tested_columns(v);
  Vec4 c{};
  for (uint32_t k = 0; k < v->rows; ++k) {
    for (uint32_t m = 0; m < cols; ++m) {
      const Vec4& p = v->points[k * v->columns + m];
      c.x += p.x;
      c.y += p.y;
      c.z += p.z;
    }
  }
  if (v->rows == 0 || cols == 0) return Bound{c, 0.0f};
  const float n = float(v->rows * cols);
  c = Vec4{c.x / n, c.y / n, c.z / n, 1.0f};
  float spread2 = 0.0f;
  for (uint32_t k = 0; k < v->rows; ++k) {
    for (uint32_t m = 0; m < cols; ++m) {
      const Vec4& p = v->points[k * v->columns + m];
      const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
      spread2 = std::max(spread2, dx * dx + dy * dy + dz * dz);
    }
  }
  const float radius = std::max(std::fabs(v->start_radius), std::fabs(v->end_radius));
  return Bound{c, (std::sqrt(spread2) + radius) * kBoundMargin};
}

bool bounds_apart(const Bound& a, const Bound& b) {
  const float dx = a.centre.x - b.centre.x, dy = a.centre.y - b.centre.y,
              dz = a.centre.z - b.centre.z;
  const float reach = a.reach + b.reach;
  return dx * dx + dy * dy + dz * dz > reach * reach * kBoundMargin;
}

// The first touching point pair in the order rows of A, rows of B, columns of A, columns of B.
bool find_contact(HitVolume* a, HitVolume* b) {
  const uint32_t cols_a = tested_columns(a);
  const uint32_t cols_b = tested_columns(b);
  for (uint32_t k = 0; k < a->rows; ++k) {
    const float ra = radius_at(a, row_weight(k, a->rows));
    for (uint32_t l = 0; l < b->rows; ++l) {
      const float r = ra + radius_at(b, row_weight(l, b->rows));
      const float r2 = r * r;
      for (uint32_t m = 0; m < cols_a; ++m) {
        const Vec4& pa = a->points[k * a->columns + m];
        for (uint32_t t = 0; t < cols_b; ++t) {
          if (calc_vec_distance_sq(pa, b->points[l * b->columns + t]) < r2) {
            hit_record(a->owner.get(), a, b->owner.get(), b, k, m, l, t);
            return true;
          }
        }
      }
    }
  }
  return false;
}

bool holds_owner(const HitVolume* v, const GameObject* owner) {
  for (uint32_t r = 0; r < v->record_count; ++r)
    if (v->partners[r]->owner.get() == owner) return true;
  return false;
}

// The records A gained in this pass, given to their partners, which count them.
void mirror_records(HitVolume* a, uint32_t from) {
  GameObject* owner_a = a->owner.get();
  for (uint32_t r = from; r < a->record_count; ++r) {
    HitVolume* p = a->partners[r].get();
    if (p->record_count >= kHitRecords || holds_owner(p, owner_a)) continue;
    const uint32_t n = p->record_count++;
    p->partners[n] = a;
    p->partner_positions[n] = a->own_positions[r];
    p->contact_points[n] = a->contact_points[r];
    GameObject* owner_p = p->owner.get();
    if (a->flags & kHitAttacker) {
      owner_a->hits_dealt += 1;
      owner_p->hits_taken += 1;
    } else {
      owner_a->hits_taken += 1;
      owner_p->hits_dealt += 1;
    }
  }
}

}  // namespace

uint8_t hit_kind_meets(uint32_t a, uint32_t b) {
  return a < kHitKinds && b < kHitKinds ? kKindTable[a][b] : 0;
}

void hit_counters_reset() {
  uint8_t kept = 0;
  if (GameObject* player = obj_player()) {
    if (frozen(0)) {
      kept |= kPlayerFrozenBit;
    } else {
      player->hits_dealt = 0;
      player->hits_taken = 0;
    }
  }
  for (uint8_t cls : kResetClasses) {
    if (frozen(cls)) {
      kept |= uint8_t(1u << cls);
      continue;
    }
    for_each_listed(cls, [](GameObject* o) {
      if (!o->alive) return;
      o->hits_dealt = 0;
      o->hits_taken = 0;
    });
  }
  hit_volume_pool()->frozen_classes = kept;
}

void hit_volume_sort_priority() {
  HitVolumePool* pool = hit_volume_pool();
  uint32_t front = 0;
  for (uint32_t i = 0; i < pool->active_count; ++i) {
    if (!(pool->active[i]->flags & kHitFirstContact)) continue;
    const emu::cptr<HitVolume> moved = pool->active[i];
    pool->active[i] = pool->active[front];
    pool->active[front++] = moved;
  }
}

void hit_record(GameObject* owner_a, HitVolume* a, GameObject* owner_b, HitVolume* b, uint32_t k,
                uint32_t m, uint32_t l, uint32_t t) {
  if (a->record_count >= kHitRecords) return;
  uint32_t slot = a->record_count;
  if (a->flags & kHitFirstContact) {
    if (a->record_count > 0 && m >= a->contact_columns[0]) return;
    if (owner_a->hits_dealt != 0) return;
    slot = 0;
  } else {
    for (uint32_t r = 0; r < a->record_count; ++r) {
      if (a->partners[r]->owner.get() != owner_b) continue;
      if (m >= a->contact_columns[r]) return;
      slot = r;  // an earlier point of the sweep wins
      break;
    }
  }
  a->partners[slot] = b;
  a->contact_columns[slot] = uint8_t(m);
  a->own_positions[slot] = row_weight(k, a->rows);
  a->partner_positions[slot] = row_weight(l, b->rows);
  const Vec4& pa = a->points[k * a->columns + m];
  const Vec4& pb = b->points[l * b->columns + t];
  a->contact_points[slot] =
      Vec4{(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f, (pa.w + pb.w) * 0.5f};
  if (slot == a->record_count) {
    a->record_count += 1;
    owner_a->hits_dealt += 1;
  }
}

uint32_t hit_volume_test_all() {
  hit_counters_reset();
  hit_volume_sort_priority();
  HitVolumePool* pool = hit_volume_pool();
  const uint32_t n = pool->active_count;
  std::array<Bound, kHitVolumePoolSize> bounds;
  for (uint32_t i = 0; i < n; ++i) bounds[i] = bound_of(pool->active[i].get());
  uint32_t contacts = 0;
  for (uint32_t i = 0; i < n; ++i) {
    HitVolume* a = pool->active[i].get();
    if (a->flags & kHitDisabled) continue;
    const uint32_t before = a->record_count;
    for (uint32_t j = i + 1; j < n; ++j) {
      HitVolume* b = pool->active[j].get();
      if ((b->flags & kHitDisabled) || pair_skipped(a, b)) continue;
      if (bounds_apart(bounds[i], bounds[j])) continue;
      if (find_contact(a, b)) contacts += 1;
    }
    mirror_records(a, before);
  }
  return contacts;
}

void hit_reactions_run() {
  // A class whose logic is frozen kept last frame's counters and records; running its reactions
  // would take the same hits again every frozen frame.
  const uint8_t kept = hit_volume_pool()->frozen_classes;
  if (GameObject* player = obj_player();
      player && !(kept & kPlayerFrozenBit) && player->hit_reaction)
    obj_code_call(player->hit_reaction, player);
  for (uint8_t cls : kReactionClasses) {
    if (kept & (1u << cls)) continue;
    for_each_listed(cls, [](GameObject* o) {
      if (o->hit_reaction) obj_code_call(o->hit_reaction, o);
    });
  }
}
