/*
 * Owns the pointer to the one game record and creates it on demand. game_record checks the pointer
 * and the generation on each call and runs game_record_init when the static region has been
 * emptied. That also registers the sources the stage and water code draw on.
 */
#include "game/record/game_record.h"

#include <new>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"

namespace {

GameRecord* g_record = nullptr;
uint32_t g_generation = 0;
GameOverWork g_game_over;

// Fetches the record on each call, so the table follows it when it is carved anew.
StageSlotTable record_stage_slots() {
  GameRecord& r = game_record();
  return {r.stage_slots, &r.stage_model_count};
}

void* work_block_alloc(uint32_t bytes, uint32_t align) {
  return heap_alloc(game_heap(), bytes, align);
}

void give_defaults(GameRecord* r) {
  callback_list_reset(&r->callbacks);
  r->difficulty = 1;
}

}  // namespace

void game_record_init() {
  g_record = static_cast<GameRecord*>(emu::console_static_bytes(sizeof(GameRecord), 16));
  g_generation = emu::console_static_generation();
  if (!g_record) {
    // The static region is full: the game runs on, out of reach of 32-bit words.
    DbgReportOnce("game_record", __LINE__);
    alignas(16) static uint8_t fallback[sizeof(GameRecord)];
    g_record = reinterpret_cast<GameRecord*>(fallback);
    // The static array outlives a re-initialisation, so old values must be wiped by hand.
    for (uint8_t& b : fallback) b = 0;
  }
  give_defaults(g_record);
  stage_slots_set_source(record_stage_slots);
  stage_set_work_alloc(work_block_alloc);
  water_set_heap_source(game_heap);
  scrfx_set_heap_source(game_heap);
}

GameRecord& game_record() {
  if (!g_record || g_generation != emu::console_static_generation()) game_record_init();
  return *g_record;
}

uint32_t game_record_addr() { return emu::to_addr(&game_record()); }

GameOverWork& game_over_work() { return g_game_over; }
