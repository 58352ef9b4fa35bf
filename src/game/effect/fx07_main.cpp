// Effect family 7's per-frame step: the weapon trails of kinds 0 and 1.
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_families.h"
#include "game/effect/fx07_params.h"
#include "game/effect/fx07_world.h"
#include "game/effect/trail_buffer.h"
#include "sdk/vu0_math.h"

namespace {

using fx07::Params;

constexpr uint16_t kRemoving = 0x18;
constexpr uint8_t kHitStop = 0x02;
constexpr uint32_t kEventReset = 0x40000000;

void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
GameObject* object(const emu::cptr<GameObject>& link) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(link.addr));
}

const Mat4* joint(Model* model, int32_t j) {
  if (!model || j < 0 || j >= int32_t(model->joint_count)) return nullptr;
  return model_world_matrix(model, uint32_t(j));
}

Vec4 position_of(const Mat4& m) { return Vec4{m.row[3].x, m.row[3].y, m.row[3].z, 1}; }

// Base into pos, tip into prev_pos; false when a joint or point lies outside what the part has.
bool base_and_tip(EffectInstance* e, const Fx07PartView& part, const Fx07CarrierView& carrier) {
  Params& p = fx07::params(e);
  const Vec4* points = part.trail_points ? emu::to_ptr<Vec4>(part.trail_points) : nullptr;
  auto pair = [&](const Mat4& m) {
    if (!points || !emu::mem_range_ok(part.trail_points + 16u * p.point, 32)) return false;
    Vu0ApplyMatrix(e->position, m, points[p.point]);
    Vec4 tip = points[p.point + 1];
    tip = Vec4{tip.x * p.tip_scale, tip.y * p.tip_scale, tip.z * p.tip_scale, 1};
    Vu0ApplyMatrix(e->prev_position, m, tip);
    return true;
  };
  const Mat4* j = joint(p.mode == 1 ? carrier.model : part.model, p.joint);
  if (!j) return false;
  switch (p.mode) {
    case 0:
    case 1: return pair(*j);
    case 2: {
      const Mat4* base = joint(part.model, p.joint - p.point);
      if (!base) return false;
      e->position = position_of(*base);
      e->prev_position = position_of(*j);
      return true;
    }
    default: {
      if (!points || !emu::mem_range_ok(part.trail_points + 16u * p.point, 16)) return false;
      e->position = position_of(*j);
      Vu0ApplyMatrix(e->prev_position, *j, points[p.point]);
      return true;
    }
  }
}

void part_trail(EffectInstance* e, uint8_t kind) {
  Fx07PartView part;
  Fx07CarrierView carrier;
  GameObject* part_object = object(e->owner2);
  if (!fx07_part(part_object, &part) || !fx07_carrier(object(e->owner), &carrier) ||
      ((part.obj_flags | carrier.obj_flags) & kRemoving)) {
    kill(e);
    return;
  }
  Params& p = fx07::params(e);
  // Joints come from weapon kinds and scripts unchecked: one the model lacks ends the trail.
  if (!base_and_tip(e, part, carrier)) {
    kill(e);
    return;
  }
  uint32_t push = (*part.effect_flags & kHitStop) ? 0 : 1;
  if (carrier.frame_flags & kEventReset) push |= kTrailRefill;
  const bool mask = (*part.trail_mask >> (p.member & 7)) & 1;
  const bool enabled = kind == 0 ? (*part.trail_state == 1 && mask) : mask;
  uint8_t alpha = uint8_t(e->colour >> 24);
  auto set_alpha = [&](uint32_t a) {
    alpha = uint8_t(a);
    e->colour = (e->colour & 0xffffff) | uint32_t(alpha) << 24;
  };
  auto hide = [&]() {
    e->flags &= uint16_t(~kEffectVisible);
    set_alpha(0);
    e->state[0] = 3;
    push = 0;
  };
  switch (e->state[0]) {
    case 0:
      if (!trail_create(e, kTrailRibbonKind | uint32_t(p.len) << 8 | uint32_t(p.param) << 16)) {
        kill(e);
        return;
      }
      if (enabled) {
        e->flags |= kEffectVisible;
        set_alpha(p.fade_in);
        e->state[0] = 1;
      } else {
        hide();
      }
      break;
    case 1:
      if (enabled) {
        if (alpha + p.fade_in >= p.alpha_max) {
          set_alpha(p.alpha_max);
          e->state[0] = 2;
        } else {
          set_alpha(alpha + p.fade_in);
        }
      } else if (alpha > p.fade_out) {
        set_alpha(alpha - p.fade_out);
      } else {
        hide();
      }
      break;
    case 2:
      if (!enabled) {
        set_alpha(alpha > p.fade_out ? alpha - p.fade_out : 0);
        e->state[0] = 1;
      }
      break;
    case 3:
      if (enabled) {
        e->flags |= kEffectVisible;
        set_alpha(p.fade_in);
        e->state[0] = 1;
        push |= kTrailRefill;
      } else {
        push = 0;
      }
      break;
    default: break;
  }
  if (kind == 1) {
    if (e->state[0] >= 1 && e->state[0] <= 3 && *part.trail_state != 2) e->state[0] = 4;
    if (e->state[0] == 4) {
      if (alpha <= p.fade_out) {
        kill(e);
        return;
      }
      set_alpha(alpha - p.fade_out);
    }
  }
  if (p.alpha_shift >= 0 && e->buffer) {
    emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = uint8_t(alpha >> (p.alpha_shift & 7));
  }
  if (push) trail_push(e, push);
}

}  // namespace

void fx07_main(EffectInstance* e) {
  switch (uint8_t(e->id >> 24)) {
    case 0:
    case 1: part_trail(e, uint8_t(e->id >> 24)); break;
    default: break;
  }
}
