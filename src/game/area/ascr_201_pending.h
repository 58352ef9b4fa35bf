#pragma once
// A stand-in for the attached-part joint hanging that the stage-2 rooms call before that
// service exists: it records what it was asked.
#include <cstdint>

struct GameObject;

// Hangs the part's model on the owner's model at the joint record of that row.
void wp14_attach_joint(GameObject* owner, GameObject* part, uint32_t row);

struct Stage2PendingCalls {
  uint32_t attaches = 0;
  uint32_t last_attach_row = 0;
  GameObject* last_attach_part = nullptr;
};
Stage2PendingCalls& stage2_pending_calls();
