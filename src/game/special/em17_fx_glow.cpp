// em17's glows: the floor glows of a shard and of a held character, the core glow of joint 12
// with its stream of sparks, the limb glows of a held character, and the body glow that sweeps
// over em17's joint points group by group with the body emitters it can start.
#include "game/flow/progress.h"
#include "game/special/em17_fx_internal.h"

namespace em17fx {

namespace {

// Indexed together with kCoreScale by the low two bits of b27's sel, so both tables must keep the
// same order: sel 0 is the lowest point with scale 308, sel 3 the highest with scale 60.
constexpr Vec4 kCorePoint[4] = {{0, 18, 77, 1}, {0, 53, 89, 1}, {0, 75, 99, 1}, {0, 89, 107, 1}};
constexpr uint16_t kCoreScale[4] = {308, 284, 217, 60};
constexpr Vec4 kSparkSource{0, 39, 89, 1};
constexpr uint32_t kCoreJoint = 12;
constexpr uint32_t kBodyList = 2;
// Bytes of list 2 below kGroupEnd are joint-point indices. walk_group takes kListEnd as the end of
// the list and other bytes from kGroupEnd up as the end of a group.
constexpr uint8_t kGroupEnd = 0x40, kListEnd = 0x80;
// Cursor positions in list 2, not joint-point indices. Group-end bytes take up positions too, so
// editing the list moves the emitters.
constexpr uint8_t kEmitterAt[2] = {18, 23};
constexpr uint32_t kGlowDoneFlag = 3081;
constexpr uint8_t kEventSkipping = 3, kEventEnded = 4;

bool core_ended(EffectInstance* e) { return em17fx_owner_gone(e) || part_broken(e, 0); }

bool event_mode() { return em17fx_event_category() == kEm17FxEventCategory; }

// One body glow on joint point `code` of the wave's owner.
void body_glow(EffectInstance* wave, uint32_t code) {
  // With no instance free, this one point is skipped and the sweep goes on.
  EffectInstance* g = make_b(kBankBody, 39, wave->category);
  if (g == nullptr) return;
  auto* p = em17fx_params<Em17FxB39Params>(g);
  // b39 derives its fade step from this alpha on its first update, so the colour must be in place
  // before then.
  g->colour = wave->colour;
  g->palette = wave->palette;
  p->code = code;
  // The high half of the joint-point word serves as a radius: 20 gives a scale of 140 to 155 and a
  // depth bias of -35.
  const uint32_t r = code >> 16;
  g->scale = uint16_t(bits(8, 15) + 7 * r);
  g->rotation = uint16_t(bits(11, 0xfff));
  g->draw_kind = kDrawSprite;
  g->depth_bias = int16_t(-15 - int32_t(r));
  g->owner = wave->owner;
  p->radius = uint16_t(r);
  // b39 decrements life before testing it for 0, so the sum must be at least 1. The random 0 to 3
  // lets the glows of one group go out at different times.
  p->life = uint8_t(em17fx_params<Em17FxB36Params>(wave)->life + bits(14, 3));
  g->position = joint_point_position(wave->owner.get(), code);
}

// A body emitter (nine-kind 8) at joint point `code`, turned by its list position.
void body_emitter(EffectInstance* e, uint8_t position, uint32_t code) {
  GameObject* owner = e->owner.get();
  EffectInstance* m = make_emitter(8, owner, position, 10);
  if (m != nullptr) m->position = joint_point_position(owner, code);
}

// One group of list 2 from the cursor; `at_point` for each index byte (the cursor on it). True
// at the list's end.
template <class AtPoint>
bool walk_group(GameObject* owner, uint8_t& cursor, AtPoint at_point) {
  // A missing list counts as finished, so callers do not wait for an end byte that cannot come.
  const uint8_t* list = joint_list(owner, kBodyList);
  if (list == nullptr) return true;
  uint8_t b;
  while ((b = list[cursor]) < kGroupEnd) {
    at_point(cursor, joint_point_word(owner, b));
    ++cursor;
  }
  // The cursor stays on the list's end but steps past a group's end. With bytes 3, 5, 0x40, 7,
  // 0x80 the first call visits 3 and 5 and returns false with the cursor at 3; the second visits 7
  // and returns true.
  if (b == kListEnd) return true;
  ++cursor;
  return false;
}

}  // namespace

void b15_floor_glow(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB15Params>(e);
  if (em17fx_phase(e) == 0) {
    // Rotation is drawn before scale although Look lists them the other way round; swapping the
    // draws would change which random value each one gets.
    const auto rotation = uint16_t(rnd(0xfff));
    const auto scale = uint16_t(1024 + rnd(255));
    set_look(e, {kDrawFlat, 1, scale, rotation, -20, 0x40808080});
    add_alpha(e, bits(8, 31));
    p->timer = 0;
  }
  GameObject* owner = e->owner.get();
  if (em17fx_phase(e) == 1) {
    // For sel 0 a null owner does not start the fade. The other kinds fade once the owner's
    // interaction is over.
    const bool fade = p->sel == 0 ? owner != nullptr && (owner->routine == 2 || owner->routine == 3)
                                  : interaction_over(owner);
    if (fade) {
      em17fx_phase(e) = 2;
      p->timer = 0;
    }
  }
  if (em17fx_phase(e) == 2) {
    // Alpha drops by 1 on every second update, beginning with the one that starts the fade. From
    // the starting range of 64 to 95, a glow of 64 reaches 0 on the 127th.
    if (p->timer++ % 2 == 0) set_alpha(e, alpha(e) - 1u);
    if (alpha(e) == 0) end(e);
  }
}

void b23_spark_source(EffectInstance* e) {
  if (core_ended(e) || em17fx_area_ended()) return end(e);
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (p->timer++ % 3 != 0) return;
  // The spark needs the owner for its own core_ended test. It is placed once and does not follow
  // the joint afterwards.
  if (EffectInstance* s = make_b(kBankBody, 24)) {
    s->owner = e->owner;
    s->position = joint_apply(e->owner.get(), kCoreJoint, kSparkSource);
  }
}

void b24_spark(EffectInstance* e) {
  if (core_ended(e)) return end(e);
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (em17fx_phase(e) == 0) {
    const auto rotation = uint16_t(rnd(15) * 256);
    const auto scale = uint16_t(rnd(0x4f) + 31);
    set_look(e, {kDrawSprite, kNoList, scale, rotation, 0, 0x702f5f7f});
    add_alpha(e, rnd(63));
    p->timer = 0;
    e->position.x += jitter(10);
    e->position.y += jitter(60);
    e->position.z += jitter(10);
  }
  // Restarting list 3 or 4 at random on each update makes the spark flicker, which is why its look
  // leaves the frame cursor alone.
  frames(e, 3 + rnd(1));
  if (p->timer++ > 4) end(e);
}

void b26_limb_glow(EffectInstance* e) {
  if (interaction_over(e->owner.get()) || em17fx_area_ended()) return end(e);
  if (em17fx_phase(e) != 0) return;
  const auto rotation = uint16_t(rnd(15) * 256);
  const auto scale = uint16_t(256 + rnd(255));
  set_look(e, {kDrawSprite, 0, scale, rotation, -20, 0x20808080});
}

void b27_core_glow(EffectInstance* e) {
  if (core_ended(e) || em17fx_area_ended()) return end(e);
  const uint8_t sel = em17fx_params<Em17FxB27Params>(e)->sel & 3;
  if (em17fx_phase(e) == 0) {
    set_look(e, {kDrawSprite, 4, kCoreScale[sel], 0, -20, 0x002f5f7f});
  }
  // Alpha climbs from 0 by 1 per update, starting in the set-up call. It passes 16 on the 17th
  // update, or 4 on the 5th for sel 3, and is then pinned to that limit.
  if (em17fx_phase(e) == 1) {
    add_alpha(e, 1);
    const uint8_t top = sel == 3 ? 4 : 16;
    if (alpha(e) > top) {
      set_alpha(e, top);
      em17fx_phase(e) = 2;
    }
  }
  e->position = joint_apply(e->owner.get(), kCoreJoint, kCorePoint[sel]);
}

void b36_body_glow_wave(EffectInstance* e) {
  // In an event the done flag ends the wave and the area test is not consulted; outside one it is
  // the reverse.
  if (event_mode() ? game_flag_test(kGlowDoneFlag) : em17fx_area_ended()) return end(e);
  if (em17fx_owner_gone(e)) return end(e);
  GameObject* owner = e->owner.get();
  if (owner == nullptr) return end(e);
  auto* p = em17fx_params<Em17FxB36Params>(e);
  if (em17fx_phase(e) == 0) {
    em17fx_phase(e) = 1;
    e->flags = 0;
    p->cursor = 0;
    p->restart = 0;
  }
  if (em17fx_phase(e) == 1) {
    // One group is lit per update, so the glow travels over the body. Phase 2 begins only after
    // the last group.
    if (walk_group(owner, p->cursor, [&](uint8_t, uint32_t code) { body_glow(e, code); })) {
      p->restart = 0;
      em17fx_phase(e) = 2;
    }
    return;
  }
  // glow_active is read only between sweeps, so clearing it lets a sweep in progress finish.
  const Em17Work* w = work_of(owner);
  if (w == nullptr || w->glow_active == 0) return end(e);
  // Counting from 0, the 32nd waiting update returns to phase 0, which resets the cursor for the
  // next sweep.
  if (p->restart++ > 30) em17fx_phase(e) = 0;
}

void b37_body_emitters(EffectInstance* e) {
  if (em17fx_owner_gone(e) || em17fx_area_ended()) return end(e);
  GameObject* owner = e->owner.get();
  if (owner == nullptr) return end(e);
  auto* p = em17fx_params<Em17FxB37Params>(e);
  if (em17fx_phase(e) == 0) {
    em17fx_phase(e) = 1;
    e->flags = 0;
    p->cursor = 0;
  }
  const bool done = walk_group(owner, p->cursor, [&](uint8_t at, uint32_t code) {
    if (at == kEmitterAt[0] || at == kEmitterAt[1]) body_emitter(e, at, code);
  });
  if (done) end(e);
}

void b39_body_glow(EffectInstance* e) {
  const uint8_t status = progress().script_status;
  if (status == kEventSkipping || status == kEventEnded) return end(e);
  auto* p = em17fx_params<Em17FxB39Params>(e);
  GameObject* owner = e->owner.get();
  // A glow outlives its owner: it drops the pointer and drifts on from its last position until its
  // life and fade run out.
  if (owner != nullptr && em17fx_owner_gone(e)) {
    e->owner = nullptr;
  } else if (owner != nullptr) {
    // While owned, velocity is an offset from the joint point and does not build up. Without an
    // owner the same values are added to the position and do.
    const Vec4 at = joint_point_position(owner, p->code);
    e->position = Vec4{at.x + e->velocity.x, at.y + e->velocity.y, at.z + e->velocity.z, at.w};
  } else {
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
  }
  e->velocity.x = jitter(100);
  e->velocity.y = jitter(50);
  e->velocity.z = jitter(100);
  if (em17fx_phase(e) == 0) {
    show(e);
    // A quarter of the starting alpha: 64 gives 16, so the fade shows 48, 32 and 16 and ends on
    // the fourth step.
    p->fade_step = uint8_t(alpha(e) >> 2);
    em17fx_phase(e) = 1;
    em17fx_sub(e) = 0;
  }
  if (em17fx_phase(e) == 1) {
    if (--p->life == 0) em17fx_phase(e) = 2;
  } else if (alpha(e) > p->fade_step) {
    set_alpha(e, alpha(e) - p->fade_step);
  } else {
    return end(e);
  }
  // The sub-phase alternates, so frames, size and rotation are redrawn on every second update,
  // with the size built from the radius body_glow stored.
  if (em17fx_sub(e) == 0) {
    frames(e, 3 + bits(11, 1));
    e->scale = uint16_t(bits(8, 15) + 7 * p->radius);
    e->rotation = uint16_t(bits(11, 0xfff));
    em17fx_sub(e) = 1;
  } else {
    em17fx_sub(e) = 0;
  }
}

}  // namespace em17fx
