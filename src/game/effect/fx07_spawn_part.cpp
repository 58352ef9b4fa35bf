// The weapon part's trails and glows, opened by the part's effect windows.
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_params.h"
#include "game/effect/fx07_spawn.h"
#include "game/effect/fx07_tables.h"
#include "game/effect/fx07_world.h"
#include "game/effect/fx14.h"


namespace {

using fx07::Group;
using fx07::group_of;
using fx07::member;
using fx07::Params;

}  // namespace

int32_t fx07_spawn_part_trails(GameObject* part, uint8_t row_number, uint8_t count,
                               uint8_t joint_mode) {
  const PartRow* row = fx07_trail_row(row_number);
  Group g;
  if (!row || !part || count == 0 || !group_of(part, *row, &g, true) || !g.view.trail_points)
    return 0;
  uint32_t colour = row->colour;
  *g.view.trail_mask = 1;
  uint8_t mode = 0;
  if (row->kind == 1) {
    *g.view.trail_state = 2;
  } else if (row->kind == 0) {
    *g.view.trail_state = 0;
    if (g.owner.object_class == 0 && g.owner.kind <= 1) mode = 0xC0;
    colour = fx07_weapon_colour(g.view.kind, colour);
  } else {
    return 0;
  }
  switch (row_number) {
    case 30:
      mode = 0x82;
      break;
    case 31:
      mode = 0x83;
      break;
    case 32:
      if (EffectInstance* k = effect_create(fx07::id(19, 0, 0), g.category)) {
        k->owner = g.carrier;
        k->owner2 = g.part;
      }
      mode = 0x81;
      break;
    case 33:
    case 34:
      mode = 0x81;
      break;
    case 41:
      mode = 0x85;
      break;
    case 42:
    case 43:
      mode = 0x84;
      break;
    default:
      break;
  }
  int32_t made = 0;
  for (uint8_t i = 0; i < count; ++i) {
    EffectInstance* e = member(g, *row, row_number, colour, mode, row->list & 0x7f, row->kind);
    if (!e) return made;
    Params& p = fx07::params(e);
    p.joint = int8_t(joint_mode & 0x7f);
    p.point = uint8_t(2 * i);
    p.member = i;
    p.mode = joint_mode >> 7;
    if (mode && (mode & 0x0f) <= 1) {
      p.colour_list = row->list & 0x7f;
      p.colour_save = colour;
    }
    ++made;
  }
  if (g.owner.object_class == 0) {
    if ((row_number == 0 || row_number == 30) && g.owner.kind != 4)
      made += fx07_spawn_glow(g.carrier, g.category);
    if (row_number == 30 || row_number == 32 || row_number == 35) {
      fx14_spawn_player_weapon_set(g.carrier, 0);
      return made + 1;
    }
  } else if (g.owner.object_class == 1 && row_number == 0) {
    made += fx07_spawn_glow(g.carrier, g.category);
  }
  return made;
}

int32_t fx07_spawn_part_glow(GameObject* part, uint8_t row_number, uint8_t member_value) {
  const PartRow* row = fx07_glow_row(row_number);
  Group g;
  if (!row || !part || !group_of(part, *row, &g, true) || row->glow_type > 3) return 0;
  uint32_t colour = row->colour;
  uint8_t mode = 0;
  if (row->kind == 1) {
    *g.view.trail_state = 2;
  } else if (row->kind == 0) {
    *g.view.trail_state = 0;
    if (g.owner.object_class == 0 && g.owner.kind == 1) mode = 0x80;
    colour = fx07_weapon_colour(g.view.kind, colour);
  } else {
    return 0;
  }
  *g.view.trail_mask = 1;
  if (row_number == 27) mode = 0x82;
  if (row_number == 29) mode = 0x83;
  int32_t made = fx07::glow_chain(g, *row, row_number, member_value, colour, mode, fx07::Timed{false, 0});
  if (g.owner.object_class == 0) {
    if (row_number == 0 || row_number == 27) {
      fx14_spawn_part_pair(g.carrier, 3, 0, 0);
      ++made;
    }
    if (row_number == 0 || row_number == 3 || row_number == 6 || row_number == 9)
      made += fx07_spawn_glow(g.carrier, g.category);
  }
  return made;
}
