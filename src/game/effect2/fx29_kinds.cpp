// Family 29's health gauge over an enemy (its end rules and its 2D draw) and the companion's
// aura sprites and trails.
#include "base/calc.h"
#include "class/c_draw2d.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/effect_joint_sprite.h"
#include "game/effect2/fx29_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace fx29 {

namespace {

using fx2::Rand;

// Steps and draws two effects that follow a game object. The gauge checks each frame that its
// enemy is still the locked target, and a separate draw routine projects the enemy's position and
// draws a bar and frame in 2D. The aura first follows its owner, which may drop the owner, then
// runs a fade state machine on the result, and last updates its visible flag and trail. Its setup
// turns the spawn alpha into the fade's target, so that alpha must be set before the first step.
constexpr uint32_t kTrailFreeze = 0x10000000, kSecondSourceFreeze = 0x800;
constexpr uint32_t kSecondSource = 2;  // of the freeze words
constexpr uint8_t kLocked = 0x1, kOrderRuns = 0x1;
constexpr uint16_t kCameraTested = 0x04;
constexpr uint8_t kGaugeMode = 1;

// The gauge: 150 pixels for 1500 hit points, on bucket 5 of the 2D overlay list.
constexpr int32_t kFullPixels = 150, kFullPoints = 1500;
constexpr uint32_t kGaugeBucket = 5;
constexpr uint32_t kBarColour = 0x80008080, kOverColour = 0x80808000, kFrameColour = 0x80808080;
constexpr int32_t kBarHeight = 6, kFrameHeight = 10, kCapWidth = 4;
constexpr uint32_t kFrameTextureGroup = 0, kFrameTexture = 14;
constexpr float kGaugeRaise = 10.0f;

enum AuraState : uint8_t { kSetUp, kHidden, kFadeIn, kShown, kFadeOut };

bool is_player(const GameObject* o) { return o->class_id == 0; }

// The extra height over enemies of kinds whose body stands higher or lower.
float gauge_height(const GameObject* o) {
  if (o->class_id != 2) return 0.0f;
  switch (o->kind) {
    case 12:
      return 30.0f;
    case 17:
      return -40.0f;
    case 52:
      return 170.0f;
    default:
      return 0.0f;
  }
}

// The end rules that also release the companion's order.
bool target_lost(GameObject* o) {
  if (!obj_is_valid(o) || is_player(o) || !(o->flags & kCameraTested)) return true;
  if (static_cast<ActorObject*>(o)->hp < 0 || o->routine == kRoutineEnd) return true;
  if (!(fx2::lockon_flags() & kLocked)) return true;
  GameObject* t = fx2::lock_target();
  return t != nullptr && t != o;
}

bool trail_mode(const EffectInstance* e) { return (e->parameters[kAuraMode] & 0xf) != 0; }
// Null for a plain sprite, which makes refill() do nothing in mode 0.
TrailBuffer* trail(EffectInstance* e) {
  return trail_mode(e) ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
}
void refill(EffectInstance* e) {
  if (TrailBuffer* t = trail(e)) t->refill = 1;
}

// The high nibble of the mode is the blend, the low one the shape: 0x12 is a curved trail with
// blend 1. An alpha of 128 gives a fade step of 16, a flicker step of 4 and a flicker floor of 96.
// Alpha then starts from 0; false means no trail could be had, and the caller kills the effect.
bool aura_setup(EffectInstance* e) {
  const uint8_t mode = e->parameters[kAuraMode];
  if (mode >> 4) e->blend = uint8_t(mode >> 4);
  const uint8_t a = fx2::alpha(e);
  if ((mode & 0xf) != 0) {
    const bool curved = (mode & 0xf) >= 2;
    if (!fx2::filled_trail(e, curved ? 5 : 16, curved ? 17 : 19)) return false;
    effect_frame_list(e, 2);
    e->depth_bias = int16_t(-(e->scale >> 7));
  } else {
    e->draw_kind = 1;
    effect_frame_list(e, 7);
    e->parameters[kFlickerStep] = uint8_t(a >> 5 ? a >> 5 : 1);
    e->parameters[kFlickerFloor] = uint8_t(a - a / 4);
    e->depth_bias = int16_t(-(e->scale >> 3));
  }
  e->parameters[kTargetAlpha] = a;
  e->parameters[kFadeStep] = uint8_t(a >> 3);
  fx2::set_alpha(e, 0);
  e->state[fx2::kState] = kHidden;
  return true;
}

// Where the aura rides and whether it shows this frame; drops the owner that leaves play or
// detaches it.
bool aura_follow(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  // Without an owner the last frame's visibility is kept, so a detached aura that was showing
  // fades out where it stood.
  if (o == nullptr) return (e->flags & kEffectVisible) != 0;
  fx2::set_rgb(e, fx2::aura_colour());
  if (fx2::leaving(o)) {
    e->owner = nullptr;
    // An owner leaving play hides the aura at once, unlike the detach mask below, which lets it
    // fade in view.
    return false;
  }
  const uint32_t* mask_word = fx2::effect_mask(o);
  // A missing mask word counts as 0, which neither shows nor detaches.
  const uint32_t mask = mask_word ? *mask_word : 0;
  const bool visible = ascr_e00_sprite_visible(o) && (mask & e->parameters[kShowMask]);
  if (mask & e->parameters[kDetachMask]) {
    e->owner = nullptr;
    return visible;
  }
  const uint8_t joint = e->parameters[kJointByte];
  // The velocity field holds the aura's offset here and is not a speed.
  const Vec4& v = e->velocity;
  e->position = (joint & kNoJoint) ? Vec4{o->position.x + v.x, o->position.y + v.y,
                                          o->position.z + v.z, o->position.w}
                                   : fx2::joint_point(o, joint, v);
  return visible;
}

// Losing the owner leads to a kill, at once from kHidden and otherwise through kFadeOut; hiding
// with an owner leads back to kHidden, ready to show again. With target 128 and step 16 the fade
// in takes 8 calls.
void aura_fade(EffectInstance* e, bool& visible) {
  const bool owned = fx2::owner_of(e) != nullptr;
  const int32_t target = e->parameters[kTargetAlpha], step = e->parameters[kFadeStep];
  uint8_t& state = e->state[fx2::kState];
  const int32_t a = fx2::alpha(e);
  switch (state) {
    case kHidden:
      if (!owned) return fx2::kill(e);
      if (visible) {
        state = kFadeIn;
        refill(e);
      }
      return;
    case kFadeIn:
      if (!owned || !visible) {
        state = kFadeOut;
        visible = visible && !owned;
        return;
      }
      fx2::set_alpha(e, a + step >= target ? target : a + step);
      if (a + step >= target) state = kShown;
      return;
    case kShown:
      if (!owned || !visible) {
        // Undoes the flicker, so that the fade out starts from the full target.
        fx2::set_alpha(e, target);
        state = kFadeOut;
        return;
      }
      if (!trail_mode(e)) {
        // A random walk of one flicker step up or down, held between floor and target: 96 to 128
        // in steps of 4 for a target of 128. Trails keep a steady alpha.
        const int32_t f = e->parameters[kFlickerStep], floor = e->parameters[kFlickerFloor];
        const bool up = Rand::next() & 1;
        fx2::set_alpha(e, up ? (a + f > target ? target : a + f) : (a - f < floor ? floor : a - f));
      }
      return;
    case kFadeOut:
      if (owned) {
        if (visible) {
          // Resumes from the current alpha without passing kHidden, so the refill there is not
          // made; aura() asks for one when the visible flag returns.
          state = kFadeIn;
          return;
        }
        fx2::set_alpha(e, a - step <= 0 ? 0 : a - step);
        if (a - step <= 0) state = kHidden;
        return;
      }
      // Compared before subtracting, so alpha does not go below 0 and the last step becomes the
      // kill.
      if (step >= a) return fx2::kill(e);
      fx2::set_alpha(e, a - step);
      return;
    default:
      return;
  }
}

}  // namespace

void gauge(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->flags = kEffectVisible;
    fx2::set_param_u32(e, 0, 0);
    e->draw = effect_routine_id(gauge_draw);
    e->state[fx2::kState] = 1;
  }
  GameObject* o = fx2::owner_of(e);
  if (target_lost(o)) {
    // Only a lost target clears the companion's parameter, and only while the order runs. The mode
    // test below ends the gauge but leaves the order alone.
    GameObject* c = fx2::companion();
    if ((fx2::control_byte() & kOrderRuns) && c) c->parameter = 0;
    return fx2::kill(e);
  }
  if (pl_mode_byte(obj_player()) != kGaugeMode) fx2::kill(e);
}

void gauge_draw(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  // The draw is a separate routine from the step, so it tests the owner again before reading it.
  if (!obj_is_valid(o) || is_player(o)) return;
  const auto* a = static_cast<const ActorObject*>(o);
  Vec4 at = o->position;
  at.y += kGaugeRaise + gauge_height(o);
  IVec4 s;
  float q;
  if (!calc_trans_pers_q(s, at, &q)) return;
  // Converts the projected point to pixels: 0x8000 on both axes gives x = 0x1000 / 16 = 256 and y
  // = 0x700 / 8 = 224.
  const int32_t x = (s.x - 0x7000) / 16, y = (s.y - 0x7900) / 8;
  // One pixel for ten points, capped at 150: a maximum of 800 gives 80 pixels, centred on x. The
  // bar uses the same scale, so 400 points fill 40 of them.
  const int32_t w = a->hp_max / 10 > kFullPixels ? kFullPixels : a->hp_max / 10;
  const int32_t left = x - w / 2;
  const bool over = a->hp > kFullPoints;
  // Exactly 1500 points still use the normal colour; above that the bar stays at 150 pixels and
  // changes colour. Multiplying before dividing keeps the fraction from being lost.
  const int32_t bar = over ? kFullPixels : a->hp * kFullPixels / kFullPoints;
  if (bar > 0)
    draw2d_sprite_in(kGaugeBucket, left, y, 0, bar, kBarHeight, over ? kOverColour : kBarColour,
                     nullptr, 0, 0, 0, 0);
  int32_t frame = a->hp_max * kFullPixels / kFullPoints;
  frame = frame < 1 ? 1 : frame > kFullPixels ? kFullPixels : frame;
  const TextureRecord* t = vram_find_texture(kFrameTextureGroup, kFrameTexture);
  // The bar is already drawn by now, so a missing texture costs only the frame.
  if (t == nullptr) return;
  // The frame's two caps and the stretch between them, from one strip of the texture.
  const int32_t fy = y - (kFrameHeight - kBarHeight) / 2;
  // A frame of 80 becomes 4 + 72 + 4. At 8 or less the middle is 0 and skipped, and the two caps
  // still take 8 pixels.
  const int32_t middle = frame > 2 * kCapWidth ? frame - 2 * kCapWidth : 0;
  const int32_t pieces[3][3] = {{left, kCapWidth, 0},
                                {left + kCapWidth, middle, kCapWidth},
                                {left + kCapWidth + middle, kCapWidth, 2 * kCapWidth}};
  for (const auto& p : pieces)
    if (p[1] > 0)
      draw2d_sprite_in(kGaugeBucket, p[0], fy, 0, p[1], kFrameHeight, kFrameColour, t, 0, 0, p[2],
                       0);
}

void aura(EffectInstance* e) {
  const bool freeze =
      (state_word_a() & kTrailFreeze) || (g_System.freeze[kSecondSource] & kSecondSourceFreeze);
  // Must run before the fade, which reads the owner this call may just have dropped.
  bool visible = aura_follow(e);
  if (e->state[fx2::kState] == kSetUp) {
    if (!aura_setup(e)) return fx2::kill(e);
  } else {
    aura_fade(e, visible);
    // A killed aura must not have its visible flag or trail touched again.
    if (e->flags & kEffectKillAfter) return;
  }
  if (visible && fx2::alpha(e) > 0) {
    // Tested before the flag is set, to catch the frame in which the aura comes back into view.
    // Setup leaves alpha at 0, so nothing shows on the first frame.
    if (!(e->flags & kEffectVisible)) refill(e);
    e->flags |= kEffectVisible;
  } else {
    e->flags &= uint16_t(~kEffectVisible);
  }
  // Pushed while hidden too; during a freeze the push also asks for a refill.
  if (trail(e)) trail_push(e, freeze ? kTrailShift | kTrailRefill : kTrailShift);
}

}  // namespace fx29
