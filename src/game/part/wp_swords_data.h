#pragma once
// The blade kinds' numbers: their hit volumes, the edges their trails sweep and their attack
// tables.
#include <cstdint>

#include "game/object/attack_record.h"
#include "sdk/vu0_types.h"

namespace wp_swords {

// Slot frames besides the part model's joints.
inline constexpr int8_t kOwnerRoot = -1;  // the owner model's world matrix
inline constexpr uint32_t kMaxVolumes = 4;

struct Volume {
  uint8_t rows, columns;  // points along the volume, and across its sweep
  int8_t joint;           // of the part's model, or kOwnerRoot
  float start_radius;
  Vec4 start;
  float end_radius;
  Vec4 end;
};

// The kind's volumes in slot order into out; their number. key and variant choose among the
// pieces and levels of the kinds that have them (a bad variant reads as 0).
uint32_t volumes(uint8_t base_kind, uint8_t key, uint8_t variant, Volume* out);

// The edge (base, end; part-local, w 1) its trails are drawn along, in console memory (the
// parts keep it in a field); null when console memory is full.
Vec4* trail_edge(uint8_t base_kind, uint8_t key, uint8_t variant);

enum class Table : uint8_t {
  k00,
  k01Left,
  k01Right,
  k02,
  k03,
  k04,
  k0dPlayer,
  k0dTwin,
  k0ePlayer,
  k0eTwin,
  k0fPlayer,
  k0fTwin,
};
// The table in console memory (ended by id 0xff); null when console memory is full.
AttackRecord* table(Table t);

}  // namespace wp_swords
