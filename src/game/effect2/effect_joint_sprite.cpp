#include "game/effect2/effect_joint_sprite.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/game_object.h"

namespace {

using fx2::Rand;

constexpr uint8_t kLitClass = 5, kLitKind = 0x1e;
constexpr uint8_t kShining = 128;
constexpr uint32_t kNow = 0, kBefore = 1;  // parameter bytes: the fourth sub-state byte
constexpr uint32_t kLitRgb = 0x5c8c30, kDarkRgb = 0x4c7c7c;
constexpr uint32_t kLitColour = 0x7e5c8c30, kDarkColour = 0x404c7c7c;
constexpr int32_t kBandLow = 64, kBandHigh = 80;
constexpr int32_t kLastBucket = 1023, kFarDepth = 0xffc0;

bool lit_object(const GameObject* o) { return o->class_id == kLitClass && o->kind == kLitKind; }

// Down from above the band, up from below it, a random step of 2 inside it.
void band(EffectInstance* e) {
  int32_t a = fx2::alpha(e);
  if (a > kBandHigh) {
    a -= 2;
  } else if (a >= kBandLow) {
    a += (Rand::next() & 1) ? 2 : -2;
    a = a < kBandLow ? kBandLow : a > kBandHigh ? kBandHigh : a;
  } else {
    a += 2;
  }
  fx2::set_alpha(e, a);
}

// The bucket of the owner model's first part: its centre carried by its joint's skinning matrix
// and projected; -1 without a model part.
int32_t model_bucket(const GameObject* o) {
  const Model* m = o ? o->model.get() : nullptr;
  if (m == nullptr || m->part_count == 0 || m->parts == 0 || m->skinning == 0) return -1;
  const ModelPartRecord* r = model_part_record(emu::to_ptr<ModelPart>(m->parts));
  if (r == nullptr) return -1;
  const uint32_t joint = r->joint < m->joint_count ? r->joint : 0;
  Vec4 c;
  model_transform_point(c, emu::to_ptr<Mat4>(m->skinning)[joint],
                        Vec4{r->centre[0], r->centre[1], r->centre[2], 1.0f});
  IVec4 screen;
  calc_trans_pers_clip(screen, c, CameraClipMatrix, nullptr, 0);
  if (screen.z >= kFarDepth) return kLastBucket;
  return screen.z < 0 ? 0 : (screen.z >> 6) + 1;
}

}  // namespace

bool ascr_e00_sprite_visible(const GameObject* o) {
  const Model* m = o ? o->model.get() : nullptr;
  return m && !(m->flags & kModelFlagHidden) && (o->flags & kObjVisible);
}

void ascr_e00_bone_sprite_update(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    e->flags = 0;
    effect_frame_list(e, 7);
    fx2::set_alpha(e, kBandHigh);
    e->scale = 256;
    e->depth_bias = -30;
    e->parameters[kNow] = e->parameters[kBefore] = o->step;
    // The whole word is written after the alpha: the sprite starts from alpha 0.
    e->colour = lit_object(o) && o->step == 0 ? kDarkRgb : kLitRgb;
  }
  e->flags =
      uint16_t(ascr_e00_sprite_visible(o) ? e->flags | kEffectVisible : e->flags & ~kEffectVisible);
  e->parameters[kBefore] = e->parameters[kNow];
  e->parameters[kNow] = o->step;
  if (lit_object(o)) {
    band(e);
    if (e->parameters[kNow] != e->parameters[kBefore])
      e->colour = e->parameters[kNow] != 0 ? kLitColour : kDarkColour;
  } else if (e->parameters[kNow] == kShining) {
    band(e);
  } else {
    fx2::set_alpha(e, fx2::alpha(e) >> 1);
  }
  e->position = fx2::joint_position(o, 0);
}

void ascr_e00_bone_sprite_draw(EffectInstance* e) {
  const int32_t bucket = model_bucket(fx2::owner_of(e));
  // Without a model part to sort by, the sprite takes its own depth's bucket.
  if (bucket < 0)
    effect_draw_sprite_b(e);
  else
    effect_draw_sprite_b_into(e, uint32_t(bucket));
}
