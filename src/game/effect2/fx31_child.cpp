// The family's scene-particle creator and the camera helpers its kinds place children by.
#include "game/effect2/fx31_child.h"

#include <cmath>

#include "class/c_motion_services.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_internal.h"
#include "game/object/game_object.h"

namespace fx31 {

// Copies the look into a new child. The slots from kParticleSub on are not filled here, so a
// creator that uses them, or wants another position, writes to the returned particle.
EffectInstance* scene_particle(EffectInstance* creator, uint8_t bank, const ParticleLook& l) {
  EffectInstance* c = child(creator, bank, kParticle);
  if (c == nullptr) return nullptr;
  c->flags = l.flags;
  effect_frame_list(c, l.list, l.record);
  c->colour = l.colour;
  c->scale = l.size;
  c->rotation = l.rotation;
  c->depth_bias = l.depth_bias;
  c->draw_kind = l.draw_kind;
  c->parameters[kParticleMotion] = l.motion;
  c->parameters[kParticleStyle] = l.style;
  c->parameters[kParticleFullAlpha] = l.full_alpha;
  c->parameters[kParticleFlicker] = l.flicker;
  fx2::set_param_s16(c, kParticleFadeIn, l.fade_in);
  fx2::set_param_s16(c, kParticleHold, l.hold);
  fx2::set_param_s16(c, kParticleFadeOut, l.fade_out);
  fx2::set_param_s16(c, kParticleSizeChange, l.size_change);
  fx2::set_param_s16(c, kParticleSpin, l.spin);
  return c;
}

// The height is left alone. Once the owner is forgotten, later calls return at once.
void follow_ground(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (o == nullptr) return;
  if (fx2::leaving(o)) {
    e->owner = nullptr;
    return;
  }
  e->position.x = o->position.x;
  e->position.z = o->position.z;
}

// The sum is cut to 16 bits and wraps: 0 moved by -1 gives -1, and a countdown from there meets 0
// again only after 65535 more steps.
int16_t step_counter(EffectInstance* e, uint32_t at, int32_t by) {
  const int16_t v = int16_t(fx2::param_s16(e, at) + by);
  fx2::set_param_s16(e, at, v);
  return v;
}

Vec4 eye() {
  const Camera* camera = cam_game_camera();
  return camera != nullptr ? camera->eye : Vec4{0, 0, 0, 1};
}

Vec4 toward_eye(const Vec4& from) {
  const Vec4 e = eye();
  const Vec4 d{e.x - from.x, e.y - from.y, e.z - from.z, 0.0f};
  const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Guards the division below. Otherwise an offset of (3, 0, 4) has length 5 and gives (0.6, 0,
  // 0.8).
  if (n == 0.0f) return Vec4{0, 0, 0, 0};
  return Vec4{d.x / n, d.y / n, d.z / n, 0.0f};
}

// The direction need not be of unit length: with s 1 it is added whole, as a ready-made offset.
Vec4 along(const Vec4& from, const Vec4& dir, float s) {
  return Vec4{from.x + dir.x * s, from.y + dir.y * s, from.z + dir.z * s, 1.0f};
}

}  // namespace fx31
