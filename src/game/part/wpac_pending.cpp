#include "game/part/wpac.h"

#include "game/object/game_object.h"

namespace {
uint32_t g_requests = 0;
GameObject* g_last = nullptr;
}  // namespace

void wpac_spawn(GameObject* owner, uint32_t) {
  ++g_requests;
  g_last = owner;
}
uint32_t wpac_spawn_requests() { return g_requests; }
GameObject* wpac_spawn_last_owner() { return g_last; }

// Until the part kind is built its record has no fields of its own: the counter is the head's
// kind word and the throw mode the low byte of its first parameter word.
int16_t wpac_turn_count(const PartObject* part) { return int16_t(part->kind_word); }
uint8_t wpac_throw_mode(const PartObject* part) { return uint8_t(part->words[0]); }
void wpac_throw_mode_set(PartObject* part, uint8_t mode) {
  part->words[0] = (part->words[0] & ~0xffu) | mode;
}
