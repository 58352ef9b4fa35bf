// Family 6's main: every kind's update by the kind byte of the instance's id.
#include "base/calc.h"
#include "game/effect/effect_families.h"
#include "game/effect/fx06_fields.h"
#include "sdk/vu0_math.h"

namespace fx06 {

// Turns a length along the local z axis into a world direction using the instance's angles. The
// input w of 0 marks it as a direction, and the output w is cleared so it can be added to a
// position.
Vec4 rotate(const EffectInstance* e, float z) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{0, 0, z, 0});
  out.w = 0;
  return out;
}

}  // namespace fx06

void fx06_main(EffectInstance* e) {
  using namespace fx06;
  switch (kind_of(e)) {
    // Both orb kinds share one update, which tells them apart itself where they choose between
    // player and absorber.
    case kOrb:
    case kAttractingOrb:
      orb_update(e);
      break;
    case kCompanion:
      companion_update(e);
      break;
    case kSpark:
      spark_update(e);
      break;
    case kHeld:
      held_update(e);
      break;
    case kFlash:
      flash_update(e);
      break;
    case kSwirl:
      swirl_update(e);
      break;
    case kPlayerGlow:
      player_glow_update(e);
      break;
    case kLine:
      line_update(e);
      break;
    default:
      break;
  }
}
