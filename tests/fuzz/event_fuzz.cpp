// libFuzzer target over event data blocks (resource types 28 and 37). The block is placed so that
// it ends where the console address space has a gap: any read past its end faults. A block the
// registration accepts is played as event E-A for up to a few hundred frames, each frame's
// script pass having to end (a pass that does not is a timeout).
//
// The world is the program's own: its start-up (tests/support/program_startup.h) gives the
// descriptor rows, class routines, trigger handlers, memory map and heaps. On it the target
// builds what an area load would bring: a model for the room characters (class 3), which the
// actor lists cast, and the player's model and sequence player, so that the actor commands, the
// motion and sequence tables and the focus keys reach real objects.
#include <cstdint>
#include <cstring>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fixtures/fixtures.h"
#include "game/event/event_player.h"
#include "game/flow/flow_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/bgm_tables.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxBlock = 0x4000;
constexpr uint32_t kMaxFrames = 400;
constexpr uint32_t kHeapBytes = 0x100000;
constexpr uint8_t kRoomCharacter = 3;
constexpr uint8_t kRoomCharacterKey = 0;  // the load key room characters are made with
// 0: the start-up's area; the intro's, the face sequence's, one with a 'T' event of letter A.
constexpr uint16_t kAreas[4] = {0, 0x102, 0x103, 0x70c};
constexpr uint32_t kFirstEventSeen = 256;  // the seen flag of "E102A"

struct World {
  uint16_t start_area = 0;
  void* heap = nullptr;
  uint32_t model_chunk = 0;
  bool ready = false;
};

// Three parts on a three-joint skeleton: enough for the part and weapon commands to pick.
uint32_t place_model_chunk() {
  fixture::ModelChunkSpec spec;
  spec.parts = {fixture::ModelPartSpec{}, fixture::ModelPartSpec{}, fixture::ModelPartSpec{}};
  spec.joints = {{255, 2, 0, 0, 0}, {0, 2, 0, 1, 0}, {1, 2, 0, 1, 0}};
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  void* at = emu::console_static_bytes(uint32_t(bytes.size()), 16);
  if (at == nullptr) return 0;
  std::memcpy(at, bytes.data(), bytes.size());
  const uint32_t chunk = emu::to_addr(at);
  return model_chunk_check(chunk, uint32_t(bytes.size())) ? chunk : 0;
}

// The character load's slot of a sequence player.
constexpr uint32_t kSequenceSlotBytes = 128;

// The player's model in its own record, and its body and face sequence players in their slots,
// as the character's load makes them.
void model_the_player(uint32_t chunk) {
  GameObject& player = game_player();
  Model* model = pl_static_model();
  const uint32_t need = model_buffer_size(chunk);
  void* buffer = emu::console_static_bytes(need, 16);
  auto* slots = static_cast<uint8_t*>(emu::console_static_bytes(2 * kSequenceSlotBytes, 16));
  if (model == nullptr || buffer == nullptr || slots == nullptr) return;
  model_init(model, chunk, nullptr, emu::to_addr(buffer), 0);
  player.model = model;
  auto* body = reinterpret_cast<SequencePlayer*>(slots);
  seq_init(body);
  seq_init(reinterpret_cast<SequencePlayer*>(slots + kSequenceSlotBytes));
  player.sequence = body;
}

World& world() {
  static World w = [] {
    World made;
    if (!test::program_startup().started) return made;
    made.start_area = g_AreaState.area;
    // An event's music waits in the player's task for its streams; this harness runs the player
    // outside a task, so its events have no music.
    static const BgmEventRow kNoRows[1] = {};
    bgm_use_event_rows(kNoRows, 0);
    made.heap = emu::console_static_bytes(kHeapBytes, 16);
    made.model_chunk = place_model_chunk();
    if (made.heap == nullptr || made.model_chunk == 0) return made;
    asset_register(made.model_chunk, 132, kRoomCharacter, kAssetAny, kAssetAny, 0,
                   kRoomCharacterKey);
    model_the_player(made.model_chunk);
    made.ready = true;
    return made;
  }();
  return w;
}

// What an area load starts over: the objects, the game heap, the words and the event player.
void new_area(const World& w) {
  obj_manager_init();
  heap_init(game_heap(), w.heap, kHeapBytes);
  screfc_reset();
  state_word_0() = state_word_a() = 0;
  for (uint32_t s = 0; s < kPauseSourceCount; ++s) pause_source_clear(s, ~0u);
  progress_init();
  obj_player_set(&game_player());
  event_area_reset();
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxBlock) return 0;
  const World& w = world();
  if (!w.ready) __builtin_trap();  // the start-up failed: nothing would be fuzzed
  // Byte 0: bit 0 the list ('E' or 'T'); bits 1-2 the area (the start-up's, or one whose events
  // the player has rules of its own for); bit 3 the skip button held from the first frame a
  // skip is allowed, with the area's first event seen in an earlier game. The rest is the block.
  const uint8_t kind = data[0] & 1;
  const uint16_t area = kAreas[(data[0] >> 1) & 3];
  const bool skip = data[0] & 8;
  ++data;
  --size;
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~3u;
  const uint32_t length = kRegionEnd - at;
  uint8_t* block = emu::to_ptr<uint8_t>(at);
  std::memset(block, 0, length);
  std::memcpy(block, data, size);
  g_AreaState.area = area ? area : w.start_area;
  new_area(w);
  if (skip) {
    game_flag_set(kFirstEventSeen);
    game_flag_take_ever_copy();
  }
  kind ? event_add_t_block(at, length) : event_add_e_block(at, length);
  event_set_kind(kind);
  event_set_letter(0);
  state_word_a() |= kEventRequest;
  for (uint32_t f = 0; f < kMaxFrames; ++f) {
    g_Pad.views[0].pressed =
        skip && progress().event_frame >= kEventSkipFrom ? kEventSkipButton : 0;
    event_player_frame();
    if (progress().player_state == kEventIdle) break;
  }
  return 0;
}
