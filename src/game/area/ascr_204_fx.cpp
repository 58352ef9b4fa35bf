/*
 * Fills freshly created effects for weapon events and runs the two opening steps those events
 * share. A caller repeats ascr_glow_opening until it gives true; on the way that creates the glow,
 * fills it through ascr_204_glow_setup and later starts the player's effect set. Trails are
 * created by the caller, which passes each to ascr_204_trail_setup. Both set-ups write form values
 * and fixed parameters straight into the instance, so they need a non-null effect.
 */
#include "game/area/ascr_204_fx.h"

#include <cstring>
#include <initializer_list>

#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/effect2/fx31.h"
#include "game/flow/progress.h"

namespace {

constexpr uint8_t kGlowDrawKind = 6;
constexpr uint32_t kGlowImageWord = 10;  // the data header's word that names the image list

// The frame list named by word `head_word` of the instance's data, left alone when the data
// is too short or names a list beyond itself.
void frame_list_from(EffectInstance* e, uint32_t head_word) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || !e->data || head_word >= r->words) return;
  uint32_t offset;
  std::memcpy(&offset, e->data.get() + 4 * head_word, 4);
  // The offset counts words, as r->words does, so 20 would mean byte 80 below.
  if (offset >= r->words) return;
  e->frame = emu::cptr<EffectFrameRecord>(e->data.addr + 4 * offset);
  e->frames_left = e->frame->duration;
}

}  // namespace

void ascr_204_glow_setup(EffectInstance* e, GameObject* owner, const AscrGlowForm& form) {
  e->flags = kEffectVisible;
  e->owner = owner;
  frame_list_from(e, kGlowImageWord);
  e->colour = form.colour;
  e->scale = form.scale;
  e->rotation = 0;
  e->depth_bias = 0;
  e->draw_kind = kGlowDrawKind;
  // Bytes 0 to 3 come from the form, for T204A 6, 1, 0x7f and 0; the offsets written after them
  // get the same start values for every glow.
  for (uint32_t i = 0; i < 4; ++i) e->parameters[i] = form.bytes[i];
  for (uint32_t at : {4u, 6u, 12u, 14u}) ascr_param_put<uint16_t>(e, at, 0);
  for (uint32_t at : {8u, 10u}) ascr_param_put<uint16_t>(e, at, 0x7fff);
  ascr_param_put<uint8_t>(e, 16, 0);
  ascr_param_put<uint8_t>(e, 20, 1);
  ascr_param_put<uint32_t>(e, 24, 0);
  e->velocity = Vec4{0, 0, 0, 1.0f};
  e->acceleration = Vec4{0, 0, 0, 0};
  e->draw = effect_routine_id(fx31_kind_dispatch);
}

void ascr_204_trail_setup(EffectInstance* e, GameObject* part, uint8_t side, uint32_t rows,
                          const AscrTrailForm& form) {
  e->owner2 = part;
  e->colour = form.colour;
  e->scale = form.scale;
  e->depth_bias = form.depth_bias;
  ascr_param_put<uint8_t>(e, 0, 0);
  ascr_param_put<uint8_t>(e, 1, 1);
  ascr_param_put<uint8_t>(e, 2, side);
  ascr_param_put<uint32_t>(e, 4, rows);
  ascr_param_put(e, 8, form.width);
  ascr_param_put(e, 12, form.fade);
  ascr_param_put<uint16_t>(e, 16, form.length);
  ascr_param_put<uint8_t>(e, 18, form.life);
}

bool ascr_glow_opening(ControllerState* state, GameObject* player, uint32_t id, uint16_t frame,
                       int8_t type) {
  constexpr uint32_t kEventEffects = 2;
  constexpr uint16_t kSetFrames = 30;
  switch (state->step) {
    case 0:
      // A failed creation still moves to step 1, so the event goes on without its glow.
      if (EffectInstance* e = effect_create(id, kEventEffects))
        ascr_204_glow_setup(e, player, kT204aGlow);
      state->step = 1;
      return false;
    case 1:
      // A call that arrives past `frame` still starts the set, since this waits for a minimum and
      // not an exact number.
      if (progress().event_frame < frame) return false;
      fx14_spawn_player_set(player, type, kSetFrames);
      state->step = 2;
      return false;
    default:
      return true;
  }
}
