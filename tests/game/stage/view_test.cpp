/*
 * Tests the view object's draw lists, view packet and model hooks on the DMA chains themselves,
 * not on return values alone. The fixture sets up fresh console memory and a view object;
 * begin_frame then picks a buffer, restarts its ordering table and links that buffer's emptied
 * lists into it. Tests insert small chains after that and follow the tags from the table's head to
 * see what the channel would visit, in which order. The packet test goes further and sends the
 * table, then reads VU1 memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/camera/camera.h"
#include "game/camera/camera_view.h"
#include "game/menu/menu_services.h"
#include "game/stage/draw_lists.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

uint32_t addr(const void* p) { return emu::to_addr(p); }

// The tags the DMA visits from `at`, following cnt, next and end tags as the channel does.
std::vector<uint32_t> walk(uint32_t at) {
  std::vector<uint32_t> seen;
  // The bound turns a chain that loops back on itself into a test failure instead of a hang.
  for (int n = 0; n < 20000; ++n) {
    seen.push_back(at);
    const DmaTag& t = *emu::to_ptr<DmaTag>(at);
    switch (t.id()) {
      case DmaTagId::Cnt:
        // A cnt tag's data sits right behind it, so the next tag is qwc + 1 quadwords on: the view
        // packet's head, with qwc 19, leads to a tag 320 bytes later.
        at += 16 * (t.qwc() + 1);
        break;
      case DmaTagId::Next:
        at = t.addr();
        break;
      case DmaTagId::End:
        return seen;
      default:
        ADD_FAILURE() << "unexpected tag at " << at;
        return seen;
    }
  }
  ADD_FAILURE() << "chain does not end";
  return seen;
}

// What the walk visits between ordering-table layer `layer`'s head tag and the next layer's.
std::vector<uint32_t> layer_of(const std::vector<uint32_t>& seen, uint32_t buffer, uint32_t layer) {
  DmaTag* table = ot_table(buffer);
  auto from = std::find(seen.begin(), seen.end(), addr(&table[layer]));
  auto to = std::find(seen.begin(), seen.end(), addr(&table[layer + 1]));
  // An empty result means either an empty layer or head tags that are absent or out of order, so
  // callers compare against an exact, nonempty content.
  if (from == seen.end() || to == seen.end() || to < from) return {};
  return std::vector<uint32_t>(from + 1, to);
}

// A two-tag chain in console memory: a cnt tag with no data and its closing end tag.
struct Chain {
  DmaTag* first;
  DmaTag* closing;
};
Chain make_chain() {
  // The 32 bytes are two 16-byte tags from the packet arena. Tests therefore call begin_frame,
  // which selects the arena, before they make a chain.
  auto* t = static_cast<DmaTag*>(sys_packet_alloc(32));
  t[0] = DmaTag{}.with_id(DmaTagId::Cnt);
  // The end tag is a placeholder: linking the chain into a list turns it into a next tag that
  // leads to whatever the slot led to before.
  t[1] = DmaTag{}.with_id(DmaTagId::End);
  return {&t[0], &t[1]};
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_clear_all();
    ot_begin_frame(0);
    view = view_object();
    ASSERT_NE(view, nullptr);
    // The services go in before scr_view_init, so the camera reset is available while the view is
    // being set up.
    view_set_services(&kServices);
    scr_view_init(view);
    set = &view->draw_lists;
  }
  // Services and model hooks are global and outlive the fixture, so both are taken out before
  // another test starts from cleared memory.
  void TearDown() override {
    view_set_services(nullptr);
    model_set_view_hooks(nullptr);
  }
  // The frame's start as the system frame runs it for buffer n.
  void begin_frame(uint32_t n) {
    g_System.buffer_index = uint8_t(n);
    ot_begin_frame(n);
    sys_arena_select();
    // Comes after ot_begin_frame because it links the lists into the table; restarting the table
    // afterwards would drop those links.
    scr_draw_lists_frame(view, n);
  }

  static constexpr ViewServices kServices = {texanim_lists_init, cam_reset};
  ViewObject* view = nullptr;
  DrawListSet* set = nullptr;
};

// The slot is depth / 64 held to 0..1023: 32768 gives 512 and 65535 gives 1023, while 70000 would
// give 1093 and is held to 1023, and -1 to 0.
TEST_F(ViewTest, DepthPicksTheSlotDepthOverSixtyFourClampedToTheList) {
  struct Case {
    int32_t depth;
    uint32_t slot;
  } cases[] = {{0, 0}, {63, 0}, {64, 1}, {32768, 512}, {65535, 1023}, {-1, 0}, {70000, 1023}};
  for (const Case& c : cases) {
    // A new frame for each case empties the list. Several cases share slot 0 or 1023, and a chain
    // left there would make the closing tag lead to it and not to the next slot.
    begin_frame(0);
    Chain a = make_chain();
    draw_list0_insert(set, a.first, a.closing, c.depth);
    DmaTag* list = draw_list(set, 0, 0);
    EXPECT_EQ(list[c.slot].addr(), addr(a.first)) << c.depth;
    // The chain goes on to what the slot led to, the next slot.
    EXPECT_EQ(a.closing->id(), DmaTagId::Next) << c.depth;
    EXPECT_EQ(a.closing->addr(), addr(&list[c.slot + 1])) << c.depth;
    EXPECT_EQ(list[kDrawListSlots].id(), DmaTagId::Next);  // linked into the table, untouched
  }
}

TEST_F(ViewTest, EmptyFrameLinksTheCurrentBuffersThreeListsAtLayersEightFiveAndFour) {
  for (uint32_t buffer : {0u, 1u}) {
    begin_frame(buffer);
    const std::vector<uint32_t> seen = walk(addr(ot_table(buffer)));
    // Reaching the tag after the last layer shows that linking the lists did not cut the table
    // short.
    EXPECT_EQ(seen.back(), addr(&ot_table(buffer)[kOtLayers]));
    for (uint32_t k = 0; k < 3; ++k) {
      const std::vector<uint32_t> in_layer = layer_of(seen, buffer, kDrawListLayer[k]);
      // The set interleaves buffers within each list, so list k of a buffer is entry 2 * k +
      // buffer; list 2 of buffer 1 is entry 5.
      DmaTag* list = set->lists[2 * k + buffer];
      ASSERT_EQ(in_layer.size(), kDrawListTags) << buffer << " " << k;
      for (uint32_t i = 0; i < kDrawListTags; ++i)
        EXPECT_EQ(in_layer[i], addr(&list[i])) << buffer << " " << k << " " << i;
    }
    EXPECT_EQ(kDrawListLayer[0], 8u);
    EXPECT_EQ(kDrawListLayer[1], 5u);
    EXPECT_EQ(kDrawListLayer[2], 4u);
  }
}

// Depths 1000 and 1010 both fall in slot 15, and 60000 in slot 937. An insert goes in at the
// slot's head, so b comes before a; slots are walked in rising order, so the greater depth comes
// last.
TEST_F(ViewTest, ChainsOfOneSlotAreWalkedLastInsertedFirstAndSlotsFarToNear) {
  begin_frame(1);
  Chain a = make_chain(), b = make_chain(), near = make_chain();
  draw_list1_insert(set, a.first, a.closing, 1000);
  draw_list1_insert(set, near.first, near.closing, 60000);
  draw_list1_insert(set, b.first, b.closing, 1010);  // slot 15 as well
  const std::vector<uint32_t> seen = walk(addr(ot_table(1)));
  std::vector<uint32_t> in_layer = layer_of(seen, 1, 5);
  std::vector<uint32_t> chains;
  for (uint32_t at : in_layer)
    if (at == addr(a.first) || at == addr(b.first) || at == addr(near.first)) chains.push_back(at);
  EXPECT_EQ(chains, (std::vector<uint32_t>{addr(b.first), addr(a.first), addr(near.first)}));
  // Three chains of two tags each are added to the list's own tags.
  EXPECT_EQ(in_layer.size(), kDrawListTags + 6);
  // Buffer 1's list 1 is list 3; the other buffer's and the other lists are untouched.
  EXPECT_EQ(set->lists[3][15].addr(), addr(b.first));
  EXPECT_EQ(set->lists[2][15].addr(), addr(&set->lists[2][16]));
  EXPECT_EQ(layer_of(seen, 1, 8).size(), kDrawListTags);
  EXPECT_EQ(layer_of(seen, 1, 4).size(), kDrawListTags);
}

TEST_F(ViewTest, TheNextFrameOfABufferStartsWithEmptyLists) {
  begin_frame(0);
  Chain a = make_chain();
  draw_list2_insert(set, a.first, a.closing, 4096);
  // The frame on the other buffer follows the game's alternation; buffer 0's list is emptied only
  // when buffer 0 comes round again.
  begin_frame(1);
  begin_frame(0);
  const std::vector<uint32_t> seen = walk(addr(ot_table(0)));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), addr(a.first)), 0);
  EXPECT_EQ(layer_of(seen, 0, 4).size(), kDrawListTags);
}

TEST_F(ViewTest, BadInsertsAndAMissingSetChangeNothing) {
  begin_frame(0);
  Chain a = make_chain();
  draw_list0_insert(nullptr, a.first, a.closing, 100);
  draw_list0_insert(set, nullptr, a.closing, 100);
  draw_list0_insert(set, a.first, nullptr, 100);
  // Depth 100 selects slot 1, so its tag still leading to slot 2 shows that none of the three
  // refused inserts linked anything.
  EXPECT_EQ(set->lists[0][1].addr(), addr(&set->lists[0][2]));
  // Lists are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(draw_list(set, 3, 0), nullptr);
  scr_draw_lists_frame(nullptr, 0);
  scr_view_send(nullptr);
  scr_view_init(nullptr);
}

TEST_F(ViewTest, SetUpWritesTheHeadWordsAndResetsTheViewObjectsCamera) {
  EXPECT_EQ(set->head[0], 4000u);
  EXPECT_EQ(set->head[1], 3000u);
  EXPECT_EQ(set->head[2], 122u);
  // The view object is in console memory and its camera is the game camera, reset.
  EXPECT_NE(addr(view), 0u);
  // Comparing addresses, not values, shows that the camera code works on the view object's own
  // storage and not on a copy.
  EXPECT_EQ(cam_game_camera(), &view->camera);
  EXPECT_EQ(view->camera.focal_length, cam_default_focal());
  EXPECT_EQ(&cam_view_matrices(), &view->matrices);
}

TEST_F(ViewTest, ViewBuildWritesTheViewObjectsMatricesAndLeavesTheSparesIdentity) {
  Mat4 id;
  Vu0IdentityMatrix(id);
  Camera* c = cam_game_camera();
  // Eye and target differ only in z, 500 apart, so the camera looks straight along +z. Setting the
  // mode is the only call before the matrices are checked, so it has to rebuild them.
  c->eye = Vec4{100, 200, 300, 1};
  c->target = Vec4{100, 200, 800, 1};
  cam_set_mode(c, 0);
  EXPECT_NE(view->matrices.world_to_screen, id);
  EXPECT_NE(view->matrices.clip, id);
  EXPECT_EQ(view->matrices.spare[0], id);
  EXPECT_EQ(view->matrices.spare[1], id);
  EXPECT_EQ(view->matrices.identity, id);
}

TEST_F(ViewTest, ViewPacketLoadsTheMatricesAndFogIntoVu1AtTheTailOfLayerZero) {
  for (uint32_t buffer : {0u, 1u}) {
    // Clearing VU1 each round keeps buffer 0's values from passing for those of buffer 1's packet.
    EmuVu1Reset();
    begin_frame(buffer);
    Chain first = make_chain();
    // Something must already be in layer 0 for the test to tell the tail from the head.
    ot_link_chain_cur(first.first, first.closing, 0);
    ViewMatrices& m = view->matrices;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // Each element gets its own value, negated in the second matrix, so a transposed row or
        // swapped matrix shows: row 2, column 3 is 24 here and -24 there.
        m.clip.row[r][c] = float(10 * r + c + 1);
        m.world_to_screen.row[r][c] = float(-(10 * r + c + 1));
      }
    view->fog_distance = 0.65f;
    scr_view_send(view);
    const ViewPacket& p = view->packets[buffer];
    const std::vector<uint32_t> seen = walk(addr(ot_table(buffer)));
    EXPECT_EQ(layer_of(seen, buffer, 0),
              (std::vector<uint32_t>{addr(first.first), addr(first.closing), addr(&p.head),
                                     addr(&p.end)}));
    sys_ot_send(buffer);
    const EmuVu1Memory& vu = EmuVu1();
    // VU1 memory is held as integer words, so the bits are copied into a float, not converted.
    auto f = [&](uint32_t qw, int lane) {
      float v;
      std::memcpy(&v, &vu.data[qw][lane], 4);
      return v;
    };
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        // The 16 quadwords from 0x3f0 are four matrices of four rows: clip, world to screen, then
        // the two spares, ending at 0x3ff, the last quadword of VU1 data memory.
        EXPECT_EQ(f(0x3f0 + r, c), m.clip.row[r][c]);
        EXPECT_EQ(f(0x3f4 + r, c), m.world_to_screen.row[r][c]);
        EXPECT_EQ(f(0x3f8 + r, c), r == c ? 1.0f : 0.0f);  // the spares: identity
        EXPECT_EQ(f(0x3fc + r, c), r == c ? 1.0f : 0.0f);
      }
    EXPECT_EQ(f(0x3ee, 0), 0.0f);
    EXPECT_EQ(f(0x3ee, 3), 0.65f);
  }
}

TEST_F(ViewTest, PacketsStartWithFogOneAndTheFixedCodes) {
  for (const ViewPacket& p : view->packets) {
    EXPECT_EQ(p.head.id(), DmaTagId::Cnt);
    // 19 quadwords: one of setup codes, 16 of matrices, one holding the fog unpack and one of fog.
    EXPECT_EQ(p.head.qwc(), 19u);
    EXPECT_EQ(p.head.hi, 0u);  // NOP, NOP
    // Base and offset make VIF1 alternate between 0x288 and 0x338. With 0xb0 quadwords each, the
    // second area ends at 0x3e8, below the fog at 0x3ee and the matrices.
    EXPECT_EQ(VifCode{p.setup[0]}, VifCode::make(VifCmd::Base, 0x288));
    EXPECT_EQ(VifCode{p.setup[1]}, VifCode::make(VifCmd::Offset, 0xb0));
    EXPECT_EQ(VifCode{p.setup[2]}, VifCode::make(VifCmd::Itop, 0x3ee));
    EXPECT_EQ(VifCode{p.setup[3]}.format(), VifFormat::V4_32);
    EXPECT_EQ(VifCode{p.setup[3]}.unpack_num(), 16u);
    EXPECT_EQ(VifCode{p.setup[3]}.addr(), 0x3f0u);
    EXPECT_EQ(VifCode{p.fog_unpack[3]}.unpack_num(), 1u);
    EXPECT_EQ(VifCode{p.fog_unpack[3]}.addr(), 0x3eeu);
    EXPECT_EQ(p.fog.w, 1.0f);
    EXPECT_EQ(p.end.id(), DmaTagId::End);
  }
}

// The hooks take no view or set, so they must find the current view and buffer themselves: with
// buffer 1 begun, the insert lands in entry 1, which is list 0 of that buffer.
TEST_F(ViewTest, ModelHooksInsertIntoListZeroAndReadTheViewAndFog) {
  const ModelViewHooks* hooks = model_view_hooks();
  ASSERT_NE(hooks, nullptr);
  begin_frame(1);
  Chain a = make_chain();
  hooks->list0_insert(a.first, a.closing, 65535);
  EXPECT_EQ(set->lists[1][1023].addr(), addr(a.first));
  view->fog_colour = 0x508064;
  view->fog_distance = 1.27f;
  view->matrices.world_to_view.row[3].z = 42.0f;
  EXPECT_EQ(hooks->fog_colour(), 0x508064u);
  EXPECT_EQ(hooks->fog_scale(), 1.27f);
  EXPECT_EQ(hooks->world_to_view()->row[3].z, 42.0f);
  EXPECT_EQ(hooks->view_to_screen(), &view->matrices.view_to_screen);
}

}  // namespace
