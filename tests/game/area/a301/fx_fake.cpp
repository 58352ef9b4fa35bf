/*
 * Helpers that let tests drive effect instances and look at what they leave in the emulated
 * console memory. Particles are copied out of the pool, while primitives are counted by following
 * links from a bucket, so prims_clear has to run before the drawing that is to be counted. Owners
 * built by body_owner collect in one list until owners_free destroys them.
 */
#include "fx_fake.h"

#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace a301test {

bool step(EffectInstance* e, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (e->flags & kEffectKillAfter) return false;
    effect_routine(e->update)(e);
  }
  return !(e->flags & kEffectKillAfter);
}

std::vector<ascr301::Particle> particles(EffectInstance* e) {
  std::vector<ascr301::Particle> out;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (!pool) return out;
  // The size test bounds a list that loops: at most count + 1 entries are copied, so such a list
  // shows as one particle too many.
  for (uint16_t i = pool->active_head; i != kParticleNone && out.size() <= pool->count;) {
    ParticleEntry* entry = particle_entry(pool, i);
    ascr301::Particle p{};
    std::memcpy(static_cast<void*>(&p), entry, pool->entry_size < sizeof p ? pool->entry_size : sizeof p);
    out.push_back(p);
    i = entry->next;
  }
  return out;
}

void prims_clear() {
  sys_arena_select();  // the frame's packet arena, as the frame start takes it
  prim_lists_init();
}

uint32_t bucket_records(uint32_t bucket) {
  const PrimList& l = g_PrimLists[kPrimListMain];
  const uint32_t* words = emu::to_ptr<uint32_t>(l.current);
  // The walk also ends at the next bucket's own word: for bucket 2 that is current + 12.
  const uint32_t next_bucket = l.current + 4 * (bucket + 1);
  uint32_t n = 0;
  for (uint32_t link = words[bucket]; link && link != next_bucket && n < 4096; ++n)
    link = *emu::to_ptr<uint32_t>(link) & ~kPrimLinkFlag;
  return n;
}

namespace {
std::vector<GameObject*> g_owners;
}  // namespace

GameObject* body_owner(const std::vector<uint8_t>& numbers, uint32_t entries, const Vec4& at,
                       int16_t height) {
  GameObject* o = obj_create(ObjectCreateParams{6, 0, 0, 1, 0, 0, 0});
  if (!o) return nullptr;
  o->position = at;
  auto* specs = static_cast<uint32_t*>(emu::console_static_bytes(4 * (entries + 1), 16));
  // The height fills the upper half: 16 gives 0x0010803f.
  for (uint32_t k = 0; k < entries; ++k)
    specs[k] = uint32_t(uint16_t(height)) << 16 | 0x8000u | 63u;  // joint 63: not in the model
  // The extra byte keeps the request above zero when numbers is empty.
  auto* list = static_cast<uint8_t*>(emu::console_static_bytes(uint32_t(numbers.size()) + 1, 16));
  if (!numbers.empty()) std::memcpy(list, numbers.data(), numbers.size());
  auto* lists = static_cast<uint32_t*>(emu::console_static_bytes(4, 16));
  lists[0] = emu::to_addr(list);
  o->effect_params[0] = uint8_t(numbers.size());
  o->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(specs));
  o->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(lists));
  g_owners.push_back(o);
  return o;
}

void owners_free() {
  for (GameObject* o : g_owners) obj_destroy(o);
  g_owners.clear();
  obj_remove_marked_all();
}

}  // namespace a301test
