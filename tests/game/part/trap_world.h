#pragma once
// The part world with an effect pool and the effect data the traps' effects are made of, the
// sound requests of the frame and a player that can be placed.
#include <cstring>
#include <vector>

#include "class/c_system.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/sound/sound_manager.h"
#include "part_world.h"

namespace parttest {

class TrapWorld : public PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    g_System.resident_top = 0x1000000;
    // Empty data tables with the core families, as the game's start-up leaves them: each case
    // registers its own data.
    effect_register_families();
    effect_pool_build(512);
    const std::vector<uint8_t> blob =
        fixture::effect_blob(std::vector<std::vector<fixture::EffectFrame>>(
            4, {fixture::EffectFrame{0, 250}, fixture::EffectFrame{0, 1, true}}));
    for (const auto& [bank, entry] : banks_) {
      auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
      std::memcpy(at, blob.data(), blob.size());
      effect_register_data(emu::to_addr(at), bank, entry, uint32_t(blob.size()));
    }
    sound_manager().request_count = 0;
    player->position = Vec4{0, 0, 0, 1};
  }

  // The effects of the pool whose id is `id`.
  static std::vector<EffectInstance*> effects(EffectId id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id && !(e->flags & kEffectKillAfter)) out.push_back(e);
    return out;
  }
  // Every effect of the pool ended; the pool keeps its data.
  static void effects_clear() {
    while (EffectInstance* e = g_EffectManager.active_head.get()) effect_kill(e);
  }
  static void effects_step(uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) effect_update_all(0);
  }
  // The sound requests of `id` since the last clear.
  static uint32_t sounds(uint32_t id) {
    const SoundManager& m = sound_manager();
    uint32_t n = 0;
    for (uint32_t i = 0; i < m.request_count; ++i) n += m.requests[i].id == id;
    return n;
  }
  static void sounds_clear() { sound_manager().request_count = 0; }
  static std::vector<PartObject*> parts_of(uint8_t kind) {
    std::vector<PartObject*> out;
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == kind) out.push_back(static_cast<PartObject*>(o));
    return out;
  }

 private:
  // The banks and entries of the traps' effects, the persistent banks first.
  static constexpr std::pair<uint8_t, uint8_t> banks_[] = {
      {0x00, 0}, {0x02, 0}, {0x25, 2}, {0x2c, 1}, {0x2c, 5}};
};

}  // namespace parttest
