// What family 7's spawners share: a part's group, a row's members and a glow row's chain.
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_params.h"
#include "game/effect/fx07_spawn.h"
#include "game/effect/fx07_tables.h"
#include "game/effect/fx07_world.h"
#include "game/effect/fx14.h"


namespace fx07 {

namespace {
// The extra glow instance of a row on frame list 0 takes list 1, which the data does not hold.
constexpr uint32_t kKeepList = 0xffffffff;
}  // namespace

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

}  // namespace fx07
