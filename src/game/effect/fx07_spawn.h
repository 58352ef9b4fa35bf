#pragma once
// What the spawners of family 7 share: the part with its carrier, and a row's member settings.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/fx07_tables.h"
#include "game/effect/fx07_world.h"

namespace fx07 {

struct Group {
  GameObject* part;
  GameObject* carrier;
  Fx07PartView view;
  Fx07CarrierView owner;
  uint32_t category;  // the row's bits with the carrier class's
};

// The part and its carrier when both exist (and, with characters_only, the carrier is of a
// character class 0-3).
bool group_of(GameObject* part, const PartRow& row, Group* g, bool characters_only);
// An instance of `kind` with the settings every member of a row shares; the caller sets joint,
// point, member and mode. list: the frame list after list 2, or 0xffffffff to keep the first.
EffectInstance* member(const Group& g, const PartRow& row, uint8_t row_number, uint32_t colour,
                       uint8_t colour_mode, uint32_t list, uint8_t kind);

// A script's timed form: kind 10, category 2, no colour mode.
struct Timed {
  bool on;
  int16_t hold;
};
// The glow instances of a row's type along the part's joint chain; the number made.
int32_t glow_chain(const Group& g, const PartRow& row, uint8_t row_number, uint8_t member_value,
                   uint32_t colour, uint8_t mode, const Timed& timed);

}  // namespace fx07
