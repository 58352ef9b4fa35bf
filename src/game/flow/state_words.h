#pragma once
// The system object's state words as the game flow names them: state word 0 (game-wide
// switches), state word A (the game's running state) and state word B (the pause mask, the OR
// of the four pause sources).
#include <cstdint>

#include "class/c_pause.h"
#include "class/c_system.h"

// The system object's eighth state word, beside state words 0, A, B and the four pause
// sources: state word C.
inline uint32_t& state_word_eighth() { return sys_state_c(); }

// State word 0.
inline constexpr uint32_t kS0GameRunning = 0x1;
inline constexpr uint32_t kS0ContinueLoaded = 0x8;
inline constexpr uint32_t kS0OverlayResetDue = 0x400;
inline constexpr uint32_t kS0ExtraMode = 0x1000;
inline constexpr uint32_t kS0SaveLoaded = 0x8000;
inline constexpr uint32_t kS0MovieSkippable = 0x40000;
inline constexpr uint32_t kS0LowestDifficulty = 0x20000000;
inline constexpr uint32_t kS0SubScreenUp = 0x40000000;
inline constexpr uint32_t kS0OverlayResetDone = 0x80000000;
inline constexpr uint32_t kS0TextureAreaBits =
    0x8000000 | 0x4000000 | 0x2000000 | 0x1000000 | 0x800000 | 0x400000;
inline constexpr uint32_t kS0FastPages = 0x20;

// State word A.
inline constexpr uint32_t kSAModes1314 = 0x4;
inline constexpr uint32_t kSAOneFramePause = 0x8;
inline constexpr uint32_t kSAPlayMode2 = 0x200;
inline constexpr uint32_t kSATimersStopped = 0x800;
inline constexpr uint32_t kSACountdownActive = 0x2000;
inline constexpr uint32_t kSAChallengeMode = 0x4000;
inline constexpr uint32_t kSAAreaWarp = 0x1000000;
inline constexpr uint32_t kSAInGameMenu = 0x8000000;
inline constexpr uint32_t kSAFilterPassOff = 0x10000000;
inline constexpr uint32_t kSACountdownHeld = 0x20000000;
inline constexpr uint32_t kSAEventRuns = 0x40000000;
inline constexpr uint32_t kSAAreaLoadCleared = 0x80000000;

// Pause bits and masks.
inline constexpr uint32_t kPausePlayerUpdate = 0x8000000;
inline constexpr uint32_t kPauseStageObjects = 0x200000;
inline constexpr uint32_t kPauseWorldUpdate = 0xff00000;
inline constexpr uint32_t kPauseOneFrame = 0x4ef00000;
inline constexpr uint32_t kPauseFullStop = 0xeff00000;
