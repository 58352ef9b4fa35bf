#pragma once
// Pause sources and the freeze word. Four sources (M, E, V, P) each keep their own bits in the
// system object's SystemFreeze; the freeze word that the frame's modules read is always their
// OR. Every change to a source goes through these two calls, so the word can never drift from
// its sources.
#include <cstdint>

#include "class/c_system.h"

enum PauseSource : uint32_t { kPauseM, kPauseE, kPauseV, kPauseP, kPauseSourceCount };

// Which of the system object's eight general words hold the game's further state words.
inline constexpr uint32_t kGeneralStateC = 0;    // state word C: cleared at game start
inline constexpr uint32_t kGeneralSwitch = 1;    // the switch word
inline constexpr uint32_t kGeneralFlagWord = 2;  // further flag word: 0x400000 stops CLUT uploads

inline uint32_t& sys_state_c() { return g_System.general[kGeneralStateC]; }

// The game code's names of the flag words: state word 0 is SystemStateA (event flag bank 0),
// state word A is SystemStateB (bank 1: an event playing, the camera cut), state word B the
// freeze word (bank 2), which only the pause sources below write.
inline uint32_t& state_word_0() { return g_System.state_a; }
inline uint32_t& state_word_a() { return g_System.state_b; }
inline uint32_t state_word_b() { return g_System.freeze[0]; }
inline uint32_t& sys_switch_word() { return g_System.general[kGeneralSwitch]; }
inline uint32_t& sys_further_flag_word() { return g_System.general[kGeneralFlagWord]; }

// Sets or clears `bits` of one source and recomputes the freeze word. An unknown source changes
// nothing (reported once).
void pause_source_set(uint32_t source, uint32_t bits);
void pause_source_clear(uint32_t source, uint32_t bits);
inline uint32_t pause_source(uint32_t source) {
  return source < kPauseSourceCount ? g_System.freeze[1 + source] : 0;
}
