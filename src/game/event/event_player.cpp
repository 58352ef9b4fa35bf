/*
 * Carries a story event from a map trigger's request to its end, one step per in-area frame.
 * event_player_frame runs the triggers, then acts on player_state: idle with the request bit set
 * calls event_start, running makes a script pass, ended calls event_end. The script pass only
 * marks the end, so the clean-up comes one frame later. The shared state lives in the
 * ProgressRecord, which holds objects and block parts as console addresses. event_start saves the
 * post effects and hides the objects that were not cast, and event_end takes this back, so the two
 * must run in pairs.
 */
#include "game/event/event_player.h"
#include "game/trigger/triggers.h"

#include <cstring>

#include "class/c_cloth.h"
#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/area_control/area_control.h"
#include "game/area_control/area_script_tables.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_names.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/player_flow.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stageobj/object_services.h"

namespace {

constexpr uint32_t kEventAreaFlagsFirst = 3072;
constexpr uint32_t kEventAreaFlagsLast = 4095;
constexpr uint32_t kFlagEventPlaying = 0;
constexpr uint32_t kFlagSkipped = 7;
constexpr uint32_t kFlagBlackFill = 128;
constexpr uint32_t kFlagAreaChange = 129;
constexpr uint32_t kFlagCleared130 = 130;
constexpr uint32_t kFlagEnemiesKept = 131;
constexpr uint32_t kFlagCastShadows = 132;
constexpr uint32_t kFlagNoStartFade = 136;
constexpr uint32_t kFlagWhiteFade = 138;
constexpr uint32_t kFlagSeenIntro = 371;
constexpr uint32_t kFlagIntroDone = 3077;
constexpr uint16_t kAreaIntro = 0x102;
constexpr uint32_t kEventRandomSeed = 0x873c03a2;
constexpr uint32_t kCastEffectsOff = 0x7206e00;
constexpr uint32_t kEventEffectMask = 0x8040000;
constexpr uint32_t kEventEffectCategory = 2;
constexpr uint32_t kEventEndFadeFrames = 10;
// One mask for both ends of an event: event_start sets these bits on the player and event_end
// clears the same ones.
constexpr uint32_t kPlayerEventWord = kPlWordNoFloor | kPlWordNoWallPush;
constexpr uint32_t kModelHidden = 0x1 | 0x8;
constexpr uint8_t kVariantNone = 255;
constexpr uint8_t kVariantDefault = 235;
constexpr uint8_t kWhite = 0xa0;
constexpr uint32_t kTFlagBase = 16;  // a 'T' event's number in the area state
constexpr int32_t kSoundResume = 17;
constexpr int32_t kSoundPause = 0;
constexpr uint32_t kMessageKeep = 0;
// Post-effect module kinds the event saves and restores.
constexpr int32_t kModWord = 1;
constexpr uint32_t kModWordAt = 28;
constexpr int32_t kModBytes[3] = {7, 8, 9};
// The top value of each glow's brightness curve.
constexpr uint32_t kModByteAt[3] = {57, 21, 21};
constexpr int32_t kModEnables[2] = {3, 4};
constexpr int32_t kModFocus = 4;
constexpr uint32_t kFilterPass3 = 0x38;
constexpr uint32_t kFilterWordEvent = 8;
constexpr uint16_t kFocusSize[2] = {32, 96};
constexpr uint32_t kFocusSizeAt = 96;  // two 16-bit values after the focus keys' block

uint32_t player_addr() { return emu::to_addr(&game_player()); }

GameObject* to_object(uint32_t addr) { return emu::to_ptr<GameObject>(addr); }

ScreenEffectModule* module_of(int32_t kind) { return screfc_find_module(kind, nullptr); }

// Whether the object's class is one of those an event hides.
bool hidden_by_events(const GameObject* o) {
  // Kinds 4 and 6 of class 1 stay in view, so the class list alone does not decide; each object is
  // asked.
  if (o->class_id == 1) return o->kind != 4 && o->kind != 6;
  return o->class_id == 2 || o->class_id == 3;
}

// obj_next takes no argument, so the place in the walk is kept outside this function: f must not
// start a walk of its own.
template <typename F>
void each_object(const uint8_t* classes, uint32_t count, F f) {
  for (uint32_t i = 0; i < count; ++i)
    for (GameObject* o = obj_first(classes[i]); o; o = obj_next()) f(o);
}

constexpr uint8_t kHiddenClasses[] = {2, 1, 3};
constexpr uint8_t kClothClasses[] = {1, 2, 3, 5};  // list 5 holds classes 5 and 6

void object_physics_reset(GameObject* o) {
  if (o->cloth) cloth_reset_all(o->cloth.get(), 0);
  if (o->point_chains) o->point_chains->first_use = 1;
}

// Each old value goes to the record before the event's value replaces it. A second call without
// restore_filters between would save the event's values as the area's. Slots 0 to 2 of
// saved_filter hold the brightness bytes, 3 and 4 the enables.
void save_filters(ProgressRecord& p) {
  if (ScreenEffectModule* m = module_of(kModWord)) {
    p.saved_filter_word = m->at<uint32_t>(kModWordAt);
    m->put<uint32_t>(kModWordAt, kFilterWordEvent);
  }
  for (uint32_t i = 0; i < 3; ++i)
    if (ScreenEffectModule* m = module_of(kModBytes[i])) {
      p.saved_filter[i] = m->bytes()[kModByteAt[i]];
      m->bytes()[kModByteAt[i]] = 0;
    }
  for (uint32_t i = 0; i < 2; ++i)
    if (ScreenEffectModule* m = module_of(kModEnables[i])) {
      p.saved_filter[3 + i] = m->enable;
      m->enable = 0;
    }
  // The focus module has kind 4, which is also in kModEnables. It is added after the loop above,
  // so that the loop switches off the area's own module and not this one.
  ScreenEffectModule* focus = screfc_add_module(kModFocus, 0);
  p.focus_module = focus ? emu::to_addr(focus) : 0;
  if (focus) {
    focus->enable = 0;
    focus->put<uint16_t>(kFocusSizeAt, kFocusSize[0]);
    focus->put<uint16_t>(kFocusSizeAt + 2, kFocusSize[1]);
  }
}

// The event's focus module goes first: it shares kind 4 with a module whose enable is put back
// below, and the lookup by kind must not meet it.
void restore_filters(ProgressRecord& p) {
  if (p.focus_module) screfc_remove_module(emu::to_ptr<ScreenEffectModule>(p.focus_module));
  p.focus_module = 0;
  p.focus_active = 0;
  if (ScreenEffectModule* m = module_of(kModWord))
    m->put<uint32_t>(kModWordAt, p.saved_filter_word);
  for (uint32_t i = 0; i < 3; ++i)
    if (ScreenEffectModule* m = module_of(kModBytes[i]))
      m->bytes()[kModByteAt[i]] = p.saved_filter[i];
  // Only modules that were on at the save are switched on again; one saved as 0 is left as it is.
  for (uint32_t i = 0; i < 2; ++i)
    if (ScreenEffectModule* m = module_of(kModEnables[i]); m && p.saved_filter[3 + i])
      m->enable = 1;
}

// Block pointers of the requested letter; false when there is no block to play.
bool take_block(ProgressRecord& p) {
  // The header holds offsets from the block's start, turned into addresses here. block and
  // block_size together form the span through which the script's operands are read.
  const uint32_t letter = p.event_letter;
  if (letter >= kEventBlockSlots) return false;
  const uint32_t data = p.event_kind == 0 ? p.e_blocks[letter] : p.t_blocks[letter];
  const uint32_t size = p.event_kind == 0 ? p.e_block_sizes[letter] : p.t_block_sizes[letter];
  if (data == 0) return false;
  EventBlockHeader h;
  std::memcpy(&h, emu::to_ptr<uint8_t>(data), sizeof h);
  p.block = data;
  p.block_size = size;
  p.actor_list = data + h.actor_list;
  p.pc = data + h.script;
  p.skip_script = data + h.skip_script;
  // Offset 0 stands for no table. It stays 0 here, since adding the block's address would make it
  // point at the header. The light list below follows the same rule.
  p.cut_table = h.cut_table ? data + h.cut_table : 0;
  p.motion_table = data + h.motion_table;
  // The motions play from the block for as long as the event runs: their reads end where it does.
  if (h.motion_table != 0 && h.motion_table < size)
    motion_bank_register(p.motion_table, size - h.motion_table);
  p.sequence_table = data + h.sequence_table;
  p.light_list = h.light_list ? data + h.light_list + kEventLightListHead : 0;
  // The cursor starts at the head of the list and moves one entry on whenever event_run_script
  // reaches the frame it names.
  p.filter_list = p.filter_cursor = data + h.filter_list;
  p.focus_keys = data + h.focus_keys;
  p.frame_count = h.frame_count;
  return true;
}

void run_as_running();

}  // namespace

// Kind 0 picks the E blocks, any other value the T blocks. These two calls only store the choice;
// nothing starts until the request bit is set.
void event_set_kind(uint8_t kind) { progress().event_kind = kind; }
void event_set_letter(uint8_t letter) { progress().event_letter = letter; }

EventBlockSpan event_block() { return EventBlockSpan{progress().block, progress().block_size}; }

// Slot numbers arrive as raw script bytes, 0 to 255, so the bound is tested here for all callers.
GameObject* event_actor(uint32_t n) {
  return n < kEventActorSlots ? to_object(progress().actor_slots[n]) : nullptr;
}

// Only the state changes: the caller must still leave its handler, the rest of the script pass
// runs on, and event_end follows on the next frame.
void event_abort(int line) {
  DbgReportOnce("event_player", line);
  progress().player_state = kEventEnded;
}

void enter_event_mode() {
  pause_source_set(kPauseE, kEventWorldPause);
  state_word_a() |= kEventWorldPauseFrame;
}

// Only the low 12 bits of the area appear, one hex digit for each four: kind 1, area 0x103 and
// letter 2 give "T103C".
void event_name_build(uint8_t kind, uint16_t area, uint8_t letter, char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out[0] = kind == 0 ? 'E' : 'T';
  out[1] = kHex[(area >> 8) & 15];
  out[2] = kHex[(area >> 4) & 15];
  out[3] = kHex[area & 15];
  out[4] = char('A' + letter);
  out[5] = 0;
}

// The old area's state is cleared before the setup hook and the triggers run, so that whatever
// they set for the new area survives.
void event_area_reset() {
  ProgressRecord& p = progress();
  p.script_status = p.player_state = 0;
  p.spare[0] = p.spare[1] = 0;
  p.area_load_count = 0;
  // The E and T slots were emptied when this area's file was requested (event_blocks_clear):
  // its blocks may already be in them.
  p.trigger_set = p.spare2 = 0;
  p.block = p.block_size = 0;
  // The area's hook sets the masks its event file's parts need; the last area's must not admit
  // parts of this one's.
  p.mask_a = p.mask_b = 0;
  // Slot 0 belongs to the player, so the loop starts at 1 and the actor count at 1.
  for (uint32_t i = 1; i < kEventActorSlots; ++i) p.actor_slots[i] = 0;
  p.actor_slots[0] = p.current_actor = player_addr();
  p.actor_count = 1;
  p.area_frame_hook = 0;
  p.controller_list = 0;
  p.controller_count = 0;
  for (ControllerState& c : p.controllers) c = ControllerState{0, 0, 0};
  // These 1024 flags last for one area. Scripts reach the first 256 of them through flag bank 5.
  for (uint32_t n = kEventAreaFlagsFirst; n <= kEventAreaFlagsLast; ++n) game_flag_clear(n);
  game_flag_clear(kFlagBlackFill);
  game_flag_clear(kFlagCleared130);
  if (AreaFunction setup = area_function(area_trigger_setup_of(g_AreaState.area))) setup();
  trigger_list_run(&g_MapTriggers);
  ++p.area_load_count;
}

// May last several frames: it services the loader until that is idle, then sleeps the task one
// frame at a time until bgm_event_step answers 0. The caller must be able to sleep.
bool event_start() {
  ProgressRecord& p = progress();
  // Refused before anything changes: the request is dropped and the player stays idle.
  if (p.event_letter >= kEventBlockSlots ||
      (p.event_kind == 0 ? p.e_blocks : p.t_blocks)[p.event_letter] == 0) {
    DbgReportOnce("event_player", __LINE__);
    // Left set, the request would bring the idle player back here every frame.
    state_word_a() &= ~kEventRequest;
    // The area load leaves the screen covered for an event asked for on entry, whose end fades
    // it in: without the event, it is faded in as that end would. The area's start held its
    // enemies back and paused sound effects for that event too; they take their places and the
    // effects sound again now, as after its end.
    if (fade_busy() && fade_frames_left() == 0) {
      se_pause_control(kSoundResume);
      fade_in(kEventEndFadeFrames, 0, 0, 0, -1);
      player_hp_band_update();
      enemy_set_spawn();
    }
    return false;
  }
  state_word_a() |= kEventRequest | kEventScene;
  pause_source_set(kPauseM, kEventCameraPause);
  game_flag_set(kFlagEventPlaying);
  event_name_build(p.event_kind, g_AreaState.area, p.event_letter, p.event_name);
  // The result can be ignored: the letter and the slot were tested above, the only two things
  // take_block refuses.
  take_block(p);
  light_set_list_install(p.light_list, p.block + p.block_size);
  bgm_event_stop();
  p.event_frame = 1;
  p.running_cut = 0;
  // A fixed seed, so this random sequence starts alike each time an event plays.
  g_System.fast_random[1] = kEventRandomSeed;
  sway_reseed();
  // The flag works once: it spares this event the cut to black and is cleared for the next one.
  if (!game_flag_test(kFlagNoStartFade))
    fade_out(0, 0, 0, 0, -1);
  else
    game_flag_clear(kFlagNoStartFade);
  if (g_AreaState.area == kAreaIntro && game_flag_test(kFlagSeenIntro) &&
      !game_flag_test(kFlagIntroDone))
    fade_in(144, kWhite, kWhite, kWhite, -1);
  screfc_pass3_set(kFilterPass3);
  screfc_image_pass_off();
  scrfx_select_variant(kVariantNone);
  save_filters(p);
  event_actor_setup();
  effect_end_category(kCastEffectsOff);
  game_flag_clear(kFlagCastShadows);
  scrfx_cast_shadows_off(1);
  p.current_actor = player_addr();
  pl_actor(&game_player())->actor_flag_word |= kPlayerEventWord;
  p.player_state = kEventRunning;
  while (loader_busy()) loader_service();
  // By now the loader is idle. The player is class 0 and in none of the four lists, so its cloth
  // is marked separately. T events leave cloth alone.
  if (p.event_kind == 0) {
    if (ClothSet* c = game_player().cloth.get()) cloth_mark_all_ready(c);
    each_object(kClothClasses, 4, [](GameObject* o) {
      if (o->cloth) cloth_mark_all_ready(o->cloth.get());
    });
  }
  while (bgm_event_step()) task_sleep(1);
  return true;
}

void event_actor_setup() {
  ProgressRecord& p = progress();
  const EventBlockSpan b = event_block();
  GameObject* player = &game_player();
  // Ends at the end mark or where a whole record no longer fits in the block.
  for (uint32_t at = p.actor_list; b.holds(at, kEventActorRecordBytes); at += 6) {
    const uint8_t* r = emu::to_ptr<uint8_t>(at);
    if (r[0] == kEventListEnd) break;
    // The top bit asks for a new object and the low seven give the slot: 0x83 is slot 3, made
    // fresh. The end mark has to be tested first, as 0xff would otherwise read as slot 127.
    const uint8_t slot = r[0] & 0x7f;
    const bool fresh = (r[0] & 0x80) != 0;
    const uint8_t cls = r[1], kind = r[2], sub = r[3], parameter = r[4];
    // The slot number has 7 bits but there are 32 slots: a higher one casts nobody.
    if (slot >= kEventActorSlots) {
      DbgReportOnce("event_player", __LINE__);
      continue;
    }
    // Class 0 casts the player, whose slot is already filled. Kind 255 keeps the present
    // character; another kind switches only when it differs.
    if (cls == 0) {
      if (kind != 255 && kind != game_player().kind) pl_character_switch(player, kind, 0x10);
      pl_area_enter(player, sub, fresh ? 1 : 0);
      pl_weapon_change_apply(player);
      continue;
    }
    GameObject* o = fresh ? nullptr : obj_find(cls, kind, sub);
    // An object that is already an actor is not cast twice: a second one is made, so that two
    // slots do not drive the same object.
    if (!o || (o->flags & kObjEventActor)) o = obj_create_by_class(cls, kind, sub);
    if (!o) continue;  // nothing made: the slot keeps what it had
    p.actor_slots[slot] = emu::to_addr(o);
    if (o->routine == kRoutinePassive) o->sub_state = o->parameter = 0;
    o->flags |= kObjEventActor;
    o->number = parameter;
    if (MotionController* m = o->motion_links.motion_secondary.get())
      motion_bind_model(m, o->model.get(), 0);
    ++p.actor_count;
  }
  g_EffectManager.hidden_categories |= kEventEffectMask;
  // Comes after the casting, because the actor flag set there tells which objects stay in view.
  each_object(kHiddenClasses, 3, [](GameObject* o) {
    if (!hidden_by_events(o) || (o->flags & kObjEventActor)) return;
    o->flags &= ~kObjVisible;
    if (Model* m = o->model.get()) m->flags |= kModelHidden;
  });
  part_parents_sync_all();
}

void event_end() {
  ProgressRecord& p = progress();
  GameObject* player = &game_player();
  pad_act_init(0);
  state_word_a() &= ~(kEventRequest | kEventScene);
  pause_source_clear(kPauseM, kEventCameraPause);
  game_flag_clear(kFlagEventPlaying);
  enter_event_mode();

  moji_msg_close(kMessageKeep);
  cam_ctrl_reset(&game_record().camera_controller);
  light_set_default();
  p.area_frame_hook = 0;
  for (ControllerState& c : p.controllers) c.active = 0;
  // The mask is the complement of kEventEffectMask: the two categories hidden by event_actor_setup
  // show again and the others keep their state.
  g_EffectManager.hidden_categories &= 0xf7fbffffu;

  // Reads the actor flag and the routine, so it runs before the slot loop below passes the actors
  // to obj_event_reset. Actors that have ended or been freed are not shown again.
  each_object(kHiddenClasses, 3, [](GameObject* o) {
    const bool dead_actor =
        (o->flags & kObjEventActor) && (o->routine == kRoutineEnd || o->routine == kRoutineFree);
    if (dead_actor) return;
    o->flags |= kObjVisible;
    if (Model* m = o->model.get()) m->flags &= ~kModelHidden;
  });
  part_parents_check_all();
  // The player was cast into the passive step with its event look: it takes back the area's.
  pl_area_weapon_sync(player);

  for (uint32_t i = 1; i < kEventActorSlots; ++i) {
    if (GameObject* o = to_object(p.actor_slots[i])) obj_event_reset(o);
    p.actor_slots[i] = 0;
  }
  effect_end_category(kEventEffectCategory);
  scrfx_cast_shadows_off(0);
  scrfx_select_variant(kVariantDefault);
  restore_filters(p);

  p.current_actor = player_addr();
  pl_actor(player)->actor_flag_word &= ~kPlayerEventWord;
  area_fog_reset();
  sys_set_clear_color(0, 0, 0);

  // Read here because script_status is cleared further down. op_end keeps the skipping status for
  // this test.
  const bool skipped = p.script_status == kEventStatusSkipping;
  // Letters count from 1 and T events lie 16 higher: E with letter 0 is stored as 1, T with letter
  // 0 as 17.
  g_AreaState.event = uint8_t(p.event_letter + 1 + (p.event_kind != 0 ? kTFlagBase : 0));
  bgm_event_apply(skipped ? 1 : 0);

  p.spare[0] = p.spare[1] = 0;
  p.player_state = kEventIdle;
  p.area_load_count = 0;

  // Without an area change, play resumes here: sound, enemies and a ten-frame fade-in. With one,
  // there is no fade-in; a flag in the game record asks for the cut to black or the white fade
  // instead.
  if (!game_flag_test(kFlagAreaChange)) {
    se_pause_control(kSoundResume);
    player_hp_band_update();
    enemy_set_spawn();
    fade_in(kEventEndFadeFrames, 0, 0, 0, -1);
    game_flag_clear(kFlagEnemiesKept);
  } else {
    se_pause_control(kSoundResume);
    se_pause_control(kSoundPause);
    if (!game_flag_test(kFlagWhiteFade)) {
      game_record().flag_word |= kFlagCutToBlack;
      game_flag_clear(kFlagAreaChange);
    } else {
      game_record().flag_word |= kFlagFadeWhite;
      game_flag_clear(kFlagWhiteFade);
      sys_set_clear_color(0xff, 0xff, 0xff);
    }
  }

  p.script_status = 0;
  // Empties the span that event_block returns, so script reads no longer find a block.
  p.block = p.block_size = 0;
  p.running_cut = 0;
  pl_physics_reset(player, 0);
  each_object(kClothClasses, 4, [](GameObject* o) {
    if (obj_is_valid(o)) object_physics_reset(o);
  });
}

namespace {

// Plays the skip script to its end in one pass: with the skipping status op_wait does not wait.
// Setting event_frame to the last frame first lets the controllers and the camera run for the
// event's end.
void skip_event(ProgressRecord& p) {
  p.event_frame = p.frame_count;
  p.script_status = kEventStatusSkipping;
  p.pc = p.skip_script;
  game_flag_clear(kFlagSkipped);
  event_run_script();
  // Set again after the pass, so that event_end sees a skip whatever the handlers left in the
  // status.
  p.script_status = kEventStatusSkipping;
  moji_msg_close(kMessageKeep);
  // Tested after the skip script, which can itself set this flag (bank 7, bit 10). Zero frames
  // cover the screen at once.
  if (game_flag_test(kFlagWhiteFade))
    fade_out(0, kWhite, kWhite, kWhite, -1);
  else
    fade_out(0, 0, 0, 0, -1);
}

// Pad 0's new presses as taken on entry to event_player_frame. event_start may sleep through
// frames before they are tested, and the test still uses the entry value.
uint32_t g_skip_latch = 0;

void run_as_running() {
  ProgressRecord& p = progress();
  event_run_script();
  // The frame starts at 1 and rises at the end of a pass, so 5 is first reached after the fourth
  // pass. event_seen stands last because it can raise a state bit and should run only on a press.
  if (p.player_state == kEventRunning && p.event_frame >= kEventSkipFrom &&
      (g_skip_latch & kEventSkipButton) && event_seen())
    skip_event(p);
}

}  // namespace

void event_player_frame() {
  ProgressRecord& p = progress();
  g_skip_latch = g_Pad.views[0].pressed;
  // Runs before the switch, so a request raised by a trigger starts its event in the same frame.
  trigger_list_run(&g_MapTriggers);
  switch (p.player_state) {
    case kEventIdle:
      if ((state_word_a() & kEventRequest) && event_start()) run_as_running();
      break;
    case kEventRunning:
      run_as_running();
      break;
    case kEventEnded:
      event_end();
      break;
    default:
      break;
  }
  event_screen_fills_draw();
  event_letterbox_draw();
}
