// The light ranking: the four strongest lights of a query, in falling order.
#include "game/stage/light.h"
#include "game/stage/lighting.h"

// With strengths at 0, only lights stronger than 0 can enter.
void light_rank_reset(float key) {
  LightManager& m = g_LightManager;
  for (int i = 0; i < kLightSlots; ++i) {
    m.rank[i] = LightRank{key, 0.0f};
    m.ranked[i] = nullptr;
    m.slot[i].light.kind = 0;
    m.slot[i].light.flags = 0;
  }
}

// The first test ensures that the search ends inside the array. Inserting 5 into 9, 5, 2, 0 gives
// 9, 5, 5, 2. The light is kept by pointer, so its record must outlive the ranking's use.
void light_rank_insert(const LightRecord* light, float key, float strength) {
  LightManager& m = g_LightManager;
  if (!(strength > m.rank[kLightSlots - 1].strength)) return;
  int at = 0;
  while (!(m.rank[at].strength < strength)) ++at;
  for (int i = kLightSlots - 1; i > at; --i) {
    m.rank[i] = m.rank[i - 1];
    m.ranked[i] = m.ranked[i - 1];
  }
  m.rank[at] = LightRank{key, strength};
  m.ranked[at] = light;
}
