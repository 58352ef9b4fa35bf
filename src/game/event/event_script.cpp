// The script pass and the opcode table. Every operand is read through the running block's span:
// a script whose opcode or operands run past the block ends the event.
#include <algorithm>

#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/event/event_controllers.h"
#include "game/event/event_internal.h"
#include "game/event/event_player.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagCastShadows = 132;
constexpr uint32_t kMessageFlags = 0x20000000;
// Strengths lose 20 and stop at 0: an operand of 50 gives 30, one of 15 gives 0.
constexpr int32_t kVibrationFloor = 20;
constexpr uint8_t kVariantNone = 255;
constexpr uint16_t kFaceArea = 0x103;
constexpr uint8_t kFaceVariant = 2;
constexpr uint8_t kFaceKey[3] = {3, 32, 0};

using OpHandler = int32_t (*)(ProgressRecord& p, const EventBlockSpan& b);

// The n bytes at the program counter, or the event ends.
bool need(ProgressRecord& p, const EventBlockSpan& b, uint32_t n, int line) {
  if (b.holds(p.pc, n)) return true;
  event_abort(line);
  return false;
}

// i counts from the opcode byte, so the first operand is 1. The handler must have checked the
// length with need.
uint8_t arg8(const EventBlockSpan& b, const ProgressRecord& p, uint32_t i) {
  return b.u8(p.pc + i);
}
uint16_t arg16(const EventBlockSpan& b, const ProgressRecord& p, uint32_t i) {
  return b.u16(p.pc + i);
}

// A handler moves pc to the next opcode and returns 1 to go on in the same pass, or returns 0 to
// end the pass. Unless the event ends, the next pass resumes at pc.
int32_t op_nothing(ProgressRecord& p, const EventBlockSpan&) {
  p.pc += 1;
  return 1;
}

// pc stays on this opcode while it waits, so each pass comes back here. A count of 2 stops two
// passes and the third moves on; a count of 0 does not stop at all.
int32_t op_wait(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 3, __LINE__)) return 0;
  if (p.script_status == kEventStatusSkipping) {
    p.pc += 3;
    return 1;
  }
  // The status tells the first visit from later ones; without it the counter would be loaded anew
  // each pass and the wait would not end.
  if (p.script_status != kEventStatusWaiting) {
    p.wait_counter = arg16(b, p, 1);
    p.script_status = kEventStatusWaiting;
  }
  if (p.wait_counter == 0) {
    p.pc += 3;
    p.script_status = kEventStatusRunning;
    return 1;
  }
  --p.wait_counter;
  return 0;
}

int32_t op_end(ProgressRecord& p, const EventBlockSpan&) {
  p.player_state = kEventEnded;
  // A skip keeps its status, which event_end passes on to the music.
  if (p.script_status != kEventStatusSkipping) p.script_status = kEventStatusEnded;
  return 0;
}

// Banks 0-2 are 32-bit words: a bit of 32 or more names nothing.
void flag_record(uint8_t bank, uint8_t bit, bool set) {
  // Indexed by bank less 3: bank 7 has base 128, so its bit 10 is flag 138.
  static constexpr uint32_t kFlagBase[] = {256, 640, 3072, 0, 128, 512, 896, 1152};
  if (bank <= 2) {
    if (bit >= 32) return;
    // Bits count from the top: bit 0 is 0x80000000 and bit 1 is 0x40000000, which in bank 1 is the
    // event request itself.
    const uint32_t mask = 0x80000000u >> bit;
    if (bank == 2) {
      set ? pause_source_set(kPauseE, mask) : pause_source_clear(kPauseE, mask);
      return;
    }
    uint32_t& word = bank == 0 ? state_word_0() : state_word_a();
    word = set ? word | mask : word & ~mask;
    return;
  }
  if (bank > 10) return;
  const uint32_t n = kFlagBase[bank - 3] + bit;
  set ? game_flag_set(n) : game_flag_clear(n);
}

// Records of bank, bit and value, where 1 sets and anything else clears. They take effect as they
// are read, so those before a broken record stay applied.
int32_t op_flags(ProgressRecord& p, const EventBlockSpan& b) {
  uint32_t at = p.pc + 1;
  for (;;) {
    if (!b.holds(at, 1)) {
      event_abort(__LINE__);
      return 0;
    }
    if (b.u8(at) == kEventListEnd) break;
    if (!b.holds(at, 3)) {
      event_abort(__LINE__);
      return 0;
    }
    flag_record(b.u8(at), b.u8(at + 1), b.u8(at + 2) == 1);
    at += 3;
  }
  p.pc = at + 1;
  return 1;
}

int32_t op_camera_cut(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 2, __LINE__)) return 0;
  const uint32_t cut = event_cut_record(b, p.cut_table, arg8(b, p, 1));
  // A number without a cut record leaves the running cut in place, and the script goes on.
  if (cut) {
    p.running_cut = cut;
    event_camera_apply(b, cut, false);
  }
  p.pc += 2;
  return 1;
}

int32_t op_motion(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 3, __LINE__)) return 0;
  GameObject* o = event_actor(arg8(b, p, 2));
  p.current_actor = emu::to_addr(o);
  if (o) {
    MotionController* m = o->motion_links.motion_secondary.get();
    o->motion_links.motion_current = o->motion_links.motion_secondary;
    // The start reads the table in place, so the check comes first. A motion the table lacks
    // passes the check and is left to the controller.
    if (m && event_motion_ok(b, p.motion_table, arg8(b, p, 1), m->class_index))
      motion_ops(m).start(m, p.motion_table, arg8(b, p, 1), 0);
    // The turn is cleared even when no motion was started.
    o->angles.y = 0;
  }
  p.pc += 3;
  return 1;
}

int32_t op_message(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 2, __LINE__)) return 0;
  moji_msg_open(arg8(b, p, 1), kMessageFlags, 0, 0);
  p.pc += 2;
  return 1;
}

// In one scene the player and one room character speak with the face data of the registry.
bool takes_registry_face(const ProgressRecord& p, const GameObject* o) {
  if (g_AreaState.area != kFaceArea || p.event_letter != 0 || game_player().sub != kFaceVariant)
    return false;
  return (o->class_id == 0 && o->kind == 0) || (o->class_id == 3 && o->kind == kFaceKey[1]);
}

int32_t op_sequence(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 3, __LINE__)) return 0;
  GameObject* o = event_actor(arg8(b, p, 2));
  if (o && o->sequence) {
    uint32_t data = 0;
    // Entries are 4-byte offsets from the table's own start: sequence 3 has its entry at table +
    // 12.
    const uint32_t entry = p.sequence_table + 4u * arg8(b, p, 1);
    if (takes_registry_face(p, o)) {
      data = seqreg_find_fce(kFaceKey[0], kFaceKey[1], kFaceKey[2]);
    } else if (b.holds(entry, 4)) {
      // The sequence player reads its data in place: it must start inside the block.
      data = p.sequence_table + b.u32(entry);
      if (!b.holds(data, 4)) data = 0;
    }
    if (data) {
      SequencePlayer* sp = o->sequence.get();
      seq_bind(sp, data, o->model.get());
      if (o->class_id == 3 && o->kind == 0) sp->frame = -1;
    }
  }
  p.pc += 3;
  return 1;
}

// Its operands are not used, but all seven bytes must be stepped over to keep the script in step.
int32_t op_skip7(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 7, __LINE__)) return 0;
  p.pc += 7;
  return 1;
}

int32_t op_controllers(ProgressRecord& p, const EventBlockSpan& b) {
  // The first byte is a number even when it is 0xff, so such a list runs to the next 0xff.
  uint32_t at = p.pc + 1;
  if (!b.holds(at, 1)) {
    event_abort(__LINE__);
    return 0;
  }
  evop_controller_on(b.u8(at++));
  for (;; ++at) {
    if (!b.holds(at, 1)) {
      event_abort(__LINE__);
      return 0;
    }
    const uint8_t n = b.u8(at);
    if (n == kEventListEnd) break;
    evop_controller_on(n);
  }
  p.pc = at + 1;
  return 1;
}

int32_t op_light_set(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 2, __LINE__)) return 0;
  // The operand is signed: 0xff selects -1.
  light_set_select(int8_t(arg8(b, p, 1)));
  p.pc += 2;
  return 1;
}

int32_t op_vibration(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 7, __LINE__)) return 0;
  const uint16_t ramp = arg16(b, p, 1);
  const int32_t from = std::max(int32_t(arg8(b, p, 3)) - kVibrationFloor, 0);
  const int32_t to = std::max(int32_t(arg8(b, p, 4)) - kVibrationFloor, 0);
  const uint16_t pulse = arg16(b, p, 5);
  // Ramp and pulse are independent: each is left out when its length is 0, and both can start
  // together.
  if (ramp) pad_vibrate_ramp(0, from, to, ramp);
  if (pulse) pad_vibrate(0, pulse);
  p.pc += 7;
  return 1;
}

int32_t op_focus_key(ProgressRecord& p, const EventBlockSpan& b) {
  if (!need(p, b, 7, __LINE__)) return 0;
  event_focus_key(b, arg8(b, p, 2), arg8(b, p, 3), arg8(b, p, 4), arg16(b, p, 5));
  p.pc += 7;
  return 1;
}

// Cases 3 and 4 are 1 and 2 done at once: they pass 0 and ignore the frames operand.
void screen_fade(uint8_t how, uint8_t frames, uint8_t r, uint8_t g, uint8_t bl) {
  switch (how) {
    case 1:
      fade_in(frames, r, g, bl, -1);
      break;
    case 2:
      fade_out(frames, r, g, bl, -1);
      break;
    case 3:
      fade_in(0, r, g, bl, -1);
      break;
    case 4:
      fade_out(0, r, g, bl, -1);
      break;
    default:
      break;
  }
}

int32_t op_screen(ProgressRecord& p, const EventBlockSpan& b) {
  uint32_t at = p.pc + 1;
  // Tests from at, not from pc, since records here differ in length: six bytes for type 0, three
  // for types 1 and 2.
  auto have = [&](uint32_t n) {
    if (b.holds(at, n)) return true;
    event_abort(__LINE__);
    return false;
  };
  for (;;) {
    if (!have(1)) return 0;
    const uint8_t type = b.u8(at);
    if (type == kEventListEnd) break;
    if (type == 0) {
      if (!have(6)) return 0;
      screen_fade(b.u8(at + 1), b.u8(at + 2), b.u8(at + 3), b.u8(at + 4), b.u8(at + 5));
      at += 6;
    } else if (type == 1 || type == 2) {
      if (!have(3)) return 0;
      const uint8_t mode = b.u8(at + 1), value = b.u8(at + 2);
      if (type == 1 && mode == 1) screfc_pass3_set(value);
      if (type == 1 && mode == 2) screfc_pass3_off();
      if (type == 2 && mode == 1) scrfx_select_variant(value);
      if (type == 2 && mode == 2) scrfx_select_variant(kVariantNone);
      at += 3;
    } else {
      // An unknown type counts as a single byte, and the byte after it is read as the next type.
      at += 1;
    }
  }
  p.pc = at + 1;
  return 1;
}

constexpr OpHandler kOpcodes[] = {
    op_nothing,   op_wait,        op_end,     op_nothing,     op_nothing,     // 0-4
    op_nothing,   op_nothing,     op_nothing, op_flags,       op_camera_cut,  // 5-9
    op_motion,    op_nothing,     op_message, op_sequence,    op_nothing,     // 10-14
    op_nothing,   event_op_actor, op_skip7,   op_controllers, op_light_set,   // 15-19
    op_vibration, op_nothing,     op_nothing, op_focus_key,   op_screen,      // 20-24
};
// run_handlers checks opcodes against kEventOpcodeCount alone, so the table must have exactly that
// many entries.
static_assert(sizeof(kOpcodes) / sizeof(kOpcodes[0]) == kEventOpcodeCount);

// There is no limit on opcodes per pass: the loop runs until a handler returns 0 or the script
// leaves the block, so a script loop needs a wait in it.
void run_handlers(ProgressRecord& p) {
  const EventBlockSpan b = event_block();
  for (;;) {
    if (!need(p, b, 1, __LINE__)) return;
    const uint8_t op = b.u8(p.pc);
    if (op >= kEventOpcodeCount) {
      event_abort(__LINE__);
      return;
    }
    if (kOpcodes[op](p, b) == 0) return;
  }
}

}  // namespace

void event_run_script() {
  ProgressRecord& p = progress();
  // Slots whose object has been freed are emptied before a handler can use them. Slot 0, the
  // player, is passed over.
  for (uint32_t i = 1; i < kEventActorSlots; ++i) {
    const GameObject* o = event_actor(i);
    if (o && o->routine == kRoutineFree) p.actor_slots[i] = 0;
  }
  p.prev_frame = p.event_frame;
  const EventBlockSpan b = event_block();
  // The list holds 16-bit frame numbers and only the one at the cursor is compared, so they must
  // rise. With 10 and 40, the pass at frame 10 moves the cursor to 40. An entry already behind the
  // current frame would hold up the rest.
  if (b.holds(p.filter_cursor, 2) && b.u16(p.filter_cursor) == p.event_frame) {
    p.filter_cursor += 2;
    state_word_a() |= kEventCameraCutOff;
  }
  // Handlers go first, so that controllers, camera and focus work with what this pass has just
  // set. They run even when a handler ended the event.
  run_handlers(p);
  controllers_run();
  event_camera_update();
  event_focus_update();
  // Shadows are off during an event unless its script sets flag 132, which is bank 7, bit 4.
  scrfx_cast_shadows_off(game_flag_test(kFlagCastShadows) ? 0 : 1);
  // Stops at frame_count, so a script that is still waiting stays on the last frame.
  if (p.event_frame < p.frame_count) ++p.event_frame;
  // A script can also end its event by clearing the request bit: bank 1, bit 1.
  if (!(state_word_a() & kEventRequest)) p.player_state = kEventEnded;
}
