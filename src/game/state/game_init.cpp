// State 0: a game starts, by the start kind of the settings.
#include <cstring>

#include "base/rand.h"
#include "class/c_asset.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_world.h"
#include "game/effect/fx04_world.h"
#include "game/effect/fx08_world.h"
#include "game/effect/fx12_world.h"
#include "game/effect/fx13_world.h"
#include "game/effect2/effect2_services.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/flow_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/extras_link.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/menu/warp_record.h"
#include "game/object/area_zone.h"
#include "game/object/collision_group.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_flow.h"
#include "game/puzzle/puzzle_grade.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_frame.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_flow.h"
#include "game/state/effect2_world_link.h"
#include "game/state/fx07_world_link.h"
#include "game/state/fx06_world_link.h"
#include "game/state/fx09_world_link.h"
#include "game/state/fx11_world_link.h"
#include "game/state/fx14_world_link.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kDoorLoadedGame = 15;
constexpr uint32_t kFlagChallenge = 5;

void enter(uint16_t area, uint8_t door, uint8_t emset) {
  g_AreaState.area = area;
  g_AreaState.door = door;
  g_AreaState.emset = emset;
}

GameObject* player() { return &game_player(); }

// New-unlock bits that the chosen options have now shown.
void clear_new_unlock_bits(const GameRecord& r) {
  uint32_t clear = 0;
  if (r.play_mode == 1) clear |= 0x800000;
  if (r.play_mode == 2) clear |= 0x400000;
  if (r.difficulty == 0) clear |= 0x200000;
  if (r.difficulty == 2) clear |= 0x100000;
  if (r.difficulty == 3) clear |= 0x80000;
  if (r.options[0] == 2) clear |= 0x4000000;
  if (r.options[0] == 3) clear |= 0x8000000;
  if (r.options[1] == 1) clear |= 0x2000000;
  if (r.options[2] == 1) clear |= 0x1000000;
  g_Settings.new_unlock &= ~clear;
}

void start_new_game(GameRecord& r) {
  enter(kNewGameArea, 0, 0);
  bgm_area_flags_clear();
  const uint8_t* o = g_Settings.new_game_options;
  r.options[0] = o[0];
  r.options[1] = o[1];
  r.options[2] = o[2];
  r.difficulty = o[3];
  r.play_mode = o[4];
  if (r.play_mode == 1)
    item_start_list(6);
  else if (r.difficulty == 0)
    item_start_list(7);
  if (g_Settings.unlock & 0x40000) game_flag_set(1502);
  if (g_Settings.unlock & 0x20000) game_flag_set(1503);
  if (g_Settings.unlock & 0x10000) game_flag_set(1504);
  clear_new_unlock_bits(r);
  g_SaveLoad.save_counter = 1;
  pl_records_init(player());
  if (r.play_mode == 1)
    pl_object_init(player(), 0, 2, 4, 0, 3);
  else
    pl_object_init(player(), 0, 0, int32_t(13 + rand_int32() % 3), 2, 1);
  pl_add_stock(player(), 5);
  g_Settings.start_kind = 1;
}

void start_loaded_game(GameRecord& r) {
  const SaveBlockHead& s = g_SaveLoad.loaded;
  enter(s.area, kDoorLoadedGame, s.enemy_set);
  r.options[0] = uint8_t(s.options);
  r.options[1] = uint8_t(s.options >> 8);
  r.options[2] = uint8_t(s.options >> 16);
  r.difficulty = s.difficulty;
  r.hp_band = s.hp_band;
  r.play_mode = s.special_start;
  r.play_time = s.play_time;
  r.play_time_at_start = s.play_time;
  if (state_word_0() & kS0LowestDifficulty) {
    r.difficulty = 0;
    r.hp_band = 0;
    state_word_0() &= ~kS0LowestDifficulty;
  }
  snd_control(3);
  snd_control(5);
  pl_object_init_from_record(player(), s.character);
  // The player settings block comes from the save; its four words at 48 are cleared in both.
  auto* block = reinterpret_cast<CharacterBlock*>(game_player().character);
  std::memcpy(block->shared, s.player_settings, sizeof(block->shared));
  std::memset(block->shared + 48, 0, 16);
  std::memset(g_SaveLoad.loaded.player_settings + 48, 0, 16);
}

void start_kind_2(GameRecord&) {
  enter(0xE01, 0, 0);
  pl_records_init(player());
  pl_object_init(player(), 0, 0, 13, 2, 1);
}

void start_kind_3(GameRecord&) {
  enter(0xE02, 0, 0);
  pl_records_init(player());
  if (g_Settings.special_mode == 0) {
    pl_object_init(player(), 0, 0, 0, 0, 3);
    pl_equip_select(player(), 251);
    item_count_set(251, 0, 50);
  } else {
    pl_object_init(player(), 1, 0, 23, 0, 3);
    pl_equip_select(player(), 263);
    item_count_set(263, 1, 50);
  }
  pl_equip_refresh(player());
}

void start_extra_mode(GameRecord& r) {
  if (state_word_0() & kS0ContinueLoaded) {
    start_loaded_game(r);
  } else {
    enter(0x054, 0, 0);
    bgm_area_flags_clear();
    pl_records_init(player());
    pl_globals_reset();
    r.countdown = 0;
    g_SaveLoad.save_counter = 1;
    pl_object_init(player(), 3, 0, 40, 0, 0);
    r.play_mode = 3;
  }
  state_word_0() |= kS0ExtraMode;
  state_word_a() |= kSACountdownActive;
}

void start_challenge(GameRecord& r) {
  static constexpr uint16_t kCourses[3] = {0xBB8, 0xBB4, 0xBB0};
  const uint8_t m = g_Settings.special_mode;
  enter(m < 3 ? kCourses[m] : kCourses[0], 0, 0);
  pl_records_init(player());
  game_flag_set(kFlagChallenge);
  state_word_a() |= kSAChallengeMode;
  r.challenge_timer = 0;
  puzzle_graded_clear();
  pl_object_init(player(), 0, 0, 0, 0, 1);
}

// What the effect core reads of the objects, parts and the player.
EffectPlayerView effect_player_view() {
  CharacterObject& p = game_player();
  const CharacterBlock* b = pl_block_of(&p);
  EffectPlayerView v;
  v.type = p.kind;
  v.level = b ? b->weapon_level : 0;
  v.status = b ? b->player_flags : 0;
  v.mode = pl_mode_byte(&p);
  v.setting = b ? b->mode : 0;
  return v;
}

constexpr EffectHooks kEffectHooks = {
    part_end_by_flags,
    [](uint8_t cls, uint8_t kind) { return obj_find(cls, kind, 0) != nullptr; },
    effect_player_view,
};

// What the hit sparks read of the objects, the area's zones and its collision data.
bool fx12_object_view(uint32_t object, Fx12Object* out) {
  const GameObject* o = emu::to_ptr<const GameObject>(object);
  out->cls = o->class_id;
  out->kind = o->kind;
  out->state = o->state;
  out->flags = o->flags;
  out->position = o->position;
  out->prev_position = o->prev_position;
  out->angle_y = o->angles.y;
  out->model = o->model.get();
  // Class 4 (attached parts) has no actor layout behind the head.
  out->body = o->class_id != 4 ? static_cast<const ActorObject*>(o)->body.get() : nullptr;
  return true;
}

constexpr Fx12World kFx12World = {
    fx12_object_view,
    area_zone_material_at,
    [](const Vec4& point, float* height, Vec4* normal) {
      return collision_ground_height(collision_world_get(), point, height, normal);
    },
    collision_floor_flow,
};
// What the appearance effects read of the enemy they follow.
bool fx13_owner_view(uint32_t object, Fx13Owner* out) {
  const GameObject* o = emu::to_ptr<const GameObject>(object);
  out->flags = o->flags;
  out->kind = o->kind;
  out->angle_x = o->angles.x;
  out->angle_y = o->angles.y;
  out->position = o->position;
  out->model = o->model.get();
  return true;
}

constexpr Fx13World kFx13World = {fx13_owner_view};

// What the hit effects read of the struck objects and the player's weapon. The effect block's
// header counts the joint points in its first byte; its third and fourth name the joints that
// hits from directions 4 and 0 strike.
bool fx05_object_view(uint32_t object, Fx05Object* out) {
  const GameObject* o = emu::to_ptr<const GameObject>(object);
  out->cls = o->class_id;
  out->kind = o->kind;
  out->flags = o->flags;
  out->position = o->position;
  out->prev_position = o->prev_position;
  out->yaw = o->angles.y;
  out->model = o->model.get();
  out->body = o->class_id != 4 ? static_cast<const ActorObject*>(o)->body.get() : nullptr;
  out->hit_joint_main = o->effect_params[3];
  out->hit_joint_alt = o->effect_params[2];
  out->parent = o->owner.addr;
  out->attack_roll = 0;  // the attack's roll index is not kept in the object yet
  return true;
}

constexpr Fx05World kFx05World = {
    fx05_object_view,
    nullptr,
    [] {
      const GameObject* weapon = obj_child_get(&game_player(), 3);
      return weapon && weapon->kind == 18;
    },
    nullptr,  // the enemy kinds' hit effect, kept from program start
    nullptr,
    sobj_hit_shell_follow,
};

// The light bursts' part glow rides the player's current weapon part.
int32_t fx08_weapon_part_kind() {
  GameObject* player = &game_player();
  const PartObject* part = part_find(player, pl_block_of(player)->weapon_kind, 0);
  return part ? int32_t(part->kind) : -1;
}

constexpr Fx08World kFx08World = {
    [] { return emu::to_addr(static_cast<GameObject*>(&game_player())); },
    fx08_weapon_part_kind,
};

// What the dissolves and the shell shatter read and step on their objects.
bool fx04_object_view(uint32_t object, Fx04Object* out) {
  const GameObject* o = emu::to_ptr<const GameObject>(object);
  out->cls = o->class_id;
  out->flags = o->flags;
  out->position = o->position;
  out->yaw = o->angles.y;
  out->model = o->model.get();
  out->joint_tables = o->effect_data[0] && o->effect_data[1];
  return true;
}

// The dying enemy as the dissolves read it: its last hit, hit state and kind flags, and the
// after-death words of its dispose record (the fade count is the radius the body dissolves to,
// growing by the fade step up to the fade length). The vertex groups of its private copy are
// not handed over: the copy keeps no joint byte per vertex.
Fx04Enemy* fx04_enemy_view(uint32_t object) {
  GameObject* o = emu::to_ptr<GameObject>(object);
  if (o == nullptr || o->class_id != 2) return nullptr;
  static Fx04Enemy view;
  const EnemyObject* e = enemy_of(o);
  view = Fx04Enemy{};
  view.hit_flags = hit_flags(o);
  view.hit_flags2 = hit_attr(o);
  view.hit_state = e->hit_state;
  view.enemy_kind_flags = e->kind_flags;
  view.hit_kind = hit_reaction(o);
  view.hit_attr = hit_attack_id(o);
  view.hit_element = hit_swing(o);
  view.enemy_kind = o->kind;
  view.hit_from = o->last_hit.attacker_position;
  view.dissolve_radius = fade_count(o);
  view.dissolve_step = fade_step(o);
  view.dissolve_size = fade_length(o);
  return &view;
}

constexpr Fx04World kFx04World = {
    fx04_object_view,
    fx04_enemy_view,
    [](uint32_t object, int16_t step) { fade_step_set(emu::to_ptr<GameObject>(object), step); },
    [](uint32_t object) { return emu::to_ptr<GameObject>(object)->dispose.phase; },
    [](uint32_t object, uint8_t phase) { emu::to_ptr<GameObject>(object)->dispose.phase = phase; },
    [](uint32_t object, uint16_t bits) {
      emu::to_ptr<GameObject>(object)->flags &= uint16_t(~bits);
    },
    nullptr,
    [](uint32_t object, const Vec4& point) {
      return obj_angle_to_point(emu::to_ptr<GameObject>(object), point.x, point.z);
    },
    [](uint32_t preset, int32_t angle) {
      Vec4 out;
      obj_offset_preset_rotated(preset, angle, &out);
      return out;
    },
    // The collision world keeps no lowest floor height.
    nullptr,
};

using StartKind = void (*)(GameRecord&);
constexpr StartKind kStartKinds[6] = {start_new_game, start_loaded_game, start_kind_2,
                                      start_kind_3,   start_extra_mode,  start_challenge};

void reset_modules() {
  obj_manager_init();
  // The player lives in the game record, outside the lists; validity checks know it from here.
  obj_player_set(&game_player());
  asset_init();
  seqreg_init();
  hit_volume_pool_init();
  g_WarpRecord.visit_mode = 0;
  g_WarpRecord.screen_counter = 0;
  hud_init();
  res_reset();
  effect_set_hooks(kEffectHooks);
  fx12_set_world(kFx12World);
  // The enemy kinds' hit effect was installed with their table at program start.
  Fx05World fx05 = kFx05World;
  fx05.enemy_hit_effect = fx05_world().enemy_hit_effect;
  fx05_set_world(fx05);
  fx07_world_link_install();
  fx06_world_link_install();
  fx09_world_link_install();
  fx11_world_link_install();
  fx14_world_link_install();
  fx13_set_world(kFx13World);
  fx08_set_world(kFx08World);
  fx04_set_world(kFx04World);
  effect2_world_link_install();
  effect_register_families();
  effect2_register_families();
  effect_pool_count_clear();
  res_load_resident_b();
  sb_manager_reset();
  state_word_0() |= kS0OverlayResetDue;
}

void setup_frame_buffer_descriptors(GameRecord& r) {
  static constexpr uint16_t kBase[3] = {0, 0, 512};
  for (uint32_t i = 0; i < 3; ++i) {
    FrameBufferDescriptor& d = r.frame_buffers[i];
    const uint32_t tail0 = d.tail[0], tail1 = d.tail[1];
    d = FrameBufferDescriptor{};
    d.tail[0] = tail0;
    d.tail[1] = tail1;
    if (i == 2) {
      d.word0 = 0x24020200;
      d.word1 = 6;
    }
    d.base = kBase[i];
    d.b1 = 9;
    d.b2 = 8;
    d.b4 = 1;
    g_Settings.frame_buffer_descriptors[i] = emu::to_addr(&d);
  }
}

}  // namespace

void game_init() {
  GameRecord& r = game_record();
  // 1.
  stream_stop_all();
  state_word_0() |= kS0GameRunning;
  state_word_a() = 0;
  for (uint32_t& w : g_System.freeze) w = 0;
  state_word_eighth() = 0;
  // 2.
  r.state = kGameStateAreaLoad;
  r.step = 0;
  r.sub_step = 0;
  r.mode = 0;
  r.flag_word = 0;
  r.spare = 0;
  r.companion_link = 0;
  r.ending_requested = 0;
  // 3.
  reset_modules();
  // 4.
  uint8_t& kind = g_Settings.start_kind;
  if (!(state_word_0() & kS0ContinueLoaded)) {
    std::memset(progress().game_flags, 0, sizeof(progress().game_flags));
    std::memset(progress().area_masks, 0, sizeof(progress().area_masks));
    item_inventory_reset(kind);
    npc_manager_link_clear();
    std::memset(r.game_counters, 0, sizeof(r.game_counters));
  } else if (kind != 4) {
    kind = 1;
  }
  // 5.
  warp_record_init(&g_WarpRecord);
  g_ExtraModeBytes.result_present = 0;
  banner_clear_shown();
  game_flag_take_ever_copy();
  r.play_time = 0;
  r.play_time_at_start = 0;
  r.play_mode = 0;
  r.options[0] = r.options[1] = r.options[2] = 0;
  r.difficulty = 1;
  r.hp_band = 0;
  // 6.
  if (kind < 6)
    kStartKinds[kind](r);
  else
    DbgReportOnce("game_init", __LINE__);  // no such start kind: the game starts nowhere
  // 7.
  if (r.play_mode == 2) state_word_a() |= kSAPlayMode2;
  bgm_select_for_area();
  // 8.
  setup_frame_buffer_descriptors(r);
  // 9.
  g_System.screen_hold = 0;
  shadow_texture_setup();
  snd_control(2);
}
