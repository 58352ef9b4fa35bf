// The after-death sequence of routine 2: the near model shown, a private vertex copy, the
// dissolve effect (which steps the phase itself), the drop, and the plain fade when the dissolve
// cannot be had within the frames allowed.
#include "class/c_model_ops.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_shared.h"

namespace {

enum : uint8_t {
  kShowNear = 0,
  kCopy = 1,
  kFlip = 2,
  kStartDissolve = 3,
  kAwaitDissolve = 4,
  kDissolving = 5,  // written by the dissolve effect
  kDissolved = 6,
  kEnded = 7,  // written by the dissolve effect
  kDone = 8,
  kFade = 9,
};

constexpr int16_t kDropAtCount = 40;
constexpr uint16_t kFadeDropAlpha = 64, kFadeLast = 16, kFadeStep = 16;
constexpr uint32_t kBlendFixed = 0x64;
constexpr uint16_t kObjEnding = kObjHidden;

// One frame of the shared budget; when it runs out the body fades instead, without a shadow.
void spend_try(GameObject* o) {
  uint8_t& tries = dissolve_tries(o);
  if (tries > 0) --tries;
  if (tries == 0) {
    o->flags &= uint16_t(~kObjCastsShadow);
    o->dispose.phase = kFade;
  }
}

// The effect under the feet and the drop, made once. The drop does not wait for the feet effect:
// the item of a drop index may be one the player needs.
void drop_once(EnemyObject* e) {
  if (e->drop_done) return;
  enemy_feet_effect(e);
  if (e->drop_index == 0) {
    enemy_drop_random_item(e);
  } else {
    enemy_drop_indexed(e);
  }
  e->drop_done = 1;
}

void dissolve_frame(EnemyObject* e) {
  const int16_t length = fade_length(e);
  if (fade_count(e) < length) {
    fade_count_set(e, fade_count(e) + fade_step(e));
    const float level = length > 0 ? 1.0f - float(fade_count(e)) / float(length) : 0.0f;
    obj_set_fx_level(e, level);
  }
  if (fade_count(e) >= kDropAtCount) drop_once(e);
  if (fade_count(e) >= length && e->drop_done) {
    e->flags = uint16_t((e->flags & ~kObjCastsShadow) | kObjEnding);
    e->dispose.phase = kDissolved;
  }
}

void fade_frame(EnemyObject* e) {
  uint16_t& alpha = fade_alpha(e);
  if (alpha <= kFadeLast) {
    e->flags &= uint16_t(~kObjVisible);
    e->dispose.phase = kDone;
    return;
  }
  if (alpha <= kFadeDropAlpha) drop_once(e);
  if (Model* m = e->model.get()) model_set_alpha_blend_all(m, kBlendFixed, alpha);
  alpha = uint16_t(alpha - kFadeStep);
}

}  // namespace

int32_t enemy_dispose_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  DisposeRecord& d = e->dispose;
  switch (d.phase) {
    case kShowNear:
      if (d.copy_state == 0) {
        e->lod = 0;
        obj_lod_set(e, 0);
        e->lod = -1;
      }
      d.phase = kCopy;
      break;
    case kCopy:
      if (obj_vertex_copy_init(e) != 0) {
        d.phase = kFlip;
      } else {
        spend_try(e);
      }
      break;
    case kFlip:
      if (obj_vertex_copy_flip(e) != 0) d.phase = kStartDissolve;
      break;
    case kStartDissolve:
      // Counted as well: without effect data the effect never starts, and the body must still
      // go so that the area's count of live enemies reaches 0.
      if (enemy_dissolve_start(e) != 0) d.phase = kAwaitDissolve;
      spend_try(e);
      break;
    case kAwaitDissolve:
      spend_try(e);
      break;
    case kDissolving:
      dissolve_frame(e);
      break;
    case kEnded:
      e->flags &= uint16_t(~kObjVisible);
      d.phase = kDone;
      break;
    case kDone:
      obj_vertex_copy_free(e);
      return 1;
    case kFade:
      fade_frame(e);
      break;
    default:
      break;
  }
  return 0;
}
