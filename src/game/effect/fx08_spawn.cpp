// The light-burst spawners of heavy hits, in a file of their own so that tests of the families
// that ask for impacts can record the requests in their place.
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/fx12_world.h"

namespace fx08 {
namespace {

// Turns the packed flags of a hit into a set of family 8 instances. The style byte decides which
// kinds are created and from which bank, while position, style and half go into the flare itself.
// One entry point can add a streak and two glows that take the object's angle; the other makes
// just a flare, with an optional hold, and for some styles a flash.
constexpr uint8_t kFlare = 0, kFlash = 1, kStreak = 2, kPartGlow = 3;
constexpr uint8_t kBankFlare = 2, kBankFlareAlt = 7, kBankGlow = 5, kBankFlash = 0;

EffectInstance* flare(const Vec4& position, uint8_t bank, uint32_t category, uint8_t style,
                      uint8_t half) {
  EffectInstance* e = create(kFamily, kFlare, bank, category);
  if (!e) return nullptr;
  e->position = position;
  FlareFields{e}.style() = style;
  FlareFields{e}.half() = half;
  return e;
}

void flash(uint8_t bank, uint32_t category) { create(kFamily, kFlash, bank, category); }

}  // namespace
}  // namespace fx08

void fx08_spawn_impact_group(const Vec4* position, GameObject* object, uint32_t category,
                             uint32_t flags) {
  using namespace fx08;
  // Flags of 0x01020300 give style 3, streak style 2 and half 1; the low byte is not read here.
  const uint8_t style = uint8_t(flags >> 8), streak_style = uint8_t(flags >> 16);
  const uint8_t half = uint8_t(flags >> 24);
  Fx12Object o;
  const int16_t angle = fx12_object(emu::to_addr(object), &o) ? o.angle_y : 0;
  if (position && style == 0) {
    if (EffectInstance* s = create(kFamily, kStreak, kBankFlare, category)) {
      s->position = s->prev_position = *position;
      s->angle_y = angle;
      StreakFields{s}.style() = streak_style;
    }
    for (int i = 0; i < 2; ++i) {
      if (EffectInstance* g = create(kFamily, kPartGlow, kBankGlow, category)) {
        g->position = *position;
        g->angle_y = angle;
      }
    }
  }
  if (position && style <= 4) {
    const uint8_t bank = style == 2 || style == 3 ? kBankFlareAlt : kBankFlare;
    flare(*position, bank, category, style, half);
  }
  // Asked for whatever the style and even without a position, since the flash covers a fixed
  // screen rectangle.
  flash(kBankFlash, category);
}

// Returns 1 for a missing position and 0 otherwise, so 0 does not tell whether anything was
// created.
int32_t fx08_spawn_impact(const Vec4* position, uint32_t category, uint32_t flags, uint8_t hold) {
  using namespace fx08;
  if (!position) return 1;
  const uint8_t style = uint8_t(flags >> 8), half = uint8_t(flags >> 24);
  // Only six flare styles exist.
  if (style >= kFlareStyles) return 0;
  const uint8_t bank = style == 2 || style == 3 ? kBankFlareAlt : kBankFlare;
  EffectInstance* e = flare(*position, bank, category, style, half);
  // Style 4 ignores the hold, so its flare starts fading at once.
  if (e && style != 4) FlareFields{e}.hold() = hold;
  if (style == 0) flash(bank, category);
  if (style == 4) flash(kBankFlash, category);
  return 0;
}
