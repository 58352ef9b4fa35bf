#pragma once
// The second stone fighter (enemy kind 0x18) before its own code exists: its target-state test
// and its capture test, which its parts ask, are only recorded and answer 0.
#include <cstdint>

struct GameObject;

uint8_t em18_target_condition(GameObject* enemy);
int32_t em18_grab_start(GameObject* part);

struct Em18PendingCalls {
  uint32_t target_tests = 0;
  uint32_t grab_tries = 0;
};
Em18PendingCalls& em18_pending_calls();
