/*
 * Appends address and size pairs to the save record's chunk list; once kSaveChunks are held,
 * further ones are dropped.
 */
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"

void svld_data_add(uint32_t data, uint32_t size) {
  SaveLoadRecord& s = g_SaveLoad;
  if (s.chunk_count >= kSaveChunks) return;
  s.chunks[s.chunk_count++] = SaveChunk{data, size};
}
