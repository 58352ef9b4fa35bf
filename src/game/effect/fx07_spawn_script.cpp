// The area scripts' timed trails and glows on a part: kind 10, category 2, no colour mode.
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

int32_t fx07_spawn_glow_script(GameObject* part, uint8_t row_number, uint8_t member_value,
                               int16_t hold) {
  const PartRow* row = fx07_glow_row(row_number);
  Group g;
  if (!row || !part || !group_of(part, *row, &g, false) || row->glow_type > 3 || row->kind > 1)
    return 0;
  g.category = 2;
  const uint32_t colour =
      row->kind == 1 ? row->colour : fx07_weapon_colour(g.view.kind, row->colour);
  return fx07::glow_chain(g, *row, row_number, member_value, colour, 0, fx07::Timed{true, hold});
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
