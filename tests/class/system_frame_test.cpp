/*
 * Runs whole host frames of the system object and checks what they leave behind: the ordering
 * table, the packet arena, the root task's progress and the order of the service hooks.
 * walk_layers follows the DMA chain of one buffer and sorts its packets into layers, and classify
 * names each packet by its first register. Root tasks and hooks report through globals, which
 * SetUp or the test resets. The first host frame is a bare sys_frame_end, which makes the arena
 * usable; each later one is host_frame, which toggles the buffer index first, so the table just
 * built is that of g_System.buffer_index.
 */
#include <cstring>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_prim_list.h"
#include "emu/gs/gs_registers.h"
#include "system_fixture.h"

namespace {

// What one packet of a walked ordering table is.
enum class Item { DrawEnv, FrameNoAlpha, FrameAlpha, Marker, Other };

struct Walked {
  Item item;
  uint32_t marker = 0;  // the layer a marker names
  uint32_t address = 0;
};

uint64_t load64(uint32_t address) {
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(address), 8);
  return v;
}

// The first A+D register of a packet whose data starts with a GIF tag.
Walked classify(uint32_t tag_address, uint32_t qwc) {
  Walked w{Item::Other, 0, tag_address};
  // One quadword holds just the GIF tag, with no register behind it to read.
  if (qwc < 2) return w;
  // Skips the 16-byte DMA tag and the 16-byte GIF tag. In an A+D quadword the low 8 bytes are the
  // value and the next byte is the register number.
  const uint32_t data = tag_address + 32;
  const uint8_t reg = uint8_t(load64(data + 8));
  const uint64_t value = load64(data);
  if (reg == gsreg::kRenderCommand && GsRenderCommand{value}.command() == 12) {
    w.item = Item::Marker;
    w.marker = GsRenderCommand{value}.p();
  } else if (reg == gsreg::kFrame_1 && qwc == 3) {
    // A set FBMSK bit blocks writing, so 0xff000000 protects the alpha byte. The packet size tells
    // a lone FRAME packet from a drawing environment, which also begins with FRAME.
    w.item = GsFrame{value}.fbmsk() == 0xff000000 ? Item::FrameNoAlpha : Item::FrameAlpha;
  } else if (reg == gsreg::kFrame_1 && (qwc == 14 || qwc == 9)) {
    w.item = Item::DrawEnv;
  }
  return w;
}

// Walks the table of buffer n as the DMA channel would, splitting it into the 32 layers.
std::vector<std::vector<Walked>> walk_layers(uint32_t n) {
  std::vector<std::vector<Walked>> layers(kOtLayers);
  const uint32_t table = emu::to_addr(ot_table(n));
  uint32_t pos = table;
  int layer = -1;
  // The bound ends the walk if links form a loop.
  for (int guard = 0; guard < 100000; ++guard) {
    // Each layer has a 16-byte head in the table. Reaching head n switches to layer n, and packets
    // linked outside the table count for that layer until the walk meets another head.
    if (pos >= table && pos < table + 16 * kOtLayers && (pos - table) % 16 == 0)
      layer = int((pos - table) / 16);
    const DmaTag tag{load64(pos), 0};
    // A tag without data is a mere link and is not recorded.
    if (tag.qwc() && layer >= 0) layers[layer].push_back(classify(pos, tag.qwc()));
    switch (tag.id()) {
      case DmaTagId::Cnt:
        // Data follows the tag directly, so 3 quadwords put the next tag 64 bytes on.
        pos += 16 * (tag.qwc() + 1);
        break;
      case DmaTagId::Next:
        pos = tag.addr();
        break;
      case DmaTagId::End:
        return layers;
      default:
        ADD_FAILURE() << "unexpected tag " << tag.describe();
        return layers;
    }
  }
  ADD_FAILURE() << "the table does not end";
  return layers;
}

int g_root_runs = 0;
uint32_t g_root_run_frame = 0;
bool g_filter_called = false;

// A root task that links one chain of its own into layer 20 and puts a register record into
// lists B and C every frame.
void linking_root(void*) {
  for (;;) {
    ++g_root_runs;
    g_root_run_frame = g_System.frame_count;
    PktQueueRenderCommand(20, 7, 0, 0, 0);
    for (PrimListId id : {kPrimListB, kPrimListC}) {
      // The allocation gives null when the arena is full; the record is then left out.
      if (auto* r = static_cast<uint32_t*>(sys_packet_alloc(16))) {
        r[1] = 0x04100000 | gsreg::kTexflush;
        prim_list_add(&g_PrimLists[id], r);
      }
    }
    // Hands control back until the next frame; without it the loop would keep the frame from
    // finishing.
    task_sleep(1);
  }
}

bool g_skip = false;

class SystemFrameTest : public test::SystemTest {
 protected:
  void SetUp() override {
    g_root_runs = 0;
    g_filter_called = false;
    g_skip = false;
    SysGameHooks h;
    h.boot_loop = linking_root;
    h.screen_filter_frame = [] { g_filter_called = true; };
    start(h);
    // Must follow start(), which sets the skip hook to null.
    sys_set_skip_draw_hook([] { return g_skip; });
  }
};

TEST_F(SystemFrameTest, LayersStartWithTheirMarkerAndLayerSixEndsWithTheAlphaFrame) {
  sys_frame_end();  // the host's first frame
  for (int f = 0; f < 3; ++f) {
    host_frame();
    const auto layers = walk_layers(g_System.buffer_index);
    for (uint32_t n = 0; n < 17; ++n) {
      ASSERT_FALSE(layers[n].empty()) << "layer " << n;
      const Walked& first = layers[n][0];
      switch (n) {
        case 0:
          EXPECT_EQ(first.item, Item::DrawEnv);
          ASSERT_GE(layers[0].size(), 2u);
          EXPECT_EQ(layers[0][1].item, Item::Marker);
          break;
        case 4:
        case 11:
          EXPECT_EQ(first.item, Item::FrameNoAlpha) << "layer " << n;
          ASSERT_GE(layers[n].size(), 2u);
          EXPECT_EQ(layers[n][1].item, Item::Marker);
          EXPECT_EQ(layers[n][1].marker, n);
          break;
        default:
          EXPECT_EQ(first.item, Item::Marker) << "layer " << n;
          EXPECT_EQ(first.marker, n);
      }
    }
    EXPECT_EQ(layers[6].back().item, Item::FrameAlpha);
    for (uint32_t n = 17; n < kOtLayers; ++n)
      for (const Walked& w : layers[n]) EXPECT_NE(w.item, Item::Marker) << "layer " << n;
  }
}

TEST_F(SystemFrameTest, ASkippedFrameLinksItsOwnPacketsAndTheTasksButNoTwoDimensionalDrawing) {
  struct Case {
    bool skip;
    size_t list_chains;  // in each of layers 6, 9, 12 and 15, besides marker and FRAME
  } cases[] = {{true, 0}, {false, 1}};
  // The skipped frame still runs the root task, whose records wait in lists B and C, so a count of
  // 0 in the four layers shows that the lists were not linked, not that they were empty.
  sys_frame_end();
  for (const Case& c : cases) {
    g_skip = c.skip;
    g_filter_called = false;
    const int runs = g_root_runs;
    host_frame();
    const auto layers = walk_layers(g_System.buffer_index);
    EXPECT_EQ(layers[0][0].item, Item::DrawEnv);
    size_t markers = 0;
    for (const auto& layer : layers)
      for (const Walked& w : layer) markers += w.item == Item::Marker;
    EXPECT_EQ(markers, 17u);
    EXPECT_EQ(layers[20].size(), 1u) << "the task's chain";
    EXPECT_EQ(g_root_runs, runs + 1);
    for (uint32_t n : {6u, 9u, 12u, 15u}) {
      size_t others = 0;
      for (const Walked& w : layers[n]) others += w.item == Item::Other;
      EXPECT_EQ(others, c.list_chains) << "skip " << c.skip << " layer " << n;
    }
    EXPECT_EQ(g_filter_called, !c.skip);
    // The set-up packets are taken from the arena either way, but filled only when drawn.
    ASSERT_NE(g_System.setup_packet_128, 0u);
    ASSERT_NE(g_System.setup_packet_64, 0u);
    // The upper half is the record's second word. start() cleared the memory, so a packet that was
    // taken but not filled still reads 0.
    const uint64_t record_word = load64(g_System.setup_packet_128) >> 32;
    EXPECT_EQ(record_word, c.skip ? 0u : uint64_t(0x04100000 | gsreg::kTest_1));
  }
}

TEST_F(SystemFrameTest, TheFirstHostFrameEndsOnlyAndTheRootTaskFirstRunsInTheSecondFrame) {
  ASSERT_EQ(g_TaskManager.slots[0].state, kTaskStartRequested);
  sys_frame_end();
  EXPECT_EQ(g_root_runs, 0);
  EXPECT_EQ(g_System.frame_count, 1u);
  // The first frame end made the arena valid for the first frame body.
  EXPECT_LT(g_System.packet_cursor, g_System.packet_end);
  host_frame();
  EXPECT_EQ(g_root_runs, 1);
  // The count is still 1 while tasks run, so it had not advanced before they did.
  EXPECT_EQ(g_root_run_frame, 1u) << "inside the second host frame's sys_frame";
  host_frame();
  EXPECT_EQ(g_root_runs, 2);
}

TEST_F(SystemFrameTest, AFullArenaSkipsTheFramePacketsAndMarkersWithAReportEach) {
  sys_frame_end();
  // A reserve that leaves 32 bytes per arena; it takes effect in a frame of index 0.
  sys_arena_reserve(kPacketAreaSize - 64);
  // host_frame toggles this to 0, the index at which the reserve takes effect, so table 0 is
  // walked below.
  g_System.buffer_index = 1;
  test::BoxRecorder boxes;
  host_frame();
  const auto layers = walk_layers(0);
  ASSERT_EQ(layers[0].size(), 1u);
  // A drawing environment has at least 9 quadwords and could not fit in 32 bytes, so its presence
  // shows that it does not depend on arena room. A marker needs 48 bytes with its two tags and is
  // dropped.
  EXPECT_EQ(layers[0][0].item, Item::DrawEnv);
  for (uint32_t n = 1; n < 17; ++n)
    for (const Walked& w : layers[n])
      EXPECT_TRUE(w.item != Item::Marker && w.item != Item::FrameAlpha &&
                  w.item != Item::FrameNoAlpha)
          << "layer " << n;
  EXPECT_GE(boxes.reports("class\\c_system", 1747), 2u);
  EXPECT_EQ(g_System.setup_packet_128, 0u);
}

struct HookLog {
  std::vector<std::string> calls;
};
// Global because the hooks are lambdas without captures. The root task logs here too, which places
// the tasks among the services.
HookLog g_hook_log;
void log_call(const char* what) { g_hook_log.calls.push_back(what); }

void logging_root(void*) {
  for (;;) {
    log_call("tasks");
    task_sleep(1);
  }
}

class SystemFrameOrderTest : public test::SystemTest {};

TEST_F(SystemFrameOrderTest, ServicesRunBeforeAndAfterTheTasksInTheirOrder) {
  SysGameHooks h;
  h.boot_loop = logging_root;
  h.bg_shown = [] { return true; };
  h.bg_frame_render = [] { log_call("bg"); };
  h.loader_service = [] { log_call("loader"); };
  h.shake_apply = [] { log_call("shake"); };
  h.draw_lists_frame = [](uint32_t b) { log_call(b ? "lists 1" : "lists 0"); };
  h.scroll_layers_reset = [] { log_call("scroll reset"); };
  h.overlay_frame = [] { log_call("overlay"); };
  h.fade_draw = [] { log_call("fade"); };
  h.view_send = [] { log_call("view"); };
  h.moji_frame = [] { log_call("moji"); };
  h.scroll_layers_run = [] { log_call("scroll run"); };
  h.anim_texture_step = [] { log_call("anim"); };
  h.screen_filter_frame = [] { log_call("filter"); };
  h.bgm_channel_update = [] { log_call("bgm"); };
  h.snd_frame = [] { log_call("snd"); };
  start(h);
  sys_frame_end();
  struct Case {
    uint32_t state_a;
    std::vector<std::string> want;
  } cases[] = {
      {0x80000000,
       {"bg", "loader", "shake", "lists 1", "scroll reset", "tasks", "overlay", "fade", "view",
        "moji", "scroll run", "anim", "filter", "bgm", "snd"}},
      {0,
       {"bg", "loader", "shake", "lists 0", "scroll reset", "tasks", "fade", "view", "moji",
        "scroll run", "anim", "filter", "bgm", "snd"}},
  };
  // Clearing the log first drops calls from earlier frames. The overlay is expected with the top
  // bit of state_a set and absent with 0, while the order of the rest stays the same.
  for (const Case& c : cases) {
    g_hook_log.calls.clear();
    g_System.state_a = c.state_a;
    host_frame();
    EXPECT_EQ(g_hook_log.calls, c.want);
  }
}

TEST_F(SystemFrameOrderTest, TheFrameCountdownStopsAtZero) {
  start();
  sys_frame_end();
  g_System.frame_countdown = 2;
  // The third frame starts at 0 and must leave it there; counting on would give -1.
  for (int32_t want : {1, 0, 0}) {
    host_frame();
    EXPECT_EQ(g_System.frame_countdown, want);
  }
}

}  // namespace
