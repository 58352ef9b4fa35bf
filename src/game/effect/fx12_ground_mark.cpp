// The ground mark an enemy leaves: a flat dark patch that fades in to a random top alpha, holds
// and fades out. Its maker drives it as a family-255 effect.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_particles.h"

namespace fx12 {

void ground_mark_step(EffectInstance* e) {
  const GroundMarkFields f{e};
  switch (e->state[0]) {
    case 0:
      e->flags |= kEffectVisible;
      e->draw_kind = 2;
      e->colour = 0x003A403C;
      e->scale = 1152;
      e->blend = 0;
      e->depth_bias = -3;
      f.top_alpha() = uint8_t(2 * (16 + (rand_r() & 15)));
      f.alpha_step() = uint8_t((rand_r() & 3) + 1);
      f.set_hold(uint16_t(100 + (rand_r() & 31)));
      frame_list(e, 3 + (rand_r() & 1));
      e->state[0] = 1;
      [[fallthrough]];
    case 1:
      if (alpha(e) < f.top_alpha())
        set_alpha(e, alpha(e) + f.alpha_step());
      else
        e->state[0] = 2;
      break;
    case 2:
      f.set_hold(uint16_t(f.hold() - 1));
      if (f.hold() == 0) e->state[0] = 3;
      break;
    default:
      fade_alpha(e, f.alpha_step(), true);
      break;
  }
}

}  // namespace fx12
