#pragma once
// The game's table of layered-controller callbacks. A controller's start, sample and blend words
// name entries of this one table (0 names none), so every function the object code hangs on a
// controller has a fixed slot here; the start-up binds each slot before any controller runs.
#include <cstdint>

#include "class/c_motion.h"

enum MotionCallbackSlot : uint32_t {
  kMotionCallbackNone = 0,
  kMotionCallbackWeaponReattach = 1,  // the hero's weapon-2 part back on its hand
  kMotionCallbackGripCapture = 2,     // type 3's hand pose captured after sampling
  kMotionCallbackGripHold = 3,        // type 3's hand held on the captured pose while blending
  kMotionCallbackEm0fBlend = 4,       // em0f's joint scale kept through a blend
  kMotionCallbackSlots,
};

// The controller's callback words, in their order.
inline constexpr uint32_t kMotionCallbackStartWord = 0;
inline constexpr uint32_t kMotionCallbackSampleWord = 1;
inline constexpr uint32_t kMotionCallbackBlendWord = 2;

// Puts fn in the slot and hands the table to the layered controllers.
void motion_callback_bind(MotionCallbackSlot slot, MotionLayerCallback fn);
// The controller's callback word `word` names the slot, with the user word beside it.
void motion_callback_set(MotionController* c, uint32_t word, MotionCallbackSlot slot,
                         uint32_t user);
// Clears the word when it names the slot; another slot stays.
void motion_callback_clear(MotionController* c, uint32_t word, MotionCallbackSlot slot);
