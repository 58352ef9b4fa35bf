// The effect manager's frame: the family table, the per-frame set-up and swap, the update and
// draw passes, the area's pre-roll and the setters that area scripts call.
#include <cstring>

#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stage/view.h"

namespace {

constexpr uint32_t kFreezeEffects = 0x2000000;
constexpr uint32_t kArenaReserve = 32768;
constexpr uint32_t kPlacedCategory = 1;

// Families 0-15; the families above them register their own mains.
constexpr uint32_t kCoreFamilies = 16;
// The index is the family number, taken from bits 16-23 of an effect id, so the order of the
// entries matters.
constexpr EffectRoutine kFamilyMains[kCoreFamilies] = {
    fx00_main, fx01_main, fx02_main, fx03_main, fx04_main, fx05_main, fx06_main, fx07_main,
    fx08_main, fx09_main, fx10_main, fx11_main, fx12_main, fx13_main, fx14_main, fx15_main};

// State word A's bits and the condition bits they give.
constexpr uint32_t kAEventOrFlat = 0x40200000, kAFirst = 0x1, kASpecialStage = 0x1000,
                   kAStatusLevel = 0x8000;
constexpr uint32_t kCondEventOrNoLevel = 0x10000, kCondCharacter = 0x20000, kCondMode3 = 0x40000,
                   kCondMode5 = 0x80000, kCondMode6 = 0x100000, kCondFirst = 0x400000,
                   kCondStatusLevel = 0x800000, kCondSpecialStage = 0x1000000,
                   kCondArea = 0x2000000;

EffectPlayerView player_view() {
  const EffectHooks& h = effect_hooks();
  return h.player ? h.player() : EffectPlayerView{};
}

bool area_condition(uint16_t area) {
  if (area == 0x713) return game_flag_test(325) && !game_flag_test(326);
  if (area == 0xD0B) return true;
  if (area == 0x073 || area == 0xE01) {
    const EffectHooks& h = effect_hooks();
    // Without the hook the object counts as absent.
    return h.object_exists && h.object_exists(2, 0x1b);
  }
  return false;
}

// Gives 0, which matches no case of the caller's switch, when the mode must not count: a setting
// of 0, the special-stage bit, or a type of 3 or above 4.
uint8_t player_mode(const EffectPlayerView& p, uint32_t state_a) {
  if (p.setting == 0 || (state_a & kASpecialStage)) return 0;
  return (p.type <= 2 || p.type == 4) ? p.mode : 0;
}

void conditions_and_levels(EffectManager& m, const EffectPlayerView& p) {
  const uint32_t a = state_word_a();
  uint32_t c = m.conditions;
  if ((a & kAEventOrFlat) || p.level == 0) c |= kCondEventOrNoLevel;
  if (p.type >= 2 && p.type <= 4) c |= kCondCharacter;
  if (a & kAFirst) c |= kCondFirst;
  if (a & kASpecialStage) c |= kCondSpecialStage;
  switch (player_mode(p, a)) {
    case 2:
      m.work.level = 3;
      break;
    case 3:
      c |= kCondMode3;
      break;
    case 5:
      c |= kCondMode5;
      break;
    case 6:
      c |= kCondMode6;
      break;
    default:
      break;
  }
  if (area_condition(area_current_code())) c |= kCondArea;
  // Comes after the mode switch so that its level replaces the 3 set by mode 2. It also raises the
  // limit of 1 that effect_frame_setup has just stored.
  if (a & kAStatusLevel) {
    c |= kCondStatusLevel;
    m.work.level = (p.status & 0x80) ? 4 : 3;
    m.work.level_limit = 4;
  }
  m.conditions = c;
}

// The record after the cursor, or the one a loop record sends it back to; null when that would
// leave the blob, which ends the list as a duration of 0 does.
EffectFrameRecord* next_frame(EffectInstance* e, uint8_t& frames) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  // The bounds below come from this record, so they hold only while it still describes the
  // instance's data.
  if (!r || r->data != e->data) return nullptr;
  const uint32_t start = r->data.addr, end = start + r->words * 4;
  const uint32_t at = e->frame.addr + sizeof(EffectFrameRecord);
  if (at < start || at + sizeof(EffectFrameRecord) > end) return nullptr;
  EffectFrameRecord* f = emu::to_ptr<EffectFrameRecord>(at);
  if (f->duration == 0) return nullptr;
  if (!(f->flags & kFrameLoop)) {
    frames = f->duration;
    return f;
  }
  // A loop record's duration is a count of records to step back, measured from the loop record
  // itself: a loop at index 5 with duration 3 leads to index 2. The check below keeps the target
  // from falling before the data's start.
  const uint32_t back = f->duration * uint32_t(sizeof(EffectFrameRecord));
  if (at - start < back) return nullptr;
  EffectFrameRecord* target = emu::to_ptr<EffectFrameRecord>(at - back);
  frames = target->duration;
  return target;
}

// False when the frame list ended and the instance must die.
bool frame_step(EffectInstance* e) {
  if (!(e->flags & (kEffectFrameStep | kEffectHoldFirst))) return true;
  // The first pass only clears the bit, so the starting frame is not shortened by the pass that
  // first runs the instance. With 3 frames left, the cursor moves on the fourth pass when the bit
  // is set and on the third when it is not.
  if (e->flags & kEffectHoldFirst) {
    e->flags &= uint16_t(~kEffectHoldFirst);
    return true;
  }
  if (--e->frames_left != 0) return true;
  uint8_t frames = 0;
  EffectFrameRecord* f = next_frame(e, frames);
  if (!f) return false;
  e->frame = f;
  e->frames_left = frames;
  return true;
}

// All four components, as the vector unit adds.
void add(Vec4& a, const Vec4& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
  a.w += b.w;
}

// The first pass leaves the position alone and prepares the motion, adding the scene's base motion
// if the instance asks for it. Later passes integrate.
void move_step(EffectInstance* e, const EffectManager& m) {
  if (!(e->flags & (kEffectMove | kEffectFirstMove))) return;
  e->prev_position = e->position;
  if (e->flags & kEffectFirstMove) {
    e->flags &= uint16_t(~kEffectFirstMove);
    if (e->flags & kEffectBaseMotion) {
      add(e->velocity, m.base_velocity);
      add(e->acceleration, m.base_acceleration);
    }
    e->velocity.w = 0;
    e->acceleration.w = 0;
  } else {
    // Position takes the velocity from before this pass's acceleration. From position 0 with
    // velocity 2 and acceleration 1, it goes to 2 and then to 5.
    add(e->position, e->velocity);
    add(e->velocity, e->acceleration);
  }
  // The additions above include w, so it is set back to 1 for a point.
  e->position.w = 1.0f;
}

}  // namespace

EffectDrawContext g_EffectDrawContext;

void effect_register_families() {
  effect_tables_reset();
  for (uint32_t n = 0; n < kCoreFamilies; ++n)
    g_EffectManager.families[n] = effect_routine_id(kFamilyMains[n]);
}

void effect_register_family(uint32_t family, EffectRoutine main) {
  // Registering a family again replaces its main for instances created afterwards; existing ones
  // keep the routine id they were given.
  if (family < kEffectFamilies) g_EffectManager.families[family] = effect_routine_id(main);
}

void effect_frame_reset() {
  g_EffectManager.killed_categories = 0;
  g_EffectManager.conditions = 0;
}

// Order matters here. The reset clears the conditions before conditions_and_levels adds bits to
// them, and the default level and limit are stored first because that call may override them.
void effect_frame_setup() {
  EffectManager& m = g_EffectManager;
  effect_frame_reset();
  const EffectPlayerView p = player_view();
  m.work.accumulator_last = m.work.accumulator;
  m.work.accumulator = 0;
  // Player level 3 becomes 2, while 0 stays 0 instead of wrapping to 255.
  m.work.level = p.level ? uint8_t(p.level - 1) : 0;
  m.work.level_limit = 1;
  m.work.overlay_mask = 0;
  m.base_velocity = scene_sway.output_a;
  m.base_acceleration = scene_sway.output_b;
  conditions_and_levels(m, p);
  m.work.frame_word = 0;
  m.work.frame_bytes[0] = m.work.frame_bytes[1] = 0xff;
}

void effect_frame_swap() {
  // While effects are frozen, both the current and the last values stay as they are.
  if (state_word_b() & kFreezeEffects) return;
  EffectFamilyWork& w = g_EffectManager.work;
  w.counter_last = w.counter;
  w.counter = 0;
  w.byte_counter_last = w.byte_counter;
  w.byte_counter = 0;
  std::memcpy(w.ground_last, w.ground, sizeof w.ground);
  std::memset(w.ground, 0, sizeof w.ground);
}

// Walks the active list once. An instance that runs goes through its routine, then its frame step,
// then its movement, and a kill at any stage skips the rest. New instances join the tail, so those
// a routine creates are reached in the same pass.
void effect_update_all(int32_t restricted) {
  EffectManager& m = g_EffectManager;
  // A freeze turns a full pass into a restricted one: instances run if they always update or their
  // category is enabled, and update_passes does not advance.
  if (state_word_b() & kFreezeEffects) restricted = 1;
  for (EffectInstance* e = m.active_head.get(); e;) {
    if (e->flags & kEffectKillBefore) {
      // Killing relinks the instance into the free list, so the walk must continue from the
      // returned pointer and not from e->next.
      e = effect_kill(e);
      continue;
    }
    const bool runs =
        !restricted || (e->flags & kEffectAlwaysUpdate) || (e->category & m.update_enabled);
    if (runs) {
      if (EffectRoutine routine = effect_routine(e->update)) routine(e);
      if ((e->flags & kEffectKillAfter) || !frame_step(e)) {
        e = effect_kill(e);
        continue;
      }
      move_step(e, m);
    }
    // Worked out even for instances that did not run, so hiding a category also takes effect
    // during a restricted pass.
    e->drawn = (e->flags & kEffectVisible) && !(e->category & m.hidden_categories);
    e = e->next.get();
  }
  if (!restricted) ++m.update_passes;
}

void effect_draw_all() {
  if (sys_skip_draw()) return;
  EffectManager& m = g_EffectManager;
  EffectDrawContext& c = g_EffectDrawContext;
  // With no view object or camera, the context keeps the values of the previous draw.
  if (ViewObject* v = view_object()) {
    c.view = v->matrices.world_to_view;
    c.projection = v->matrices.view_to_screen;
  }
  if (Camera* cam = cam_game_camera()) c.eye = cam->eye;
  c.range_sq = m.draw_range * m.draw_range;
  for (EffectInstance* e = m.active_head.get(); e; e = e->next.get()) {
    if (!e->drawn) continue;
    // An instance's own draw routine wins over the table entry for its draw kind. With neither,
    // the instance is skipped.
    EffectRoutine routine = e->draw                           ? effect_routine(e->draw)
                            : e->draw_kind < kEffectDrawKinds ? EffectDrawTable[e->draw_kind]
                                                              : nullptr;
    if (!routine) continue;
    routine(e);
    // Tested after each draw. Once less than the reserve remains in the packet arena, the rest of
    // the list, which holds the newest instances, goes undrawn.
    if (g_System.packet_end - g_System.packet_cursor < kArenaReserve) break;
  }
}

void effect_preroll() {
  EffectManager& m = g_EffectManager;
  if (m.descriptions) {
    uint32_t count;
    std::memcpy(&count, m.descriptions.get(), 4);
    // The count was checked against the chunk when the block was kept.
    for (uint32_t i = 0; i < count; ++i) {
      const auto* d = emu::to_ptr<const EffectDescription>(
          m.descriptions.addr + sizeof(EffectDescriptionBlock) + i * sizeof(EffectDescription));
      const uint8_t kind = d->kind;
      // Kinds 0, 3 and 6 can be spawned too, but do not by themselves ask for the pre-roll.
      if (fx03_spawn_from_desc(d, 1) && (kind == 1 || kind == 2 || kind == 4 || kind == 5))
        m.placed_effects = 1;
    }
  }
  if (!m.placed_effects) return;
  // Restricted passes skip placed effects unless their category is enabled, so the bit is set just
  // for this loop. Using restricted passes also keeps the pre-roll out of update_passes.
  m.update_enabled |= kPlacedCategory;
  for (uint32_t i = 0; i < m.preroll_steps; ++i) effect_update_all(1);
  m.update_enabled &= ~kPlacedCategory;
}

void effect_set_draw_range(float range) { g_EffectManager.draw_range = range; }

void effect_set_preroll_steps(uint16_t steps) {
  // Requests can only lengthen the pre-roll: from the 60 set at pool build, 40 changes nothing and
  // 90 gives 90.
  if (steps > g_EffectManager.preroll_steps) g_EffectManager.preroll_steps = steps;
}
