// Opcode 16: commands on one actor, {u8 slot, sub-commands until 0xff}.
#include "class/c_cloth.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "class/c_trail.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/event/event_internal.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch.h"

namespace {

constexpr uint32_t kModelFlagBits[4] = {0x1, 0x8, 0x4, 0x20};
constexpr uint32_t kPartHideBit = 0x8000000;
constexpr uint16_t kObjEventFlag80 = 0x0080;
constexpr uint32_t kMotionEventFlags = 0x40;
constexpr uint8_t kSet = 2;
// Sub-command 2: the accessory of player kinds 0 and 2 whose chains settle again.
constexpr uint8_t kAccessoryClass = 6;
constexpr uint8_t kAccessoryKinds[3] = {166, 0, 176};
// Sub-command 6: the three class-6 objects of kind 16, their motions by the operand 1-4.
constexpr uint8_t kRigKind = 16;
struct RigMotion {
  uint32_t code, flags;
};
constexpr RigMotion kRigMotions[4] = {
    {0x211e02, 0x40}, {0x1d1e01, 0x40080}, {0x1e01, 0x40040}, {0x1e00, 0x40}};
constexpr uint32_t kRigAdvance[3] = {4, 2, 0};

// Operand bytes of sub-commands 0-6 (5 has one more in mode 0); others have none.
constexpr uint32_t kSubOperands[7] = {2, 8, 16, 2, 1, 2, 1};

void set_bit(uint32_t& word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

int32_t s32_at(const EventBlockSpan& b, uint32_t at) { return int32_t(b.u32(at)); }

void start_motion(MotionController* c, uint32_t bank, uint32_t code, uint32_t flags) {
  if (c) motion_ops(c).start(c, bank, code, flags);
}

void place(GameObject* o, const EventBlockSpan& b, uint32_t at) {
  const Vec4 pos{float(s32_at(b, at)), float(s32_at(b, at + 4)), float(s32_at(b, at + 8)), 1.0f};
  o->position = o->prev_position = pos;
  o->angles.y = int16_t(b.u32(at + 12) & 0xffff);
  if (o->class_id != 0) return;
  if (o->kind == 0 || o->kind == 2) {
    if (GameObject* a = obj_find(kAccessoryClass, kAccessoryKinds[o->kind], kObjMatchAny)) {
      if (a->point_chains) a->point_chains->first_use = 1;
      if (a->cloth) cloth_reset_all(a->cloth.get(), 0);
    }
  }
  ribbon_player_reinit();
}

void part_flags(GameObject* o, uint32_t bit, bool on) {
  for (const auto& child : o->children) {
    GameObject* part = child.get();
    if (part && obj_is_valid(part) && part->model) set_bit(part->model->flags, bit, on);
  }
}

// Companions of these kinds keep an order byte instead of showing their weapon.
bool ordered_companion(const GameObject* o) {
  return o->class_id == 1 && (o->kind <= 3 || o->kind == 7 || o->kind == 8);
}

void show_weapon(GameObject* o, uint8_t which, bool set) {
  if (which == 0 && o->class_id == 0) {
    pl_weapon_show_ex(o, set ? 0 : 1);
    return;
  }
  if (which == 0 && ordered_companion(o)) {
    static_cast<ActorObject*>(o)->order_byte = set ? 0 : 1;
    return;
  }
  if (which < 4) part_flags(o, kModelFlagBits[which], set);
}

void rig_motions(uint8_t a) {
  if (a < 1 || a > 4) return;
  for (uint8_t n = 0; n < 3; ++n) {
    GameObject* o = obj_find_numbered(kAccessoryClass, kRigKind, kObjMatchAny, n);
    if (!o) continue;
    MotionController* c = o->motion_links.motion.get();
    if (!c) continue;
    start_motion(c, c->motion_bank[0], kRigMotions[a - 1].code, kRigMotions[a - 1].flags);
    // The first two start further into their motions.
    Vec4 root{};
    for (uint32_t f = 0; f < kRigAdvance[n]; ++f) motion_ops(c).step(c, &root);
  }
}

// One sub-command at `at` (its byte) on the actor; the bytes it takes, 0 when they run off.
uint32_t sub_command(ProgressRecord& p, const EventBlockSpan& b, GameObject* o, uint32_t slot,
                     uint32_t at) {
  const uint8_t sub = b.u8(at);
  if (sub >= 7) return 1;
  uint32_t size = 1 + kSubOperands[sub];
  if (sub == 5 && b.holds(at, 3) && b.u8(at + 2) == 0) size = 4;
  if (!b.holds(at, size)) return 0;
  const uint32_t op = at + 1;
  switch (sub) {
    case 0:
      if (o->model && b.u8(op) < 4)
        set_bit(o->model->flags, kModelFlagBits[b.u8(op)], b.u8(op + 1) == kSet);
      break;
    case 1: {
      o->motion_links.motion_current = o->motion_links.motion;
      MotionController* c = o->motion_links.motion.get();
      if (!c) break;
      const uint16_t a = b.u16(op), bb = b.u16(op + 2), cc = b.u16(op + 4);
      const uint32_t bank_n = a >> 8;
      const uint32_t bank = bank_n < 4 ? c->motion_bank[bank_n] : 0;
      start_motion(c, bank, uint32_t(bb) << 16 | uint32_t(cc) << 8 | (a & 0xff), kMotionEventFlags);
      if (c->class_index == kMotionClassLayers)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), int16_t(b.u16(op + 6)), 0);
      break;
    }
    case 2:
      place(o, b, op);
      break;
    case 3:
      show_weapon(o, b.u8(op), b.u8(op + 1) == kSet);
      break;
    case 4:
      if (b.u8(op) == 1) {
        o->routine = kRoutineFree;
        p.actor_slots[slot] = 0;
      } else if (b.u8(op) == 2) {
        o->flags |= kObjEventFlag80;
      }
      break;
    case 5:
      if (size == 4 && o->model) {
        // The part index is the script's byte: one past the model's parts names another record.
        Model* m = o->model.get();
        if (b.u8(op) < m->part_count)
          set_bit(model_part(m, b.u8(op))->flags, kPartHideBit, b.u8(op + 2) == kSet);
        else
          DbgReportOnce("event_player", __LINE__);
      }
      break;
    case 6:
      rig_motions(b.u8(op));
      break;
  }
  return size;
}

}  // namespace

int32_t event_op_actor(ProgressRecord& p, const EventBlockSpan& b) {
  if (!b.holds(p.pc, 2)) {
    event_abort(__LINE__);
    return 0;
  }
  const uint8_t slot = b.u8(p.pc + 1);
  uint32_t at = p.pc + 2;
  // Looked up once: the commands after one that empties the slot still act on its actor.
  GameObject* o = event_actor(slot);
  for (;;) {
    if (!b.holds(at, 1)) {
      event_abort(__LINE__);
      return 0;
    }
    if (b.u8(at) == kEventListEnd) break;
    if (!o) {
      ++at;  // an empty slot steps over the bytes up to the end mark
      continue;
    }
    const uint32_t n = sub_command(p, b, o, slot, at);
    if (n == 0) {
      event_abort(__LINE__);
      return 0;
    }
    at += n;
  }
  p.pc = at + 1;
  return 1;
}
