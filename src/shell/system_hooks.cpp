#include "shell/system_hooks.h"

#include <cstring>

#include "class/c_motion.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "emu/render/render_area_start.h"
#include "game/area/area_scripts.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_world.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/kinds/em00_broken_part.h"
#include "game/enemy/kinds/em0e.h"
#include "game/enemy/kinds/em13.h"
#include "game/enemy/kinds/em13_fx.h"
#include "game/enemy/kinds/em21.h"
#include "game/enemy/kinds/em27.h"
#include "game/enemy/kinds/enemy_kind_table.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/boot.h"
#include "game/flow/fade.h"
#include "game/flow/flow_services.h"
#include "game/flow/heap.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/settings_block.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/menu/overlay_anim.h"
#include "game/menu/save_build.h"
#include "game/menu/text_system.h"
#include "game/menu/title_link.h"
#include "game/menu/warp_record.h"
#include "game/object/area_zone.h"
#include "game/object/attack_record.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/part/wp8a_wp90.h"
#include "game/part/wp_chains.h"
#include "game/part/wp_hazards.h"
#include "game/part/wpe4_grab_shots.h"
#include "game/part/wpec_wpf3.h"
#include "game/part/wpf_stones.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl00_boost.h"
#include "game/player/pl00_setup.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/pl03_setup.h"
#include "game/player/pl_hit.h"
#include "game/player/player_actions.h"
#include "game/player/player_flow.h"
#include "game/player/player_states.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/sb06_world.h"
#include "game/player/sb_routines.h"
#include "game/player/sb_world.h"
#include "game/player/weapon_part.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/record/physics_scene_bind.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em17.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_layout.h"
#include "game/special/em18.h"
#include "game/special/special_enemy_list.h"
#include "game/stage/area_state.h"
#include "game/stage/background.h"
#include "game/stage/light.h"
#include "game/stage/shadow.h"
#include "game/stage/stage_model.h"
#include "game/stage/view.h"
#include "game/stage/water.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_camera_link.h"
#include "game/stageobj/stageobj_enemy_link.h"
#include "game/stageobj/stageobj_services.h"
#include "game/state/game_state.h"
#include "game/trigger/triggers.h"
#include "shell/app_device_callbacks.h"
#include "shell/extras_links.h"
#include "shell/frame_pacing.h"
#include "shell/framework_device.h"
#include "shell/ingame_menu_link.h"
#include "shell/input_device.h"
#include "shell/reg_settings.h"
#include "shell/resolution_table.h"
#include "shell/special_links.h"
#include "shell/svld_links.h"

namespace {
// The HUD reads the player's values and changes them through the player's own services.
GameObject* hud_player() { return &game_player(); }
HudPlayerLink hud_link() {
  HudPlayerLink l;
  l.read = [](HudPlayerValues* v) {
    CharacterObject& p = game_player();
    const CharacterBlock* b = pl_block_of(&p);
    v->character = p.kind;
    v->weapon_kind = b->weapon_kind;
    v->weapon_level = b->weapon_level;
    v->gauge_kind = b->weapon_type;
    v->equip_item = pl_equip_item_id(&p) & 0xff;
    v->item_count = b->equip_item_count;
    v->stock = b->stock;
    v->hp = p.hp;
    v->hp_max = p.hp_max;
    v->gauge = b->gauge;
    v->gauge_max = b->gauge_max;
    v->special = b->special_gauge;
    v->special_max = b->special_gauge_max;
    v->points = int32_t(b->point_balance);
    v->time = game_record().countdown / 60;
    v->state_flags = b->player_flags;
    v->protection = b->player_flags & kPlProtected;
    return true;
  };
  l.busy = [] { return pl_is_guarding(hud_player()); };
  l.weapon_usable = [](int32_t gauge) { return pl_weapon_usable(hud_player(), gauge); };
  l.weapon_level_query = [](int32_t kind) { return pl_weapon_level_query(hud_player(), kind); };
  l.timed_area = [] { return (game_record().flag_word & 0x200000) != 0; };
  l.add_hp = [](int32_t n) { pl_add_hp(hud_player(), n, false); };
  l.add_weapon_gauge = [](int32_t n) { pl_add_weapon_gauge(hud_player(), n); };
  l.add_points = [](int32_t n) { pl_add_points(hud_player(), n); };
  l.add_stock = [](int32_t n) { pl_add_stock(hud_player(), n); };
  l.t4_pickup_charge = [] { pl04_pickup_charge(hud_player()); };
  l.t4_pickup_count = [] { pl04_pickup_count(hud_player()); };
  l.weapon_gauge = [](int32_t kind, int32_t* type, int32_t* gauge, int32_t* gauge_max) {
    const WeaponInfo* w = pl_weapon_info(game_player().kind, kind);
    if (!w) return false;
    *type = w->type;
    *gauge = w->gauge;
    *gauge_max = pl_block_of(hud_player())->gauge_max;
    return true;
  };
  return l;
}

bool bg_shown() { return g_BgState.shown & kBgShown; }
// The joint shadow's view of an object: its ground is the floor its collision body found last,
// its plane in the motion controller's form (normal x, 1 / normal y, normal z, d), which the
// controller keeps up to date where the object has one.
Vec4 controller_form(const Vec4& unit_plane) {
  return Vec4{unit_plane.x, 1.0f / unit_plane.y, unit_plane.z, unit_plane.w};
}
const MotionController* plane_keeper(const GameObject* o) {
  const MotionController* c = o->motion_links.motion.get();
  if (c == nullptr) c = o->motion_links.motion_current.get();
  return c != nullptr && c->plane_valid == 0 ? c : nullptr;
}
bool shadow_subject_of(const GameObject* o, ShadowSubject* s) {
  s->model = o->model.get();
  s->flags = o->flags;
  s->class_id = o->class_id;
  s->kind = o->kind;
  s->records = o->shadow_records.get();
  // Class 4 (attached parts) has no actor layout, hence no collision body.
  const CollisionBody* body =
      o->class_id == 4 ? nullptr : static_cast<const ActorObject*>(o)->body.get();
  const auto* floor = body ? emu::to_ptr<const CollisionPolygon>(body->floor) : nullptr;
  s->on_ground = floor != nullptr;
  if (const MotionController* c = plane_keeper(o))
    s->plane = Vec4{c->plane[0], c->plane[1], c->plane[2], c->plane[3]};
  else if (floor)
    s->plane = controller_form(floor->plane);
  return true;
}
// The overlay animation's pictures are persistent effect data.
bool overlay_effect_data(uint8_t bank, uint8_t entry, OverlayData* out) {
  const EffectDataRecord* r = effect_data_find(effect_key(bank, entry));
  if (!r) return false;
  *out = OverlayData{r->data.addr, r->words * 4, r->texture.addr};
  return true;
}
// The joint routines of the effect families read an object's model, its joint-list and
// joint-offset tables (the second and third words of its effect block) and its valid children.
bool joint_object_of(const GameObject* o, JointObjectView* v) {
  constexpr uint32_t kJointListTable = 1, kJointOffsetTable = 2;
  static_assert(kJointChildSlots == kObjChildSlots);
  v->model = o->model.get();
  v->position = o->position;
  v->joint_lists = o->effect_data[kJointListTable].addr;
  v->joint_offsets = o->effect_data[kJointOffsetTable].addr;
  for (uint32_t i = 0; i < kJointChildSlots; ++i) {
    GameObject* c = o->children[i].get();
    v->children[i] = c && obj_is_valid(c) ? c : nullptr;
  }
  return true;
}
uint32_t event_player_bytes() { return progress().event_e | uint32_t(progress().event_s) << 8; }

// The title and options screens reach the game flow, the resource manager and the display
// shell through these.
TitleLink title_services() {
  TitleLink l;
  l.fade_in = [](uint32_t frames) { fade_in(frames, 0, 0, 0, -1); };
  l.fade_out = [](uint32_t frames) { fade_out(frames, 0, 0, 0, -1); };
  l.fade_frames_left = fade_frames_left;
  l.movie_play = movie_play;
  l.game_main_loop = game_main_loop;
  l.res_reset = res_reset;
  l.res_alloc_resident = res_alloc_callback(4);
  l.res_register_resident = res_register_callback(4);
  l.res_request_area5 = res_request_area5;
  l.full_screen_size = [](int32_t* w, int32_t* h) {
    *w = FullScreenSize.width;
    *h = FullScreenSize.height;
  };
  l.set_full_screen_size = [](int32_t w, int32_t h) { FullScreenSize = {w, h}; };
  l.resolution_changed = [] { ResolutionChanged = 1; };
  l.resolution_entry = [](uint32_t i, int32_t* w, int32_t* h) {
    if (i >= kResolutionCount) return false;
    *w = int32_t(ResolutionTable[i].width);
    *h = int32_t(ResolutionTable[i].height);
    return true;
  };
  l.texture_memory = [] { return AppGetDeviceState().available_texture_mem; };
  l.large_textures = [] { return AppGetDeviceState().big_texture_flag; };
  l.exit_request = [] { ExitRequested = 1; };
  l.input_configuration = InputRequestConfiguration;
  return l;
}
}  // namespace

uint8_t AppRegistryLanguageCode() { return RegLanguageGameCode(RegReadLanguage()); }

// The game variables a save block keeps, for the save layer below.
static void install_save_link() {
  SaveGameLink l;
  l.record_set = [] { return reinterpret_cast<uint8_t*>(&pl_record_set()); };
  l.game_flags = [] { return progress().game_flags; };
  l.persistent_flags = [] { return progress().ever_copy; };
  l.area_masks = [] { return &progress().area_masks[0][0]; };
  l.items_store = item_entries_store;
  l.items_restore = item_entries_restore;
  l.values_get = [](SaveGameValues* v) {
    const GameRecord& r = game_record();
    const CharacterObject& p = game_player();
    v->stock = pl_block_of(&game_player())->stock;
    v->position[0] = p.position.x;
    v->position[1] = p.position.y;
    v->position[2] = p.position.z;
    v->angle = uint16_t(p.angles.y);
    v->character = uint8_t(p.kind & 3);
    v->play_time = r.play_time;
    v->difficulty = r.difficulty;
    v->hp_band = r.hp_band;
    std::memcpy(v->costumes, r.options, sizeof v->costumes);
    v->special_start = r.play_mode;
    v->countdown = uint32_t(r.countdown);
    v->counter = r.challenge_timer;
    v->challenge = g_WarpRecord.saved_word;
  };
  l.values_set = [](const SaveGameValues& v) {
    GameRecord& r = game_record();
    CharacterObject& p = game_player();
    pl_block_of(&game_player())->stock = uint8_t(v.stock);
    p.position.x = v.position[0];
    p.position.y = v.position[1];
    p.position.z = v.position[2];
    p.angles.y = int16_t(v.angle);
    r.play_time = v.play_time;
    r.difficulty = v.difficulty;
    r.hp_band = v.hp_band;
    std::memcpy(r.options, v.costumes, sizeof v.costumes);
    r.play_mode = v.special_start;
    r.countdown = int32_t(v.countdown);
    r.challenge_timer = v.counter;
    g_WarpRecord.saved_word = v.challenge;
  };
  l.state_save = [] { pl_state_save(&game_player(), game_player().kind); };
  l.weapon_info = [](int32_t type, int32_t kind) -> const uint8_t* {
    return reinterpret_cast<const uint8_t*>(pl_weapon_info(type, kind));
  };
  l.equip_item_id = [] { return pl_equip_item_id(&game_player()); };
  l.equip_count = [] { return pl_block_of(&game_player())->equip_item_count; };
  l.mark_block_loaded = [] { state_word_0() |= kS0SaveLoaded; };
  save_game_link_install(l);
}

void AppInstallSystemHooks() {
  install_save_link();
  AppInstallScreenLinks();
  AppInstallExtrasLinks();
  AppInstallSpecialLinks();
  static const ViewServices kViewServices = {texanim_lists_init, cam_reset};
  view_set_services(&kViewServices);
  shadow_set_subject_reader(shadow_subject_of);
  obj_scene_casters_install();
  SysGameHooks h;
  h.registry_language_code = AppRegistryLanguageCode;
  h.settings_block_reset = game_settings_start_reset;
  h.snd_control = snd_control;
  h.loader_init = loader_init;
  h.loader_prefetch_register = loader_prefetch_register;
  h.stream_init = stream_init;
  h.progress_init = progress_init;
  h.fade_init = fade_init;
  h.view_init = [] { scr_view_init(view_object()); };
  h.bg_init = bg_init;
  h.screen_filter_reset = screfc_filter_reset;
  screfc_set_heap_source(game_heap);
  h.res_load_resident = res_load_resident;
  h.moji_init = moji_init;
  h.anim_texture_init = anim_texture_init;
  h.mc_init = mc_init;
  h.boot_loop = boot_loop;
  h.language_metrics = moji_set_language;

  h.bg_shown = bg_shown;
  h.bg_frame_render = bg_frame_render;
  h.loader_service = loader_service;
  h.shake_apply = screfc_shake_apply;
  h.draw_lists_frame = [](uint32_t buffer) { scr_draw_lists_frame(view_object(), buffer); };
  h.scroll_layers_reset = scroll_layers_reset;
  h.overlay_frame = overlay_frame;
  overlay_set_data_lookup(overlay_effect_data);
  joint_position_set_reader(joint_object_of);
  h.fade_draw = fade_draw;
  h.view_send = [] { scr_view_send(view_object()); };
  h.moji_frame = moji_frame;
  h.scroll_layers_run = scroll_layers_run;
  h.anim_texture_step = anim_texture_step;
  h.screen_filter_frame = screfc_filter_frame;
  h.bgm_channel_update = bgm_channel_update;
  h.snd_frame = snd_frame;

  h.area_code = area_current_code;
  h.event_player_bytes = event_player_bytes;
  h.fade_hold = fade_hold;
  sys_set_game_hooks(h);
  // The frame being built is late and will not be shown: the game skips its drawing work.
  sys_set_skip_draw_hook([] { return SkipDraw != 0; });
  sys_set_resident_top_listener(loader_cache_move_start);
  RenderAreaStartHost area_start;
  area_start.restart_frame_clock = AppRestartFrameClock;
  area_start.area_code = area_current_code;
  area_start.each_stage_part = scr_stage_parts_each;
  RenderSetAreaStartHost(area_start);
  collision_queries_install();
  SoundWorldLink sound_world;
  sound_world.player_position = [] { return emu::to_addr(&game_record().player.position); };
  sound_world.zone_flagged_at = area_zone_flagged_at;
  sound_world.material_at = area_zone_material_at;
  sound_world.area_code = area_current_code;
  sound_world.character_type = [] { return uint8_t(game_record().player.kind); };
  sound_world.event_bytes = event_player_bytes;
  se_set_world_link(sound_world);
  CharacterGameLink records_link;
  records_link.play_mode = [] { return game_record().play_mode; };
  records_link.play_time = [] { return game_record().play_time; };
  records_link.load_item_file = res_load_sync_index;
  pl_records_link_install(records_link);
  CharacterSwitchLink switch_link;
  switch_link.load_player = res_load_sync_player;
  switch_link.load_kind = res_load_sync_kind;
  switch_link.load_object = res_load_sync_object;
  switch_link.variant_of = pl_variant_get;
  switch_link.option_byte = [](int32_t n) -> uint8_t {
    // Option bytes 1-3 are the record's three option bytes.
    return n >= 1 && n <= int32_t(sizeof game_record().options) ? game_record().options[n - 1] : 0;
  };
  switch_link.part_sheathe = wp13_sheathe;
  switch_link.part_follow = pl_weapon_part_follow;
  switch_link.hud_from_player = [] { hud_init_from_player(nullptr); };
  pl_switch_link_install(switch_link);
  hud_player_link_install(hud_link());
  AppInstallIngameMenuWorld();
  // The inventory reaches the player's equipment count, character 2's point balance and the
  // in-area mode request through these.
  ItemPlayerHooks item_hooks;
  item_hooks.equip_refresh = [] { pl_equip_refresh(&game_player()); };
  item_hooks.point_balance_take = [] {
    CharacterRecord* r = pl_char_record(2);
    const uint32_t balance = r ? r->point_balance : 0;
    if (r) r->point_balance = 0;
    return balance;
  };
  item_hooks.charge_rank_set = [](int32_t rank) { pl_weapon_equip(&game_player(), rank); };
  item_player_hooks_install(item_hooks);
  item_mode_request_install(game_request_mode);
  light_point_add_install();
  // The object step aims joints; the chains, cloth and trails read the area, the costume
  // variants, the event and the objects; resident sequences take their nodes from the game heap.
  obj_look_at_install();
  physics_scene_bind();
  seqreg_set_heap(game_heap());
  part_class_install();
  stage_obj_classes_install();
  enemy_class_install();
  enemy_kind_table_install(&EnemyKindTable);
  enemy_kind_release_install([](GameObject* e) {
    enemy_kinds_release(e);
    special_enemies_release(e);
  });
  // The special kinds' list and rows live above the enemy core.
  special_enemies_install();
  em13_fx_reset_install(em13_event_reset);
  enemy_think_mode_install([](GameObject* e, uint8_t mode) { enemy_of(e)->think_mode = mode; });
  // The broken-off part's carrier is a stage object whose routines sit in the enemy code.
  sobj5_44_install(Sobj44Routines{em00_broken_part_init, em00_broken_part_main});
  // The bone warriors make their own burst where a blow lands.
  Fx05World fx05 = fx05_world();
  fx05.enemy_hit_effect = [](uint32_t struck, uint32_t value) {
    em13_hit_fx(enemy_of(emu::to_ptr<GameObject>(struck)), value);
  };
  fx05_set_world(fx05);
  // Class 1: the companions' dispatcher, release hook and record size; their data requests and
  // trigger removals go up through their world.
  sb_class_install();
  sb_world_install(
      SbWorld{[](int32_t cls, int32_t kind) { res_request_by_kind(cls, kind, nullptr); },
              [](TriggerNode* node) { trigger_remove(&g_MapTriggers, node); }, enemy_set_count_left,
              sobj6_50_create_for});
  // The flying companion's search spots, pick-up sequence and pickups.
  Sb06World sb06_links;
  sb06_links.region_query = [](const Vec4& p, int32_t mode) {
    return trigger_region_query(&g_MapTriggers, p, mode);
  };
  sb06_links.find_region = [](const Vec4& p) { return trigger_find_region(&g_MapTriggers, p); };
  sb06_links.pickup_sequence = [](TriggerNode* node) {
    return trigger_pickup_sequence(&g_MapTriggers, node, node->record.get());
  };
  sb06_links.create = obj_create_by_class;
  sb06_links.a3_create_set = sobj5_a3_create_set;
  sb06_links.a3_create_owned = sobj5_a3_create_owned;
  sb06_links.pickup_items = sobj5_a3_set_items;
  sb06_links.variant_of = pl_variant_get;
  sb06_world_install(sb06_links);
  enemy_set_install();
  // The enemy set requests its kinds' data files with no extra byte.
  enemy_set_world_install(EnemySetWorld{[](uint8_t kind) {
    const uint16_t extra = 0;
    res_request_by_kind(2, kind, &extra);
  }});
  // The player's window strikes ask each enemy whether its strike window is open.
  PlActionLink action_link;
  action_link.strike_window = enemy_strike_window;
  action_link.kind_flags = [](GameObject* e) { return enemy_of(e)->kind_flags; };
  action_link.hit_state = [](GameObject* e) { return enemy_of(e)->hit_state; };
  pl_action_link_install(action_link);
  // The chain-weapon character's haul asks the grapple point and the platform it moves.
  pl01_grapple_link_install(Pl01GrappleLink{sobj5_1e_flag_test, sobj5_99_move_to});
  // A loaded attack of the player's weapon parts is scaled by the weapon, special and charge.
  attack_set_part_damage_scale(pl_part_damage_scale);
  // The player's hit-stop reads the struck enemy's class row.
  pl_hit_link_install(PlHitLink{[](GameObject* e) { return int32_t(enemy_of(e)->class_row); }});
  // The hero's second form brings its attachment only once the game is past its start.
  pl00_link_install(Pl00Link{[] { return game_record().state >= 2 || game_record().step >= 1; }});
  pl00_motion_callbacks_bind();
  pl03_motion_callbacks_bind();
  // State 23 claims the new weapon's file.
  pl00_boost_link_install(Pl00BoostLink{res_request_file_claim});
  PartWorld parts{};
  parts.difficulty = [] { return game_record().difficulty; };
  parts.hp_band = [] { return game_record().hp_band; };
  // The companion code keeps its flag word in the player's character block.
  parts.companion_flags = [] { return pl_block_of(&game_player())->companion_flags; };
  parts.water_level_at = water_level_at;
  // The hero's blades hand their strikes, powered look and hit-stop to the player's weapon code,
  // and read the hit-stop and trail of their holder's character block.
  parts.weapon_hit_apply = pl_weapon_hit_apply;
  parts.weapon_power_model = pl_weapon_power_model;
  parts.weapon_hitstop = pl_weapon_hitstop;
  parts.owner_hitstop_prev = [](const GameObject* o) -> uint8_t {
    if (o->class_id > 1) return o->hit_stop_prev;
    return pl_block_of(const_cast<GameObject*>(o))->hit_stop_prev;
  };
  parts.owner_trail_type = [](const GameObject* o) -> uint8_t {
    return o->class_id > 1 ? 0 : pl_block_of(const_cast<GameObject*>(o))->act.trail_kind;
  };
  // An enemy's parts strike with the row of its running attack motion.
  parts.attack_row = [](const GameObject* o) -> uint8_t {
    return o->class_id == 2 ? static_cast<const EnemyObject*>(o)->hit_param
                            : static_cast<const ActorObject*>(o)->action_code;
  };
  // The body parts read the player-side owner's action, weapon and hit-stop from its character
  // block; a reaction body part gives the player its hit-stop.
  parts.owner_action_step = [](const GameObject* o) -> uint8_t {
    return o->class_id > 1 ? 0 : pl_block_of(const_cast<GameObject*>(o))->action;
  };
  parts.owner_weapon = [](const GameObject* o) -> uint8_t {
    return o->class_id > 1 ? 0 : pl_block_of(const_cast<GameObject*>(o))->actor_weapon_byte;
  };
  parts.owner_action_flags = [](const GameObject* o) -> uint32_t {
    return o->class_id > 1 ? 0 : pl_block_of(const_cast<GameObject*>(o))->action_flags[0];
  };
  parts.owner_hitstop = [](const GameObject* o) -> uint8_t {
    if (o->class_id > 1) return o->hit_stop;
    return pl_block_of(const_cast<GameObject*>(o))->hit_stop;
  };
  parts.player_hitstop_set = [](uint8_t frames) {
    if (GameObject* p = obj_player()) pl_block_of(p)->hit_stop = frames;
  };
  // The sliding wall's push-back runs as one of the player's interactions.
  parts.wp79_grab_action = pl_interact_routine_add(wp79_grab_step);
  parts.player_motion_start = [](GameObject* player, uint32_t motion, uint32_t blend) {
    pl_motion_start(player, motion, blend, 0, 0x40);  // a plain start on the base track
  };
  parts.player_sound = pl_se_request;
  parts.player_interact_end = pl_interact_end;
  parts.owner_charge_level = pl_charge_level;
  parts.splash_effect = [](GameObject* part, const Vec4& at) { em27_spawn_effect(part, at); };
  parts.player_kill = pl_kill;
  parts.owner_action_flags_hi = [](const GameObject* o) -> uint32_t {
    return o->class_id > 1 ? 0 : pl_block_of(const_cast<GameObject*>(o))->action_flags[1];
  };
  parts.owner_action_flags_set = [](GameObject* o, uint32_t bits) {
    if (o->class_id <= 1) pl_block_of(o)->action_flags[0] |= bits;
  };
  parts.owner_lock_point = [](GameObject* o, bool valid_target) -> const Vec4* {
    if (o->class_id > 1) return nullptr;
    if (valid_target && !pl_lockon_target_valid(o)) return nullptr;
    return pl_block_of(o)->lock_point.get();
  };
  parts.weapon_hit_stage_object = pl_weapon_hit_stage_object;
  parts.player_state_class = [](GameObject* p) { return pl_state_query(p, 0); };
  parts.shooter = [](const GameObject* o) -> PartWorld::Shooter {
    if (o->class_id > 1) return {};
    const CharacterBlock* b = pl_block_of(const_cast<GameObject*>(o));
    return {b->player_flags, b->player_flags2, b->face_step, b->equip_item_count};
  };
  parts.shooter_spend = [](GameObject* o) {
    if (o->class_id <= 1) pl_equip_add(o, -1);
  };
  parts.owner_think_sub = [](const GameObject* o) -> uint8_t {
    return o->class_id == 2 ? static_cast<const EnemyObject*>(o)->think_sub : 0;
  };
  // The enemies keep their events of the frame in their signal word.
  parts.owner_frame_events = [](const GameObject* o) -> uint32_t {
    return o->class_id == 2 ? static_cast<const EnemyObject*>(o)->signal_flags : 0;
  };
  part_world_install(parts);
  // The chain weapon parts run on the player's chain-weapon code.
  ChainPartLink chains;
  chains.bind = chain_bind_owner;
  chains.frame = chain_weapon_frame;
  chains.release = chain_release;
  chains.owner_detach = pl_weapon_chain_detach;
  chains.owner_chain_flag = pl_weapon_chain_flag;
  chains.owner_action_flags_hi = parts.owner_action_flags_hi;
  chains.owner_weapon_show = pl_weapon_show;
  wp_chain_link_install(chains);
  stageobj_enemy_link_install({enemy_set_is_defeated, enemy_find_by_defeat_id});
  // The spirit figure takes the view for its service and gives it back to the controller.
  stageobj_camera_link_install({cam_set_mode, [] {
                                  if (CameraController* c = cam_game_controller())
                                    cam_ctrl_reset(c);
                                }});
  // The stone fighters' parts ask the fighters' tests, counter and effects.
  StoneEnemyLink stones;
  stones.target_state_17 = [](GameObject* e) { return em17_target_condition(enemy_of(e)); };
  stones.target_state_18 = em18_target_condition;
  stones.bind_try_17 = em17_grab_start;
  stones.bind_try_18 = em18_grab_start;
  stones.live_sets = [](GameObject* e) -> uint8_t* {
    Em17Layout* l = e != nullptr && (e->kind == 0x17 || e->kind == 0x18) && e->extra_work
                        ? em17_layout(e)
                        : nullptr;
    return l != nullptr ? &l->work.shard_count : nullptr;
  };
  stones.fx_seized = em17fx_spawn_a2;
  stones.fx_dust = em17fx_spawn_b15;
  stones.fx_rise = em17fx_spawn_b18;
  stones.fx_strike = em17fx_spawn_b19;
  stones.fx_burst = em17fx_spawn_b21;
  stone_enemy_link_install(stones);
  // The grab shot's struggle runs as one of the player's interactions, on his motion and pad.
  GrabShotLink grab;
  grab.grab_action = pl_interact_routine_add(wpe5_owner_action);
  grab.motion_start_partner = [](GameObject* player, GameObject* partner, uint32_t code,
                                 uint32_t flags) {
    MotionController* c = player->motion_links.motion.get();
    const MotionController* pc = partner != nullptr ? partner->motion_links.motion.get() : nullptr;
    if (c != nullptr && pc != nullptr) motion_ops(c).start(c, pc->motion_bank[0], code, flags);
  };
  // A motion that is not there reports a loop end and its end, so that the hold runs out.
  grab.motion_query = [](GameObject* player) -> uint32_t {
    MotionController* c = player->motion_links.motion.get();
    const uint32_t r = c != nullptr ? motion_ops(c).keep(c, 0) : kLayerNoMotion;
    return (r & kLayerNoMotion) ? r | kLayerWrappedForwards : r;
  };
  grab.pad_changed = [](GameObject* player) { return pl_block_of(player)->input_pressed; };
  grab.weapon_id = [](GameObject* player) { return pl_block_of(player)->actor_weapon_byte; };
  grab.act_flags = [](GameObject* player) { return &pl_act_flags(player); };
  grab.partner = pl_interact_object;
  grab.interact_is = pl_interact_is;
  grab.interact_end = pl_interact_end;
  grab_shot_link_install(grab);
  // em0e's swarm pieces follow its ring: the slot of their key, the ring mode, and the ring's
  // speed, which is negative while the ring closes in; em0e keeps their count.
  SwarmOwnerLink swarm;
  swarm.target_point = [](GameObject* e, uint32_t key) -> Vec4 {
    const Em0eWork* w = em0e_work(e);
    if (w == nullptr || key >= kEm0eOrbs)
      return Vec4{e->position.x, e->position.y, e->position.z, 1};
    const float* at = w->ring_slot[key].position;
    return Vec4{at[0], at[1], at[2], 1.0f};
  };
  swarm.mode = [](GameObject* e) -> uint8_t {
    const Em0eWork* w = em0e_work(e);
    return w != nullptr ? w->ring_mode : 0;
  };
  swarm.value = [](GameObject* e) -> float {
    const Em0eWork* w = em0e_work(e);
    return w != nullptr ? w->ring_speed : 0.0f;
  };
  swarm.count_set = [](GameObject* e, uint8_t count) {
    if (Em0eWork* w = em0e_work(e)) w->orb_count = count;
  };
  wpf3_owner_link_install(swarm);
  // em21's thrown blade follows its signal bits and flies at the point it keeps as its target.
  static_assert(kEm21SignalFire == kBladeRelease && kEm21SignalLoad == kBladeShow);
  BladeThrowerLink blade;
  blade.signals = [](GameObject* e) -> uint32_t {
    const bool em21 = e != nullptr && e->class_id == 2 &&
                      ((e->kind >= 0x21 && e->kind <= 0x24) || e->kind == 0x2f);
    const Em21KindWork* w = em21 ? em21_work_of(e) : nullptr;
    return w != nullptr ? w->signal_flags : 0;
  };
  blade.throw_target = [](GameObject* e) -> const Vec4* {
    return e != nullptr && e->class_id == 2 ? &enemy_of(e)->move_vel : nullptr;
  };
  wp8a_thrower_link_install(blade);
  boot_set_resource_ops({res_alloc_callback(4), res_register_callback(4), res_request_file_whole});
  title_link_install(title_services());
  puzzle_set_load_services({res_request_area5, [] { return g_Resource.base5; }});
  trigger_handlers_setup();
  area_scripts_install();
}
