#pragma once
// The kind-0xd1 bolt a warrior throws and the charging effect at the start of its throw, before
// the attached parts' own code exists: nothing is made, the calls are recorded.
#include <cstdint>

struct GameObject;

// The bolt for the owner (fast flag, joint); null when none was made.
GameObject* wpd1_spawn(GameObject* owner, uint32_t fast, uint32_t joint);
int32_t wpd1_effect_spawn(GameObject* owner);

struct Em13PendingCall {
  GameObject* owner;
  uint32_t fast, joint;
};
struct Em13PendingCalls {
  uint32_t bolts = 0;
  Em13PendingCall last_bolt{};
  uint32_t charges = 0;
  GameObject* charge_owner = nullptr;
};
Em13PendingCalls& em13_pending_calls();
