// Which solver steps a grid: by the owner's class and kind, and for the player-side garments
// by the area and the running event, chosen anew every step.
#include "class/c_cloth.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"

namespace {

using Solver = void (*)(ClothGrid*);
// Indexed by ClothSolver.
constexpr Solver kSolvers[] = {nullptr,        cloth_solver_a, cloth_solver_b, cloth_solver_c,
                               cloth_solver_d, cloth_solver_e, cloth_solver_f, cloth_solver_g,
                               cloth_solver_h, cloth_solver_i, cloth_solver_j, cloth_solver_k};
static_assert(sizeof(kSolvers) / sizeof(kSolvers[0]) == size_t(ClothSolver::K) + 1);

constexpr uint16_t kEventArea = 0x201;
constexpr uint8_t kEventNumber = 3;
constexpr uint16_t kEventLastFrame = 3250;  // the event-bound solver runs below this frame
constexpr uint16_t kAreaStill = 0xC03;
constexpr uint16_t kAreaStillB = 0x70D;
constexpr uint16_t kAreaStillC = 0x910;

// The player-side garments other than the player's main one. Area 0xC03 always holds them to
// the skin; the two other still areas do so only for class 0.
ClothSolver player_side(bool companion) {
  const uint16_t area = scene_area_code();
  if (area == kEventArea) {
    const EventClock e = scene_event_clock();
    const bool playing = (g_System.state_b & kClothStateBEventPlaying) != 0;
    if (playing && e.number == kEventNumber && e.frame < kEventLastFrame) return ClothSolver::G;
    return ClothSolver::F;
  }
  if (area == kAreaStill) return ClothSolver::A;
  if (area == kAreaStillB || area == kAreaStillC)
    return companion ? ClothSolver::F : ClothSolver::A;
  return ClothSolver::F;
}

}  // namespace

ClothSolver cloth_select_solver(uint8_t cls, uint8_t kind) {
  switch (cls) {
    case 0:
      return kind == 0 ? ClothSolver::B : player_side(false);
    case 1:
      return kind == 0 ? ClothSolver::B : ClothSolver::A;
    case 2:
      switch (kind) {
        case 23:
        case 24:
          return ClothSolver::C;
        case 25:
          return ClothSolver::D;
        case 26:
          return ClothSolver::E;
        case 43:
          return ClothSolver::H;
        default:
          return ClothSolver::A;
      }
    case 3:
      switch (kind) {
        case 10:
          return ClothSolver::D;
        case 6:
          return ClothSolver::H;
        case 29:
          return player_side(true);
        default:
          return ClothSolver::None;
      }
    case 5:
      return kind == 191 ? ClothSolver::J : kind == 194 ? ClothSolver::K : ClothSolver::A;
    case 6:
      return kind == 20 ? ClothSolver::I : ClothSolver::A;
    default:
      return ClothSolver::A;
  }
}

void cloth_update(ClothGrid* grid) {
  if (grid == nullptr || grid->set == 0) return;
  const ClothSet* set = emu::to_ptr<const ClothSet>(grid->set);
  const Solver step = kSolvers[size_t(cloth_select_solver(set->cls, set->kind))];
  if (step != nullptr) step(grid);
}
