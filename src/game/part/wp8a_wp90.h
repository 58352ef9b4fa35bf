#pragma once
// Two enemy weapons: the blade a foot soldier holds and throws (part kind 0x8a), and the chain
// weapon of a special enemy (kind 0x90), whose model joints hang as a joint chain with a hit
// volume on each.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct JointChain;

// The thrower's signal bits the held blade follows.
inline constexpr uint32_t kBladeRelease = 0x1;
inline constexpr uint32_t kBladeShow = 0x2;

// What the blade asks of its thrower, whose code sits above this folder; the start-up installs
// it. An empty entry gives no signal bits and no throw target (the blade then flies along the
// thrower's facing).
struct BladeThrowerLink {
  uint32_t (*signals)(GameObject* thrower) = nullptr;
  const Vec4* (*throw_target)(GameObject* thrower) = nullptr;
};
void wp8a_thrower_link_install(const BladeThrowerLink& link);

// The routine sets.
void wp8a_run(GameObject* part);
void wp90_run(GameObject* part);

// The chain reaching (on) or gone slack: a slack chain asked to reach only has its links'
// lengths and springs restored at once; from any other state it reaches over 12 frames. Nothing
// for a part without its chain.
void wp90_trail_set(GameObject* part, int32_t on);

// The chain weapon's joint chain, or null for another part or one whose set-up made none.
JointChain* wp90_chain(GameObject* part);
