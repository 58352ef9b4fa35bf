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

// The extra glow instance of a row on frame list 0 takes list 1, which the data does not hold.
constexpr uint32_t kKeepList = 0xffffffff;

}  // namespace

namespace fx07 {

bool group_of(GameObject* part, const PartRow& row, Group* g, bool characters_only) {
  g->part = part;
  if (!fx07_part(part, &g->view) || !g->view.owner) return false;
  g->carrier = g->view.owner;
  if (!fx07_carrier(g->carrier, &g->owner)) return false;
  if (characters_only && g->owner.object_class > 3) return false;
  g->category = row.category | fx07_class_category(g->owner.object_class);
  return true;
}

EffectInstance* member(const Group& g, const PartRow& row, uint8_t row_number, uint32_t colour,
                       uint8_t colour_mode, uint32_t list, uint8_t kind) {
  EffectInstance* e = effect_create(fx07::id(kind, row.bank, row.entry), g.category);
  if (!e) return nullptr;
  e->owner = g.carrier;
  e->owner2 = g.part;
  e->colour = colour;
  e->blend = row.blend;
  e->palette = row.draw;
  if (list != kKeepList) effect_frame_list(e, list);
  if (row.list & 0x80) e->flags |= kEffectFrameStep | kEffectHoldFirst;
  Params& p = fx07::params(e);
  p.row = row_number;
  p.len = row.trail_len;
  p.param = row.trail_param;
  p.alpha_max = uint8_t(colour >> 24);
  p.fade_in = uint8_t(p.alpha_max >> 2);
  p.fade_out = uint8_t(p.alpha_max >> (row.fade_shift & 31));
  p.tip_scale = row.tip_scale;
  p.alpha_shift = int8_t(row.alpha_shift);
  p.colour_mode = colour_mode;
  if (colour_mode) {
    p.row_ptr = emu::to_addr(&row);
    p.colour_step = 0;
  }
  return e;
}

}  // namespace fx07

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

namespace {

// A script's timed form: kind 10, category 2, no colour mode.
struct Timed {
  bool on;
  int16_t hold;
};

// The glow instances of a row's type along the part's joint chain; the number made.
int32_t glow_chain(const Group& g, const PartRow& row, uint8_t row_number, uint8_t member_value,
                   uint32_t colour, uint8_t mode, const Timed& timed) {
  static constexpr uint8_t kCount[4] = {4, 2, 2, 3}, kStep[4] = {2, 1, 1, 2},
                           kExtra[4] = {0, 4, 5, 0};
  const uint8_t type = row.glow_type;
  const Model* model = g.view.model;
  const int32_t top = row.top_joint ? row.top_joint : (model ? model->joint_count : 0) - 1;
  const uint8_t list = row.list & 0x7f;
  auto make = [&](int32_t joint, uint8_t point, uint32_t frame_list, uint8_t trail_mode,
                  uint8_t colour_list) {
    EffectInstance* e =
        member(g, row, row_number, colour, mode, frame_list, timed.on ? 10 : row.kind);
    if (!e) return false;
    Params& p = fx07::params(e);
    p.member = member_value;
    // A joint out of int8 range still reads as out of the model's joints on the first update.
    p.joint = int8_t(joint < -128 ? -128 : joint > 127 ? -1 : joint);
    p.point = point;
    p.mode = trail_mode;
    p.tip_scale = 1.0f;
    if (timed.on) p.hold = int16_t(timed.hold - 8);
    if (mode && (mode & 0x0f) == 0) {
      p.colour_list = colour_list;
      p.colour_save = colour;
    }
    return true;
  };
  int32_t made = 0;
  for (uint8_t i = 0; i < kCount[type]; ++i) {
    if (!make(top - i * kStep[type], kStep[type], list + i, 2, uint8_t(i + list))) return made;
    ++made;
  }
  // The extra instance reads the part's trail points, which a glow part need not have: without
  // them it is left out.
  if (type != 0 && g.view.trail_points) {
    if (!make(top, kExtra[type], list - 1u, 3, list)) return made;
    ++made;
  }
  return made;
}

}  // namespace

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
  int32_t made = glow_chain(g, *row, row_number, member_value, colour, mode, Timed{false, 0});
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

int32_t fx07_spawn_glow_script(GameObject* part, uint8_t row_number, uint8_t member_value,
                               int16_t hold) {
  const PartRow* row = fx07_glow_row(row_number);
  Group g;
  if (!row || !part || !group_of(part, *row, &g, false) || row->glow_type > 3 || row->kind > 1)
    return 0;
  g.category = 2;
  const uint32_t colour =
      row->kind == 1 ? row->colour : fx07_weapon_colour(g.view.kind, row->colour);
  return glow_chain(g, *row, row_number, member_value, colour, 0, Timed{true, hold});
}

int32_t fx07_spawn_row_script(GameObject* part, uint8_t row_number, uint8_t member_value,
                              uint8_t joint_mode, int16_t hold) {
  const PartRow* row = fx07_trail_row(row_number);
  Group g;
  if (!row || !part || !group_of(part, *row, &g, false) || !g.view.trail_points || row->kind > 1)
    return 0;
  g.category = 2;
  const uint32_t colour =
      row->kind == 1 ? row->colour : fx07_weapon_colour(g.view.kind, row->colour);
  EffectInstance* e = member(g, *row, row_number, colour, 0, row->list & 0x7f, 10);
  if (!e) return 0;
  Params& p = fx07::params(e);
  p.joint = int8_t(joint_mode & 0x7f);
  p.mode = joint_mode >> 7;
  p.member = member_value;
  p.point = uint8_t(2 * member_value);
  p.hold = int16_t(hold - 8);
  p.fade_out = uint8_t(p.alpha_max >> 2);
  return 1;
}
