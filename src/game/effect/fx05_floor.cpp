// The floor kinds of family 5: the stain and the growing splash.
#include "game/effect/fx05_kinds.h"
#include "game/effect/fx12_world.h"

namespace fx05 {

namespace {

// Runs the two effects that lie on the ground below a struck object. A splash places itself under
// its joint, grows for eight updates while dropping a stain on each, then fades out. Stains are
// fully set up by the function that creates them, so their update only fades them and moves them
// with the floor. Both die at set-up if no ground is found.
constexpr uint32_t kStainVariantColour = 0x1f466464;
constexpr float kProbeRaise = 200.0f;

// The drift of the moving floor under the owner's body.
void carry_with_floor(EffectInstance* e, const Fx05Object& owner) {
  if (owner.body) fx12_floor_flow(owner.body, &e->position);
}

}  // namespace

EffectInstance* stain(const EffectInstance* creator, const Vec4& at, uint8_t variant, Rand& rand) {
  EffectInstance* e = create(1, 0, creator->category, creator->owner.addr);
  if (!e) return nullptr;
  Fx05Object owner;
  // The result is not checked: without a readable owner the view keeps its initial values.
  owner_of(e, &owner);
  e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectMove |
              kEffectFirstMove;
  e->draw_kind = 2;
  e->blend = 1;
  e->depth_bias = 0;
  Fields{e}.variant() = variant;
  e->colour = variant ? kStainVariantColour : colour_set(1, owner);
  // The sum cannot wrap: the highest start for this kind is 0x3f, giving at most 126.
  set_alpha(e, alpha(e) + (rand.next() & 63));
  // The low six bits of 384 are clear, so the OR adds 0 to 63 and the scale is 384 to 447, or 192
  // to 223 once halved.
  uint32_t scale = (rand.next() & 63) | 384;
  if (owner.kind == 37) scale >>= 1;
  e->scale = uint16_t(scale);
  take_list(e, 7 + (rand.next() & 1));
  Vec4 probe = at;
  probe.y += kProbeRaise;
  float floor = 0;
  if (fx12_ground_height(probe, &floor, nullptr) != 0) {
    kill(e);  // nothing below: hits in the air leave no stain
    return e;
  }
  e->position = at;
  e->position.y = floor + 5;
  e->position.x += (rand.r() - 0.5f) * 100;
  e->position.z += (rand.r() - 0.5f) * 100;
  e->prev_position = e->position;
  Fields{e}.fade() = uint8_t((rand.next() & 1) + 1);
  // Has to be set here, since stain_update kills a stain in state 0.
  e->state[0] = 1;
  return e;
}

void stain_update(EffectInstance* e) {
  Step s = step_of(e);
  if (s.state() == 1) {
    // About half of the updates fade. With alpha 3 and fade 2 the stain goes to 1, then to state
    // 2, and dies on the next update.
    if (s.rand.next() & 1) {
      if (s.f.fade() < alpha(e))
        set_alpha(e, alpha(e) - s.f.fade());
      else
        s.state() = 2;
    }
  } else {
    // Made by no set-up (a stray instance of this kind) or spent.
    kill(e);
    return;
  }
  if (e->owner.addr == 0) return;
  if (!owner_check(e, &s.owner)) return;
  carry_with_floor(e, s.owner);
}

void splash(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  if (s.setup()) {
    setup_defaults(e);
    e->flags |= kEffectVisible | kEffectMove | kEffectFirstMove;
    e->draw_kind = 2;
    e->colour = colour_set(5, s.owner);
    e->scale = 0;
    take_list(e, 6);
    const float x = (s.rand.r() - 0.5f) * 110, z = 80 * s.rand.r() + 20;
    const Vec4 point = apply(*s.joint, Vec4{x, 0, z, 1});
    float floor = 0;
    if (fx12_ground_height(point, &floor, nullptr) != 0) {
      kill(e);
      return;
    }
    e->position = point;
    e->position.y = floor + 5;
    e->prev_position = e->position;
    f.set_timer(0);
    s.state() = 1;
    return;
  }
  carry_with_floor(e, s.owner);
  if (s.state() == 1) {
    const int32_t t = f.timer();
    f.set_timer(t + 1);
    e->scale = uint16_t(e->scale + 96);
    if (EffectInstance* k = stain(e, e->position, 0, s.rand)) {
      k->position.x += (s.rand.r() - 0.5f) * 150;
      k->position.z += (s.rand.r() - 0.5f) * 100;
    }
    // Updates 0 to 7 each add 96, so the splash ends at scale 768.
    if (t == 7) s.state() = 2;
    return;
  }
  if (fade_out_one(e)) kill(e);
}

}  // namespace fx05
