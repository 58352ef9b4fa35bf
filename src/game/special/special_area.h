#pragma once
// The special area's fighting stages: in-area mode 12 (the stage list, the confirm question, the
// level choice and the stage start) and the stage controller that runs while a stage is fought.
// Both keep their state in the warp record (game/menu/warp_record.h); the stage's placement list,
// the start count and the respawn queue sit beside it here.
#include <cstdint>

#include "game/enemy/enemy_services.h"

struct ResourceChunkHeader;
struct WarpRecord;

inline constexpr int32_t kSpecialStages = 18;
inline constexpr int32_t kSpecialLevels = 3;
inline constexpr int32_t kSpecialLists = kSpecialStages * kSpecialLevels;
inline constexpr uint32_t kSpecialSlots = 32;
// Placement groups from this one on hold the replacements, one per respawn index.
inline constexpr uint8_t kSpecialRespawnGroup = 0x40;

// Visit modes: what the next arrival in the special area shows.
enum SpecialVisit : uint8_t { kVisitList, kVisitFloorScreen, kVisitStage, kVisitLevelChoice };

// Enemies to defeat by stage; 0 in the wave stages, whose win is their last wave.
extern const int32_t kSpecialKillTargets[kSpecialStages];
bool special_wave_stage(int32_t stage);
// The first of the stage's three progress bits: level n cleared is this bit + n.
uint32_t special_progress_bit(int32_t stage);

// The placement lists by progress index (stage x 3 + level), each ended by a row of area
// kPlacementEnd; null lists mean none. The program carries no lists yet: every entry is an empty
// list until the stage data is known.
struct SpecialPlacementTable {
  const EnemyPlacement* lists[kSpecialLists];
};
void special_placement_install(const SpecialPlacementTable& table);
const EnemyPlacement* special_placement_list(uint32_t progress_index);

// The running stage's list and the number of enemies alive when it began.
extern const EnemyPlacement* g_SpecialPlacement;
extern int32_t g_SpecialStartCount;

// One frame of mode 12: 1 while it holds the frame, 0 when the area's own frame runs.
int32_t message_screen();
void special_stage_load();
uint32_t special_stage_alloc_chunk(uint32_t size, ResourceChunkHeader* header);
int32_t special_stage_register_chunk(uint32_t chunk, ResourceChunkHeader* header);
int32_t special_screen_run();
void special_screen_step();
// Pages: 0 while running, 1 chosen, 2 back; the explanation 1 when done.
inline constexpr int32_t kPageRunning = 0, kPageChosen = 1, kPageBack = 2;
int32_t special_stage_list();
int32_t special_stage_confirm();
int32_t special_stage_explain();
int32_t special_level_choice();
void special_banner_draw();
// Read by extra mode 2's extras screen.
int32_t warp_final_cleared();
int32_t warp_result();

// The controller: every in-area frame; it works only while the visit mode is 2.
void special_stage_control();
int32_t special_stage_end_test();
void special_stage_counter_draw(int32_t force);
// Keeps the live enemies up to the start count by queueing replacements.
void special_respawn_upkeep();
