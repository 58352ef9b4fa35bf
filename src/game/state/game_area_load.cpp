// State 1: an area loads over seven loader-paced steps, then starts.
#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_sequence.h"
#include "class/c_settle.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/memory_map.h"
#include "emu/render/render_area_start.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/menu/warp_record.h"
#include "game/object/area_zone.h"
#include "game/object/object_frame.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/player/player_flow.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_frame.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_flow.h"
#include "game/state/game_state.h"
#include "game/state/state_camera.h"

namespace {

constexpr uint32_t kAreaMusicLoaded = 0x20;
constexpr uint32_t kAreaRandomSeed = 0x873ca9e4;
constexpr uint8_t kMenuLockoutFrames = 4;
constexpr uint32_t kFlagFadeIn = 129;
constexpr uint32_t kFadeInFrames = 16;
constexpr uint32_t kWhite = 0xa0;
constexpr uint32_t kBackgroundFlag = 0x1;

void debug_rule() { DbgPrintf("**************************************************************\n"); }

// 2D overlay list reset, once the loader hold is off, before any step.
void overlay_reset_when_due() {
  uint32_t& s0 = state_word_0();
  // Runs once per load: the done bit blocks a second reset until step 6 clears both bits.
  if (sys_load_hold() == 0 && !(s0 & kS0OverlayResetDone) && (s0 & kS0OverlayResetDue)) {
    s0 |= kS0OverlayResetDone;
    g_System.screen_hold = 0;
    overlay_reset();
  }
}

// Puts the resident top back at the base of work memory, builds the heap there with the size the
// area needs, and moves the top past it so later resident data lands behind the heap.
void make_game_heap() {
  sys_set_resident_top(kWorkMemoryBase);
  const uint32_t size = game_heap_size_for(g_AreaState.area);
  const uint32_t buffer = g_System.resident_top;
  // The sum is taken in 64 bits, since in 32 bits a large size could wrap round and pass the test.
  if (buffer == 0 || uint64_t(buffer) + size > emu::kMainSize) {
    DbgReportOnce("game_area_load", __LINE__);  // the heap does not fit main memory
    return;
  }
  heap_init(game_heap(), emu::to_ptr<uint8_t>(buffer), size);
  sys_set_resident_top(buffer + size);
}

// Turns prefetching off first; game_area_load then holds step 1 until a prefetch still under way
// has finished.
void step0(GameRecord& r) {
  debug_rule();
  DbgPrintf("area = %x\n", g_AreaState.area);
  r.stage_model_count = 0;
  loader_prefetch_disable();
  r.step = 1;
}

// Tears the old area down, rebuilds the heap and requests the new area's file. The request comes
// last, so the resets can't wipe what the loader brings in.
void step1(GameRecord& r) {
  se_pause_control(0);
  bgm_area_flags(g_AreaState.area, kAreaMusicLoaded, 1);
  state_camera_area_reset();
  light_manager_clear();
  // A fixed seed makes this generator start alike in each area load.
  g_System.fast_random[2] = kAreaRandomSeed;
  r.menu_lockout = kMenuLockoutFrames;
  state_word_0() &= ~kS0TextureAreaBits;
  anim_texture_reset();
  obj_destroy_pool(0);
  asset_remove_costume(0);
  seqreg_drop_resident();
  settle_store_init();
  // Whatever still lives in the game heap is lost from here on, so teardown that needs it belongs
  // above.
  make_game_heap();
  // Areas 0 and 6 are not in the list and are left alone by this loop.
  for (uint32_t area : {1u, 2u, 3u, 4u, 5u, 7u}) {
    vram_area_release(area);
    vram_area_reset(area);
  }
  anim_texture_reset();
  texanim_clear_all();
  effect_area_start();
  if (g_AreaState.area == 0xE00) pl_special_mode_end(&game_player());
  pl_form_release(&game_player());
  scrfx_reset();
  state_word_a() &= ~kSAModes1314;
  hud_init();
  // Before the area's chunks arrive: forgotten after them, this area's block would go too.
  zone_nav_clear();
  enemy_set_reset();
  area_zone_table_clear();
  bg_flag_clear(kBackgroundFlag);
  screfc_reset();
  snd_control(4);
  res_reset_keep_ids();
  // The world's lists live in the heap just rebuilt: they go now, whether or not the new area
  // brings a collision chunk of its own.
  collision_world_reset();
  collision_data_load(g_Resource.slots[kSlot27], 0);
  res_request_area_file();
  r.step = 2;
}

// Runs only once the loader is idle, so the area file requested in step 1 is no longer in flight
// when it is checked.
void step2(GameRecord& r) {
  res_area_file_check();
  r.step = 3;
  event_area_reset();
  if (state_word_a() & kSAEventRuns) se_pause_control(16);
}

void step3(GameRecord& r) {
  snd_control(5);
  r.step = 4;
  enemy_set_preload();
}

void step4(GameRecord& r) {
  r.step = 5;
  // Each kind the search reports becomes one request of type 3, with the kind itself as its id.
  npc_room_entry_find([](uint16_t kind) {
    const uint16_t id = kind;
    res_request_by_kind(3, kind, &id);
  });
}

void step5(GameRecord& r) {
  r.step = 6;
  sb_room_load_start();
}

// The areas whose surfaces throw spray at the player: three joint emitters on a player of type
// 0 or 2, living as long as the area.
bool spray_area(uint16_t area) {
  switch (area) {
    case 0x800:
    case 0x801:
    case 0x802:
    case 0x805:
    case 0x806:
    case 0x80C:
      return true;
    default:
      return false;
  }
}

void player_sprays(GameObject* player, uint16_t area) {
  if (!spray_area(area) || (player->kind != 0 && player->kind != 2)) return;
  // Size in the high byte, joint in the low one: 0x500 | 12 gives 0x50c, size 5 at joint 12.
  constexpr uint32_t kSpraySize = 5 << 8;
  const Vec4 head{0, 12, 0, 0}, on_joint{0, 0, 0, 0};
  fx12_spawn_spark_player(player, kSpraySize | 12, &head, 10.0f);
  fx12_spawn_spark_player(player, kSpraySize | 14, &on_joint, 20.0f);
  fx12_spawn_spark_player(player, kSpraySize | (player->kind == 0 ? 19 : 18), &on_joint, 20.0f);
}

void start_the_area(GameRecord& r) {
  GameObject* player = &game_player();
  area_start(&g_AreaState);
  obj_post_update_all();
  state_camera_area_start();
  area_fog_setup(g_AreaState.area);
  pl_special_mode_stop(player);
  pl_special_mode_end(player);
  pl_motion_bank_bind(player);
  player_sprays(player, g_AreaState.area);
  obj_create_by_class(1, 6, 0);
  // The stage scene's set-up lays out the area's water surfaces with its receivers and drops.
  scrfx_setup();
  player_hp_band_update();
  const uint16_t area = g_AreaState.area;
  // Only these two areas in visit mode 2 take the static placement; any other pairing spawns
  // enemies as usual.
  if ((area == 0xE00 || area == 0xE01) && g_WarpRecord.visit_mode == 2)
    enemy_set_place_static();
  else
    enemy_set_spawn();
  npc_place_all();
  sb_place_all();
  // By now enemies, NPCs and stage objects have been placed, so the pre-roll and the target list
  // can take them in.
  effect_preroll();
  target_candidates_rebuild();
  (void)r;
}

// State and step are written before the set-up runs, so a change the set-up makes to them is not
// overwritten here.
void step6(GameRecord& r) {
  r.state = kGameStateInArea;
  r.step = 0;
  r.sub_step = 0;
  // Both bits go together, which lets the next load ask for its own overlay reset.
  state_word_0() &= ~(kS0OverlayResetDone | kS0OverlayResetDue);
  start_the_area(r);
  state_word_0() &= ~kS0SubScreenUp;
  state_word_a() &= ~(kSAAreaLoadCleared | kSAFilterPassOff);
  pause_source_clear(kPauseM, kPauseFullStop);
  g_System.frame_countdown = 0;
  g_System.screen_hold = 0;
  if (!(state_word_a() & kSAEventRuns)) {
    if (r.flag_word & kFlagFadeWhite)
      fade_in(kFadeInFrames, kWhite, kWhite, kWhite, -1);
    else
      fade_in(kFadeInFrames, 0, 0, 0, -1);
    game_flag_clear(kFlagFadeIn);
  }
  // Cleared even when no fade started, so a white fade serves one load only.
  r.flag_word &= ~kFlagFadeWhite;
  bg_reset();
  loader_cache_reset();
  loader_prefetch_enable();
  state_word_0() &= ~kS0ContinueLoaded;
  callback_list_reset(&r.callbacks);
  se_pause_control(1);
  RenderAreaStartFixes();
}

using LoadStep = void (*)(GameRecord&);
// Indexed by the record's step; the range test in game_area_load must match its length.
constexpr LoadStep kLoadSteps[7] = {step0, step1, step2, step3, step4, step5, step6};

}  // namespace

// Runs at most one step per call, and each step names its successor, so the load spreads over
// several calls while the loader works.
void game_area_load() {
  GameRecord& r = game_record();
  overlay_reset_when_due();
  if (r.step < 0 || r.step > 6) {
    DbgReportOnce("game_area_load", __LINE__);  // no such step: the load waits
    return;
  }
  // Every step from 1 on waits for the loader; step 1 for the prefetch.
  if (r.step == 1 && loader_prefetch_busy()) return;
  if (r.step >= 2 && loader_busy()) return;
  kLoadSteps[r.step](r);
}
