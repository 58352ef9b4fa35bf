#pragma once
// Services of the enemy layer: loaded chunks (console addresses), the class-2 routines, the enemy
// set's per-area steps and the enemy fields of a class-2 object.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"

struct GameObject;
struct EnemyPlacement;

// The enemy set's services that the game flow, the resource manager and the stage objects call.
// They live above this folder's callers (game/enemy/core), which installs them at start-up; until
// then each answers as an area without a set: nothing registered, placed or routed.
struct EnemySetServices {
  void (*set_register)(uint32_t data, uint32_t size);
  int32_t (*area_slot)();
  GameObject* (*create_one)(const EnemyPlacement* placement);
  void (*reset)();
  void (*preload)();
  int32_t (*spawn)();
  int32_t (*place_static)();
  void (*respawn_step)();
  void (*hp_band_update)();
  bool (*nav_register)(uint32_t data, uint32_t size);
  void (*nav_clear)();
};
void enemy_set_services_install(const EnemySetServices& services);

// The area's enemy-set chunk: checked, and the current sub-group's set copied to the game heap.
void enemy_set_register(uint32_t data, uint32_t size);

// The slot of the current area in the list of areas with defeat masks; -1 when it has none.
int32_t enemy_set_area_slot();

// The bytes of the enemy record (game/enemy/core/enemy_object.h): the object manager sizes class 2
// by it.
inline constexpr uint32_t kEnemyRecordBytes = 944;

// The class-2 routine dispatcher, release hook and removal (game/enemy/enemy.h).
void enemy_state_dispatch(GameObject* object);
void enemy_unlink(GameObject* object);
void enemy_remove(GameObject* object);
// One enemy of a placement list; a list ends with area -1. 16 bytes.
struct EnemyPlacement {
  int16_t area;
  uint8_t sub_group;  // 0 = placed at area load in challenge lists
  uint8_t event;      // 255 = any; also copied into place_param
  uint8_t kind;
  uint8_t variant;
  uint8_t spawn_mode;
  uint8_t pad;
  int16_t yaw;
  int16_t x, y, z;
};
static_assert(sizeof(EnemyPlacement) == 16);
inline constexpr int16_t kPlacementEnd = -1;
inline constexpr uint8_t kAnyEvent = 255;

// Creates one enemy from a placement record; null when none is made.
GameObject* enemy_set_create_one(const EnemyPlacement* placement);
// Sets the enemy's slot-spawned byte.
void enemy_mark_slot_spawned(GameObject* enemy);
// Invisible, effect, 60 hidden frames, shown: the emerging of an event-held enemy in the passive
// routine, through the step the enemy code installs at start-up (nothing before).
void enemy_act_emerge(GameObject* object);
using EnemyEmergeFn = void (*)(GameObject* object);
void enemy_emerge_install(EnemyEmergeFn step);
// The armoured warriors' resume after an event: their aura effects made again, counted. The
// kinds' code installs it when it sets a warrior up (nothing before).
void em13_fx_reset(GameObject* enemy);
using EnemyFxResetFn = void (*)(GameObject* enemy);
void em13_fx_reset_install(EnemyFxResetFn reset);
EnemyFxResetFn em13_fx_reset_installed();
// Sets an enemy's think mode (the event reset sends em17 to its exit), through the setter the
// enemy code installs at start-up (nothing before).
void enemy_think_mode_set(GameObject* enemy, uint8_t mode);
using EnemyThinkModeFn = void (*)(GameObject* enemy, uint8_t mode);
void enemy_think_mode_install(EnemyThinkModeFn set);

// The enemy set's per-area steps. The spawns answer 0 when a creation failed.
void enemy_set_reset();
void enemy_set_preload();
int32_t enemy_set_spawn();
int32_t enemy_set_place_static();
void enemy_set_respawn_step();
// Enemies still to beat in the area.
int32_t enemy_set_count_left();
void player_hp_band_update();
// The area's navigation block (chunk type 36): false when it is refused (one report), and the
// area then has none.
bool zone_nav_register(uint32_t data, uint32_t size);
void zone_nav_clear();

// The body-entry table the chain weapons read through an enemy's extra work.
struct EnemyBodyEntry {
  uint8_t kind;  // 2 refers to a point, 5 holds one
  uint8_t spare[3];
  uint32_t point_ref;  // kind 2: console address of the point
  float point[4];      // kind 5
  uint8_t rest[36];
};
static_assert(sizeof(EnemyBodyEntry) == 60);

struct EnemyRecord {
  uint8_t spare0;
  uint8_t body_index;
  uint8_t spare[2];
  emu::cptr<EnemyBodyEntry> body_entries;  // the table in the extra work
};

// Extra-work layouts the spawn waves write: enemies of kinds 0x21 and 0x24, and the class-3
// kind-8 room characters.
struct WaveEnemyExtra {
  uint8_t spare[4];
  uint16_t life_timer;
  uint8_t in_view;
};
static_assert(offsetof(WaveEnemyExtra, life_timer) == 4 && offsetof(WaveEnemyExtra, in_view) == 6);
struct WaveNpcExtra {
  uint8_t spare[6];
  uint16_t life_timer;
  uint8_t in_view;
};
static_assert(offsetof(WaveNpcExtra, life_timer) == 6 && offsetof(WaveNpcExtra, in_view) == 8);
