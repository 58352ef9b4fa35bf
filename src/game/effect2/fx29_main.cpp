// Family 29's main, its spawners, the player mode byte and the glows of kinds 0 and 3.
#include "base/calc.h"
#include "class/c_pause.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/effect_joint_sprite.h"
#include "game/effect2/fx29.h"
#include "game/effect2/fx29_internal.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"

namespace fx29 {

namespace {

using fx2::Rand;

// Both bits are tested against state_word_a(): the first makes pl_mode_byte answer 0, the second
// widens an aura's category in fx29_spawn_char.
constexpr uint32_t kSpecialStage = 0x1000, kEventRuns = 0x40000000;
constexpr uint32_t kGlowCategory = 0x8000, kJointGlowCategory = 0x2;
constexpr uint8_t kGlowBank = 2, kGaugeBank = 6, kTrailBank = 5, kSpriteBank = 2;
constexpr uint8_t kModeByControl = 2;
constexpr uint8_t kControlGlow = 0x40;
constexpr float kRaise = 10.0f;
// Indexed by the glow's number 0-7, which sits on joint number + 1; the second four sizes repeat
// the first four.
constexpr uint16_t kJointGlowSizes[8] = {20, 44, 28, 28, 20, 44, 28, 28};
constexpr uint16_t kShadowedArea = 0x70d;
constexpr int16_t kShadowedBias = 32;

struct GlowLook {
  uint8_t list;
  uint32_t colour;
  uint16_t size;
  int16_t depth;
};
// The row is the mode word, so the count must match the bound glow() checks before indexing. The
// top byte of a colour is its starting alpha; modes 0 and 1 have their RGB replaced each frame.
constexpr GlowLook kGlowLooks[5] = {{18, 0x50c09060, 24, 0},
                                    {7, 0x20906c48, 128, 0},
                                    {18, 0x30009060, 128, -20},
                                    {18, 0x30009060, 128, -20},
                                    {18, 0x30c09060, 128, -20}};

// Indexed by the kind byte. Kinds 1 and 2 have no routine, which fx29_main has to test for before
// it calls.
constexpr EffectRoutine kSteps[kKinds] = {glow, nullptr, nullptr, joint_glow, gauge, aura};

// Overwrites the flags as a whole and sets the state byte to 1, which is what keeps the callers
// from starting the sprite again on the next update.
void sprite_start(EffectInstance* e, uint8_t list, uint32_t colour, uint16_t size, int16_t depth) {
  e->flags = kEffectVisible;
  e->draw_kind = 1;
  e->rotation = uint16_t(Rand::range(0, 4095));
  effect_frame_list(e, list);
  e->colour = colour;
  e->scale = size;
  e->depth_bias = depth;
  e->state[fx2::kState] = 1;
}

// Up by one, then held at most 32 or at least 16, one chance in two each.
void flicker(EffectInstance* e) {
  // Neither limit holds on its own. From 32 the alpha becomes 33; an odd draw brings it back to
  // 32, an even one leaves 33, so it can creep past 32 until an odd draw comes. From 8 it becomes
  // 9, or 16 on an even draw.
  int32_t a = fx2::alpha(e) + 1;
  if (Rand::next() & 1)
    a = a > 32 ? 32 : a;
  else
    a = a < 16 ? 16 : a;
  fx2::set_alpha(e, a);
}

// Up by one a frame to 65, then down by one to 16, and up again.
void triangle(EffectInstance* e) {
  // The work byte holds the direction between frames. Starting at the table's 0x30 (48), the alpha
  // reaches 65 after 17 updates and turns round there.
  uint8_t& down = e->state[fx2::kWork];
  int32_t a = fx2::alpha(e) + (down ? -1 : 1);
  if (a >= 65) a = 65, down = 1;
  if (a <= 16) a = 16, down = 0;
  fx2::set_alpha(e, a);
}

void show(EffectInstance* e, bool on) {
  e->flags = uint16_t(on ? e->flags | kEffectVisible : e->flags & ~kEffectVisible);
}

EffectInstance* glow_of(GameObject* object, uint32_t mode) {
  EffectInstance* e = effect_create(fx2::effect_id(kGlowBank, kFamily, kGlow), kGlowCategory);
  if (e == nullptr) return nullptr;
  e->owner = object;
  fx2::set_param_u32(e, kModeWord, mode);
  return e;
}

// The category of a character's aura, 0 for none.
uint32_t aura_category(const GameObject* c) {
  // Kind 4 has no category of its own and takes one from the class of the object it is linked to.
  // Each linked value contains the bit kByKind has at the same index, plus 0x800000. Without a
  // link, or with a class past 3, the result is 0 and no aura is made.
  constexpr uint32_t kByKind[6] = {0x10000, 0x20000, 0x40000, 0x80000, 0, 0x100000};
  constexpr uint32_t kByLinked[4] = {0xc10000, 0x820000, 0x840000, 0x880000};
  if (c->kind > 5) return 0;
  if (c->kind != 4) return kByKind[c->kind];
  const GameObject* linked = c->owner.get();
  return linked && linked->class_id < 4 ? kByLinked[linked->class_id] : 0;
}

}  // namespace

// Runs one glow on the owner's joint 0. The mode word chooses the look, the way the alpha moves,
// the height and whether the colour follows aura_colour().
void glow(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  const uint32_t mode = fx2::param_u32(e, kModeWord);
  if (mode >= 5) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    const GlowLook& g = kGlowLooks[mode];
    sprite_start(e, g.list, g.colour, g.size, g.depth);
  }
  if (mode == 0) {
    // The sine swings the alpha 16 either side of 80, so between 64 and 96. The stored angle grows
    // unmasked; the mask is applied just to the copy handed to the sine.
    const uint32_t angle = fx2::param_u32(e, kPulse);
    fx2::set_alpha(e, int32_t(calc_sin(int32_t(angle & kAngleMask)) * 16.0f + 80.0f));
    fx2::set_param_u32(e, kPulse, angle + 128);
  } else if (mode == 1) {
    flicker(e);
  } else {
    triangle(e);
  }
  // Mode 2 lasts as long as bit 0x40 of the control byte stays set; the other modes end with their
  // owner.
  if (mode == kModeByControl && !(fx2::control_byte() & kControlGlow)) return fx2::kill(e);
  Vec4 at = fx2::joint_position(o, 0);
  if (mode >= 2) at.y += kRaise;
  if (mode <= 1) fx2::set_rgb(e, fx2::aura_colour());
  e->position = at;
  // A hidden owner hides the glow without ending it, and the position and alpha keep running
  // meanwhile.
  show(e, ascr_e00_sprite_visible(o));
}

void joint_glow(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  const uint32_t i = fx2::param_u32(e, kModeWord) & 7;
  if (e->state[fx2::kState] == 0) sprite_start(e, 7, 0x08241812, kJointGlowSizes[i], 8);
  if (g_AreaState.area == kShadowedArea) {
    const uint16_t f = progress().event_frame;
    // In this area the bias from set-up is replaced each frame: event frame 2000 lies in the first
    // window and gives 0, frame 2500 lies between the two and gives 32. In other areas the
    // starting bias of 8 stays.
    const bool open = (f >= 1838 && f <= 2168) || (f >= 3098 && f <= 3286);
    e->depth_bias = open ? 0 : kShadowedBias;
  }
  flicker(e);
  e->position = fx2::joint_position(o, i + 1);
  show(e, ascr_e00_sprite_visible(o));
}

}  // namespace fx29

using namespace fx29;

void fx29_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  if (kind < kKinds && kSteps[kind]) kSteps[kind](e);
}

// Passes types 0, 1, 2 and 4 through to the raw byte. A result of 0 can therefore also mean no
// character, a special stage or another type.
uint8_t pl_mode_byte(GameObject* character) {
  if (character == nullptr || (state_word_a() & kSpecialStage)) return 0;
  const uint8_t type = character->kind;
  if (type == 3 || type > 4) return 0;
  return fx2::raw_mode_byte(character);
}

// Types 0 and 4 hand back the instance; types 2, 3, 5 and 6 return null even when their glows were
// made, so null does not mean failure for them.
EffectInstance* fx29_spawn(GameObject* object, int32_t type) {
  switch (type) {
    case 0:
      return glow_of(object, 1);
    case 2:
    case 5:
    case 6:
      // Type 2 keeps mode 2, while types 5 and 6 become modes 3 and 4.
      glow_of(object, type == 2 ? 2 : uint32_t(type - 2));
      return nullptr;
    case 3:
      for (uint32_t i = 0; i < 8; ++i) {
        EffectInstance* e =
            effect_create(fx2::effect_id(kGlowBank, kFamily, kJointGlow), kJointGlowCategory);
        // A failed creation skips one joint; the remaining ones are still tried.
        if (e == nullptr) continue;
        e->owner = object;
        fx2::set_param_u32(e, kModeWord, i);
      }
      return nullptr;
    case 4: {
      EffectInstance* e = effect_create(fx2::effect_id(kGaugeBank, kFamily, kGauge), kGlowCategory);
      if (e) e->owner = object;
      return e;
    }
    default:
      return nullptr;
  }
}

// Returns 1 when the aura was made, and 0 for a null character, one without a category, or a
// failed creation. The character's effect mask is touched in the first case only.
int32_t fx29_spawn_char(GameObject* character, uint8_t mode, uint8_t joint, uint16_t size,
                        uint32_t colour, const Vec4* offset) {
  if (character == nullptr) return 0;
  uint32_t category = aura_category(character);
  if (category == 0) return 0;
  if (state_word_a() & kEventRuns) category |= 0x2;
  const uint8_t bank = mode != 0 ? kTrailBank : kSpriteBank;
  EffectInstance* e = effect_create(fx2::effect_id(bank, kFamily, kAura), category);
  if (e == nullptr) return 0;
  e->scale = size;
  e->colour = colour;
  e->owner = character;
  e->parameters[kAuraMode] = mode;
  e->parameters[kJointByte] = joint;
  if (offset) e->velocity = *offset;
  // Must come after the offset is copied, because the copy brings its own w along. The w then says
  // whether a joint is used: 0 when kNoJoint is set, 1 otherwise.
  e->velocity.w = (joint & kNoJoint) ? 0.0f : 1.0f;
  const uint8_t bit = mode != 0 ? 0x2 : 0x1;
  // Mode 0 works with bits 0x1 and 0x4, other modes with 0x2 and 0x8, so the two sorts of aura can
  // share one mask on the character. The show bit is also set in that mask below.
  e->parameters[kShowMask] = mode != 0 ? 0x2 : 0x1;
  e->parameters[kDetachMask] = mode != 0 ? 0x8 : 0x4;
  if (uint32_t* mask = fx2::effect_mask(character)) *mask |= bit;
  return 1;
}
