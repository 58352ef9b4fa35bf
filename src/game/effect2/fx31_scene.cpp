// The calls of the area-script controllers: an aura started on an event actor and its flicker,
// and the fade of an actor's model between two event frames.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_internal.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"

namespace {

using fx31::Rand;

// The aura's data: the current character's (flags bit 7), a companion's (bit 6), else the
// family's own.
constexpr uint8_t kCharacterBank = 7, kCompanionBank = 8, kOwnBank = 48;
constexpr uint8_t kOwnEntry = 1;
constexpr uint32_t kFlagCharacter = 0x80, kFlagCompanion = 0x40, kConfigMask = 0x0f;
constexpr uint32_t kAuraCategory = 2;
constexpr uint32_t kConfig = 0, kImage = 5;

// A model blending with alpha: the object's status bit 0x02 goes with it.
constexpr uint32_t kBlendLo = 0x44, kBlendHi = 0;
constexpr uint16_t kBlendStatus = 0x02;
constexpr uint32_t kFadeOut = 0x01, kKeepBlending = 0x02;
// Alpha test off, depth test greater-or-equal.
constexpr uint64_t kFadeTest = 0x517f2;
constexpr uint8_t kBlendFull = 128;

// Countdowns of the two phases from one word: shown 1-7 frames, hidden 2-12.
uint16_t shown_frames(uint32_t w) { return uint16_t(1 + ((w >> 11) & 3) + ((w >> 8) & 3)); }
uint16_t hidden_frames(uint32_t w) { return uint16_t(2 + ((w >> 11) & 7) + ((w >> 8) & 3)); }
// Two steps of the effects' word; the value the second left.
uint32_t two_draws() {
  Rand::next();
  return Rand::next();
}

uint8_t blend_alpha(uint32_t flags, uint16_t start, uint16_t end, uint16_t now, uint8_t full) {
  uint8_t alpha;
  if (now == start) {
    alpha = 0;
  } else if (now == end || start == end) {
    // A range of no length has no fraction: past its one frame the fade stands at its end.
    alpha = full;
  } else {
    const float part = float(uint16_t(now - start)), whole = float(uint16_t(end - start));
    alpha = uint8_t(int32_t(part / whole * float(full)));
  }
  if (flags & kFadeOut) alpha = uint8_t(full - alpha);
  return alpha;
}

void apply_blend(GameObject* actor, uint32_t flags, uint8_t alpha) {
  if (actor == nullptr) return;
  Model* m = actor->model.get();
  if (alpha != 0 || (flags & kKeepBlending)) {
    if (m != nullptr) model_set_alpha_blend_all(m, kBlendLo, kBlendHi);
    if (alpha != 0) actor->flags |= kBlendStatus;
  } else {
    actor->flags &= uint16_t(~kBlendStatus);
  }
  if (m == nullptr || m->parts == 0) return;
  for (uint32_t i = 0; i < m->part_count; ++i) {
    model_part(m, i)->word10 = alpha;
    model_part_set_test(m, i, kFadeTest);
  }
}

}  // namespace

void fx31_spawn_scene(ControllerState* sequence, GameObject* actor, uint32_t flags, uint8_t image,
                      float height) {
  const uint8_t bank = (flags & kFlagCharacter)   ? kCharacterBank
                       : (flags & kFlagCompanion) ? kCompanionBank
                                                  : kOwnBank;
  const uint8_t entry = bank == kOwnBank ? kOwnEntry : 0;
  const uint32_t id = uint32_t(bank) | uint32_t(entry) << 8 | uint32_t(fx31::kFamily) << 16 |
                      uint32_t(fx31::kAura) << 24;
  if (EffectInstance* e = effect_create(id, kAuraCategory)) {
    e->owner = actor;
    e->position.y = height;
    e->parameters[kConfig] = uint8_t(flags & kConfigMask);
    e->parameters[kImage] = image;
  }
  if (actor != nullptr) {
    actor->effect_marks &= ~fx31::kAuraEnded;
    actor->effect_marks |= fx31::kAuraActive | fx31::kAuraShown;
  }
  const uint32_t w = two_draws();
  if (sequence == nullptr) return;
  ++sequence->step;
  sequence->word = shown_frames(w);
}

void fx31_scene_step(ControllerState* sequence, GameObject* actor, uint8_t stage, uint8_t end) {
  if (sequence == nullptr) return;
  uint32_t marks = actor ? actor->effect_marks : 0;
  if (--sequence->word == 0) {
    if (sequence->step == stage) {
      marks &= ~fx31::kAuraShown;
      sequence->word = hidden_frames(two_draws());
      sequence->step = uint8_t(stage + 1);
    } else {
      marks |= fx31::kAuraShown;
      sequence->word = shown_frames(two_draws());
      sequence->step = stage;
    }
  }
  if (end != 0) {
    marks &= ~(fx31::kAuraActive | fx31::kAuraShown);
    marks |= fx31::kAuraEnded;
    sequence->step = uint8_t(stage + 2);
  }
  if (actor != nullptr) actor->effect_marks = marks;
}

void fx31_actor_blend(GameObject* actor, uint32_t flags, uint16_t start, uint16_t end,
                      uint16_t now) {
  apply_blend(actor, flags, blend_alpha(flags, start, end, now, kBlendFull));
}

uint8_t fx31_actor_blend_b(GameObject* actor, uint32_t flags, uint16_t start, uint16_t end,
                           uint16_t now, uint8_t full) {
  const uint8_t alpha = blend_alpha(flags, start, end, now, full);
  apply_blend(actor, flags, alpha);
  return alpha;
}
