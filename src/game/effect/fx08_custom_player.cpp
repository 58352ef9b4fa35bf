// Player effects: a sparkle burst when the player is hit, a ground quad under a character of
// player type 2 and a cloud of sparkles that rides along with a character of player type 3.
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_custom_fields.h"
#include "game/effect/fx08_world.h"
#include "game/sound/sound_services.h"

namespace fx08 {
namespace {

constexpr uint32_t kCategory = 1;
constexpr uint8_t kHitBurst = 0, kHitSparkle = 1, kGroundQuad = 2, kCloud = 3, kRider = 4;
constexpr uint8_t kBankBurst = 0, kBankSparkle = 2, kBankQuad = 4;
constexpr uint32_t kHitSound = 0x36002804;
constexpr uint8_t kQuietStyle = 3;
constexpr uint32_t kSparkleColour = 0x30404444;
constexpr uint32_t kSparkleList = 17;
constexpr uint32_t kQuadBytes = 64;
constexpr uint32_t kCloudSparkles = 30;
// The player state in which the ground quad is hidden (state 10, sub-state 2).
constexpr uint8_t kHiddenState = 10, kHiddenSubState = 2;

struct BurstStyle {
  uint32_t count;
  float speed;
  uint8_t scale_mask, alpha;
};
constexpr BurstStyle kStyles[4] = {
    {20, 5.0f, 7, 32}, {20, 7.0f, 15, 32}, {40, 10.0f, 15, 32}, {10, 2.5f, 4, 24}};

uint32_t rnd(uint32_t mask) { return masked(draw_word(0), mask); }
float rnd01() { return fraction_of(draw_word(0)); }

// A missing gauge reader counts as empty, so bursts and clouds are not made and the ground quad
// stays hidden.
bool gauge_empty() {
  const Fx09World& w = fx09_world();
  return !w.player_gauge || w.player_gauge() <= 0;
}

EffectInstance* player_effect(uint8_t kind, uint8_t bank, uint32_t category) {
  EffectInstance* e = create(kFamilyOwn, kind, bank, category);
  if (e) e->update = effect_routine_id(fx08_player_update);
  return e;
}

// Runs for one update: throws out its sparkles and kills itself, or just ends if the owner is
// gone. A sparkle that cannot be created is skipped and the loop goes on.
void hit_burst(EffectInstance* e) {
  FxObjectView o;
  if (owner_present(e->owner.addr, &o)) {
    // Styles above 3 use the last row, which keeps the index inside the table.
    const BurstStyle& s = kStyles[PlayerFields{e}.style() < 3 ? PlayerFields{e}.style() : 3];
    e->position = by_root(o, Vec4{0, 70, 0, 1});
    for (uint32_t i = 0; i < s.count; ++i) {
      EffectInstance* p = player_effect(kHitSparkle, kBankSparkle, e->category);
      if (!p) continue;
      const PlayerFields f{p};
      p->flags |= 0x39;
      p->colour = kSparkleColour;
      set_alpha(p, s.alpha + rnd(15));
      p->draw_kind = 1;
      p->blend = 1;
      p->scale = uint16_t(16 + rnd(1) + rnd(63));
      p->rotation = uint16_t(rnd(4095));
      p->depth_bias = -10;
      f.delay() = 16;
      f.scale_mask() = s.scale_mask;
      set_frame_list(p, kSparkleList);
      p->position = e->position;
      // Starts along Y with a random length up to the style's speed, is turned by -512 to 511
      // about X and 0 to 4095 about Y, then follows the owner's orientation.
      const Vec4 v =
          turn_xy(Vec4{0, rnd01() * s.speed, 0, 0}, 511 - int32_t(rnd(1023)), int32_t(rnd(4095)));
      p->velocity = turned_by_root(o, v);
      // The drag is half a percent of the starting velocity; y is then overwritten, so the
      // vertical pull does not depend on how fast the sparkle was thrown.
      p->acceleration = scaled(p->velocity, -0.005f);
      p->acceleration.y = -0.5f;
    }
  }
  kill(e);
}

// The delay, then the fade by `step` (1 below it); false when faded out.
bool fade(EffectInstance* e, uint8_t step) {
  const PlayerFields f{e};
  if (e->state[0] == 0) {
    // A delay of 16 spends 16 updates here, and 0 or 1 spends one; alpha first drops on the update
    // after.
    if (f.delay() == 0 || --f.delay() == 0) e->state[0] = 1;
    return true;
  }
  const uint8_t a = alpha(e);
  if (a == 0) {
    kill(e);
    return false;
  }
  // Single steps near the end keep alpha from going below zero: 35 with a step of 4 reaches 3
  // after eight updates, then 2, 1, 0, and the next one kills it.
  set_alpha(e, a >= step ? a - step : a - 1u);
  return true;
}

void sparkle(EffectInstance* e) {
  if (!fade(e, 4)) return;
  // The mask decides which growths can occur: 7 gives 0 to 7, but 4 gives only 0 or 4.
  e->scale = uint16_t(e->scale + rnd(PlayerFields{e}.scale_mask()));
  e->rotation = uint16_t(e->rotation + 2 + rnd(3));
  brake(e, 3.0f, false);
}

void ground_quad(EffectInstance* e) {
  FxObjectView o;
  if (!owner_present(e->owner.addr, &o)) {
    kill(e);
    return;
  }
  e->position = by_root(o, Vec4{0, 60, 0, 1});
  if (e->state[0] == 0) {
    // The buffer holds the quad's four corners, 4 * 16 = 64 bytes, which are rewritten every
    // update.
    if (!take_buffer(e, kQuadBytes)) {
      kill(e);
      return;
    }
    e->colour = 0x407f7462;
    set_alpha(e, 0x40 + rnd(15));
    e->flags = 0x47;
    e->draw_kind = 6;
    e->blend = 1;
    e->depth_bias = 0;
    e->scale = 24;
    set_frame_list(e, 0);
    e->state[0] = 1;
  }
  // The square lies flat at the effect's height with its sides along X and Z, so it does not turn
  // with the owner; a scale of 24 makes it 48 units across.
  const float s = e->scale;
  const Vec4& p = e->position;
  Vec4* c = emu::to_ptr<Vec4>(e->buffer);
  c[0] = Vec4{p.x - s, p.y, p.z + s, 1};
  c[1] = Vec4{p.x + s, p.y, p.z + s, 1};
  c[2] = Vec4{p.x - s, p.y, p.z - s, 1};
  c[3] = Vec4{p.x + s, p.y, p.z - s, 1};
  // The quad is hidden rather than killed, so it can show again once these conditions hold.
  const bool shown = !(o.state == kHiddenState && o.sub_state == kHiddenSubState) &&
                     (o.flags & kFxObjectVisible) && fx_model_shown(o) && !gauge_empty();
  if (shown)
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
}

void cloud(EffectInstance* e) {
  FxObjectView o;
  if (owner_present(e->owner.addr, &o)) {
    const Vec4 point = by_root(o, Vec4{0, 60, 0, 1});
    const Vec4 root = by_root(o, Vec4{0, 0, 0, 1});
    for (uint32_t i = 0; i < kCloudSparkles; ++i) {
      EffectInstance* p = player_effect(kRider, kBankSparkle, e->category);
      if (!p) continue;
      const PlayerFields f{p};
      p->flags |= 0x21;
      p->colour = kSparkleColour;
      set_alpha(p, 31 + rnd(15));
      p->draw_kind = 1;
      p->blend = 1;
      p->scale = uint16_t((16 | rnd(15)) + rnd(31));
      f.scale_mask() = 6;
      p->rotation = uint16_t(rnd(4095));
      p->depth_bias = 10;
      f.delay() = 1;
      p->owner = e->owner;
      set_frame_list(p, kSparkleList);
      p->position = Vec4{point.x + (rnd01() - 0.5f) * 40.0f, point.y + (rnd01() - 0.5f) * 10.0f,
                         point.z + (rnd01() - 0.5f) * 40.0f, 1};
      // rider() measures the owner's movement from this point, so it has to hold the root before
      // the first update; otherwise that update would shift the sparkle by a false distance.
      p->prev_position = root;
      p->velocity = Vec4{0, rnd01(), 0, 0};
      p->acceleration = Vec4{0, -0.01f, 0, 0};
    }
  }
  kill(e);
}

void rider(EffectInstance* e) {
  FxObjectView o;
  if (!owner_present(e->owner.addr, &o)) {
    kill(e);
    return;
  }
  if (!fade(e, 5)) return;
  e->scale = uint16_t(e->scale + rnd(PlayerFields{e}.scale_mask()));
  Vec4& p = e->position;
  p.x += e->velocity.x;
  p.y += e->velocity.y;
  p.z += e->velocity.z;
  e->velocity.x += e->acceleration.x;
  e->velocity.y += e->acceleration.y;
  e->velocity.z += e->acceleration.z;
  e->rotation = uint16_t(e->rotation + 2 + rnd(3));
  // The root's travel since the last update is added to the sparkle's own motion: a root going
  // from x 100 to 103 carries it 3 units. Storing the new root afterwards keeps that step from
  // being counted twice. Only movement is followed, so an owner turning on the spot does not swing
  // the cloud.
  const Vec4 root = by_root(o, Vec4{0, 0, 0, 1});
  p.x += root.x - e->prev_position.x;
  p.y += root.y - e->prev_position.y;
  p.z += root.z - e->prev_position.z;
  e->prev_position = root;
  brake(e, 3.0f, false);
}

}  // namespace
}  // namespace fx08

// Makes the burst and its sound, neither of them with an empty gauge. The sound is placed at the
// player's position, looked up separately from object, and is requested even if the burst could
// not be created.
void fx08_spawn_player_a(GameObject* object, uint8_t style) {
  using namespace fx08;
  if (!object || gauge_empty()) return;
  if (EffectInstance* e = player_effect(kHitBurst, kBankBurst, kCategory)) {
    e->owner = object;
    PlayerFields{e}.style() = style;
  }
  if (style == kQuietStyle) return;
  FxObjectView player;
  const Fx08World& w = fx08_world();
  const uint32_t addr = w.player ? w.player() : 0;
  if (!fx_object(fx_object_at(addr), &player)) return;
  se_request(kHitSound, 0, &player.position, 0, 0, 0, 0);
}

// The gauge does not stop creation here; ground_quad() tests it on every update instead.
void fx08_spawn_type2(GameObject* object) {
  using namespace fx08;
  if (!object) return;
  if (EffectInstance* e = player_effect(kGroundQuad, kBankQuad, kCategory)) e->owner = object;
}

void fx08_spawn_type3(GameObject* object) {
  using namespace fx08;
  if (!object || gauge_empty()) return;
  if (EffectInstance* e = player_effect(kCloud, kBankBurst, kCategory)) e->owner = object;
}

// Runs the routine for the instance's kind. player_effect() sets this as the update of what it
// creates, sparkles included, and an unknown kind is left untouched.
void fx08_player_update(EffectInstance* e) {
  using namespace fx08;
  switch (kind_of(e)) {
    case kHitBurst:
      hit_burst(e);
      break;
    case kHitSparkle:
      sparkle(e);
      break;
    case kGroundQuad:
      ground_quad(e);
      break;
    case kCloud:
      cloud(e);
      break;
    case kRider:
      rider(e);
      break;
    default:
      break;
  }
}
