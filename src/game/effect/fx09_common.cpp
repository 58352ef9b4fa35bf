// What family 9's kinds share: creation, random draws, frame lists, the owner's joints, the wait
// bits and the height sweep.
#include "base/rand.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"
#include "game/effect/joint_position.h"
#include "game/sound/sound_services.h"

namespace fx09 {

namespace {
// Gives family 9's kinds helpers that keep their progress in the effect's own fields, so they can
// be run step after step. The main one is the sweep: it visits joints by number, turns each into a
// packed spec and a world position, and calls back once for a joint at or below the current
// height. The caller raises that height between calls to reach the rest.
constexpr uint32_t kJointOne = 0x8000;
constexpr uint32_t kFirstList = 0;
}  // namespace

EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category) {
  return effect_create(uint32_t(kind) << 24 | uint32_t(kFamily) << 16 | bank, category);
}

uint32_t draw() { return frand_step(g_System.fast_random[0]); }

float fraction(uint32_t x, int shift) { return frand_value(x, shift); }

void set_frame(EffectInstance* e, uint32_t list, uint32_t record) {
  const uint32_t at = effect_frame_record(e, list, record);
  if (!at) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

uint32_t category_of(const FxObjectView& view) {
  if (view.object_class > 3 || !view.joint_points || !view.joint_lists) return 0;
  // Classes 0 to 3 each get a bit of their own, from 0x10000 to 0x80000, while 0 means that the
  // object cannot be used.
  return (0x10000u << view.object_class) | kFamilyBit;
}

Vec4 spec_position(const EffectInstance* e, uint32_t spec) {
  Vec4 p{0, 0, 0, 1};
  joint_world_position(fx_object_at(e->owner.addr), uint16_t(spec), &p);
  return p;
}

void request_sound(const EffectInstance* e, const FxObjectView& owner) {
  const uint32_t sound = JointFields{const_cast<EffectInstance*>(e)}.sound();
  if (!sound) return;
  // The low six bits hold the joint number, so 0x45 becomes joint 5 and the spec 0x8005.
  Vec4 at = spec_position(e, kJointOne | (owner.hit_joint_main & 0x3f));
  se_request(sound, int32_t(emu::to_addr(e)), &at, 0, 0, 0, 0);
}

void step_wait(EffectInstance* e, const FxObjectView* owner) {
  JointFields f{e};
  if (!(f.wait() & kWaitForMark)) return;
  if (!(f.wait() & kWaitArmed)) {
    // The first call just arms the wait, so a mark already showing at that moment does not count.
    f.wait() |= kWaitArmed;
    return;
  }
  if (owner && (owner->motion_flags & kFxMotionEndMark)) f.wait() |= kMarkSeen;
}

uint32_t sweep_target(const FxObjectView& view) {
  return view.joint_point_count < kSweepJoints ? view.joint_point_count : kSweepJoints;
}

void sweep(EffectInstance* e, const FxObjectView& owner,
           void (*make)(EffectInstance*, uint32_t, const Vec4&)) {
  JointFields f{e};
  uint64_t mask = f.mask();
  const uint32_t target = sweep_target(owner);
  for (uint32_t i = 0; i < target; ++i) {
    const uint64_t bit = uint64_t(1) << i;
    if (mask & bit) continue;
    uint8_t entry = 0;
    uint32_t spec = 0;
    const bool known = fx_joint_list_byte(owner, kFirstList, i, &entry) &&
                       entry < owner.joint_point_count && fx_joint_spec(owner, entry, &spec);
    if (known) {
      const Vec4 at = spec_position(e, spec);
      // A joint above the height keeps its bit clear, so a later call tries it again.
      if (at.y > f.height()) continue;
      make(e, spec, at);
    }
    // A joint whose lookup failed is counted too, as done would otherwise never reach the target.
    mask |= bit;
    ++f.done();
  }
  f.set_mask(mask);
}

}  // namespace fx09
