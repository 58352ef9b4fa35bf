#include "game/area_control/area_file_hooks.h"

#include <array>

#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

bool flags_set(std::initializer_list<uint32_t> flags) {
  for (uint32_t f : flags)
    if (!game_flag_test(f)) return false;
  return true;
}

// In each hook the last value is the area's own file in the built-in table, so a hook only
// switches between two or three versions of the area's data.
void hook_102(const AreaState&, uint16_t* file) {
  if (flags_set({256, 313, 361}))
    *file = 90;
  else if (flags_set({256, 313}))
    *file = 963;
  else
    *file = 804;
}
void hook_201(const AreaState&, uint16_t* file) { *file = flags_set({270, 259}) ? 170 : 363; }
void hook_203(const AreaState&, uint16_t* file) { *file = game_flag_test(288) ? 539 : 599; }
void hook_309(const AreaState&, uint16_t* file) { *file = flags_set({286, 287, 276}) ? 200 : 388; }
void hook_504(const AreaState&, uint16_t* file) { *file = flags_set({306, 308}) ? 328 : 620; }
void hook_805(const AreaState& area, uint16_t* file) {
  *file = area.door == 1 || area.door == 2 ? 704 : 700;
}
void hook_d01(const AreaState&, uint16_t* file) {
  if (flags_set({379, 375}))
    *file = 64;
  else if (game_flag_test(379))
    *file = 74;
  else
    *file = 137;
}

constexpr uint32_t kEntries = kAreaFileHookStages * kAreaFileHooksPerStage;

constexpr uint32_t entry_of(uint16_t code) {
  return (code >> 8) * kAreaFileHooksPerStage + (code & 0xff);
}

constexpr std::array<AreaFileHook, kEntries> build() {
  std::array<AreaFileHook, kEntries> t{};
  t[entry_of(0x102)] = hook_102;
  t[entry_of(0x201)] = hook_201;
  t[entry_of(0x203)] = hook_203;
  t[entry_of(0x309)] = hook_309;
  t[entry_of(0x504)] = hook_504;
  t[entry_of(0x805)] = hook_805;
  t[entry_of(0xD01)] = hook_d01;
  return t;
}

constexpr std::array<AreaFileHook, kEntries> AreaFileHookTable = build();

}  // namespace

AreaFileHook area_file_hook_of(uint16_t area_code) {
  // The table is indexed by stage * 144 + area byte, but area bytes run to 255 and stage 15
  // exists: such codes would read a neighbouring stage's entry or past the table.
  const uint32_t stage = area_code >> 8;
  const uint32_t area = area_code & 0xff;
  if (stage >= kAreaFileHookStages || area >= kAreaFileHooksPerStage) return nullptr;
  return AreaFileHookTable[entry_of(area_code)];
}

void area_load_hook(AreaState* area, uint16_t* file_number) {
  if (!area || !file_number) return;
  if (AreaFileHook hook = area_file_hook_of(area->area)) hook(*area, file_number);
}
