#pragma once
// Stands a test's code in for one entry of the state machine's routine tables while in scope;
// the frame routines reach it through the table, as they reach the real routine.
#include <array>
#include <functional>
#include <utility>

#include "game/player/player_states.h"

namespace pltest {

using Script = std::function<int32_t(GameObject*)>;

inline std::array<Script, kPlChoiceCount> g_choice_scripts;
inline std::array<Script, kPlStepCount> g_step_scripts;

template <uint32_t Id>
int32_t run_choice_script(GameObject* p) {
  return g_choice_scripts[Id](p);
}
template <uint32_t Id>
int32_t run_step_script(GameObject* p) {
  return g_step_scripts[Id](p);
}
template <size_t... I>
constexpr std::array<PlStateFn, sizeof...(I)> choice_trampolines(std::index_sequence<I...>) {
  return {run_choice_script<I>...};
}
template <size_t... I>
constexpr std::array<PlStateFn, sizeof...(I)> step_trampolines(std::index_sequence<I...>) {
  return {run_step_script<I>...};
}

// Swaps the routine for the script; the routine is put back when the object goes.
class ScriptedChoice {
 public:
  ScriptedChoice(uint32_t id, Script s) : id_(id) {
    static constexpr auto kTrampolines =
        choice_trampolines(std::make_index_sequence<kPlChoiceCount>{});
    g_choice_scripts[id] = std::move(s);
    old_ = pl_choice_routine_swap(id, kTrampolines[id]);
  }
  ~ScriptedChoice() { pl_choice_routine_swap(id_, old_); }
  ScriptedChoice(const ScriptedChoice&) = delete;
  ScriptedChoice& operator=(const ScriptedChoice&) = delete;

 private:
  uint32_t id_;
  PlStateFn old_;
};
class ScriptedStep {
 public:
  ScriptedStep(uint32_t id, Script s) : id_(id) {
    static constexpr auto kTrampolines = step_trampolines(std::make_index_sequence<kPlStepCount>{});
    g_step_scripts[id] = std::move(s);
    old_ = pl_step_routine_swap(id, kTrampolines[id]);
  }
  ~ScriptedStep() { pl_step_routine_swap(id_, old_); }
  ScriptedStep(const ScriptedStep&) = delete;
  ScriptedStep& operator=(const ScriptedStep&) = delete;

 private:
  uint32_t id_;
  PlStateFn old_;
};

}  // namespace pltest
