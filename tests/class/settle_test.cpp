#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_pchain.h"
#include "class/c_settle.h"
#include "pchain_skeleton.h"

namespace {

using namespace pchain_test;

constexpr uint32_t kStoreChunkAt = 0x00700000;

struct Record {
  uint16_t frame;
  uint8_t kind, cls, obj_kind, variant, count;
  std::vector<float> payload;
};

// A record list as a type-149 chunk holds it; lead bytes stand before it (16 for the default
// group).
std::vector<uint8_t> list_bytes(const std::vector<Record>& records, uint32_t lead) {
  std::vector<uint8_t> b(lead, 0xEE);
  for (const Record& r : records) {
    SettleRecord h{};
    h.frame = r.frame;
    h.kind = r.kind;
    h.size = uint32_t(r.payload.size() * 4);
    h.cls = r.cls;
    h.obj_kind = r.obj_kind;
    h.variant = r.variant;
    h.count = r.count;
    const size_t at = b.size();
    b.resize(at + sizeof h + h.size);
    std::memcpy(&b[at], &h, sizeof h);
    std::memcpy(&b[at + sizeof h], r.payload.data(), h.size);
  }
  return b;
}

uint32_t place(const std::vector<uint8_t>& b, uint32_t at = kStoreChunkAt) {
  if (!b.empty()) std::memcpy(emu::to_ptr<uint8_t>(at), b.data(), b.size());
  return at;
}

// The payload of a chain state: for each chain its positions, then its velocities, all lanes
// of point i of chain c set to base + 100 c + i (velocities negative).
std::vector<float> chain_state(const std::vector<uint32_t>& counts, float base) {
  std::vector<float> out;
  for (size_t c = 0; c < counts.size(); ++c)
    for (float sign : {1.0f, -1.0f})
      for (uint32_t i = 0; i < counts[c]; ++i)
        for (int lane = 0; lane < 4; ++lane) out.push_back(sign * (base + 100.0f * c + i));
  return out;
}

class SettleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(system_reset());
    install_scene();
    settle_store_init();
    model = skeleton(48, Vec4{0, -4, 0, 0});
  }
  void TearDown() override { physics_scene_install(nullptr); }
  PointChain* chain(uint8_t cls, uint8_t kind, uint8_t variant) {
    PointChain* c = emu::to_ptr<PointChain>(kChainAt);
    pchain_setup(c, kChainBufferAt, model, cls, kind, variant);
    pchain_simulate(c, 0);  // first use done
    return c;
  }
  float first_point_x(const PointChain* c, uint32_t chain_index) {
    const PointChainHeader* h = emu::to_ptr<PointChainHeader>(c->headers) + chain_index;
    return emu::to_ptr<Vec4>(h->positions)[0].x;
  }
  Model* model = nullptr;
};

TEST_F(SettleTest, ChunkCheckTakesOnlyListsInsideAndSlotsOfTheStore) {
  const std::vector<uint8_t> one = list_bytes({{5, 1, 5, 190, 0, 2, std::vector<float>(8)}}, 0);
  std::vector<uint8_t> past = one;
  past.pop_back();  // the payload runs one byte past the chunk
  std::vector<uint8_t> padded = one;
  padded.resize(one.size() + 8);  // fewer bytes than a header left over: padding
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t b1, b2, b3;
    bool ok;
  };
  const Case cases[] = {
      {"object group A, T list 7", one, 1, 0x17, 0x00, true},
      {"object group D", one, 1, 0x00, 0x30, true},
      {"object group 4", one, 1, 0x00, 0x40, false},
      {"list selector 2", one, 1, 0x20, 0x00, false},
      {"number 8", one, 1, 0x08, 0x00, false},
      {"payload past the chunk", past, 1, 0x00, 0x00, false},
      {"padding after the last record", padded, 1, 0x00, 0x00, true},
      {"empty list", {}, 1, 0x00, 0x00, true},
      {"default group, list 16 bytes in", list_bytes({{5, 1, 5, 190, 0, 2, {0, 0}}}, 16), 0, 0x01,
       0xff, true},
      {"default group shorter than its lead", std::vector<uint8_t>(8), 0, 0x00, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t at = place(c.bytes);
    EXPECT_EQ(settle_chunk_check(at, uint32_t(c.bytes.size()), c.b1, c.b2, c.b3), c.ok);
  }
}

// Class 5 kind 190 reads the default group and compares the variant; it has chains of 3 and 4
// points.
TEST_F(SettleTest, RecordOfTheCurrentFrameRestoresEveryChain) {
  const std::vector<uint32_t> counts = {3, 4};
  const std::vector<uint8_t> bytes = list_bytes(
      {
          {10, 0, 5, 190, 2, 2, chain_state(counts, 7000)},  // a cloth state: other kind
          {10, 1, 5, 190, 1, 2, chain_state(counts, 6000)},  // another variant
          {10, 1, 5, 190, 2, 1, chain_state(counts, 5000)},  // another chain count
          {10, 1, 5, 190, 2, 2, chain_state({3, 3}, 4000)},  // too short for the chains
          {10, 1, 5, 190, 2, 2, chain_state(counts, 1000)},
          {11, 1, 5, 190, 2, 2, chain_state(counts, 2000)},
      },
      16);
  const uint32_t at = place(bytes);
  ASSERT_TRUE(settle_chunk_check(at, uint32_t(bytes.size()), 0, 0x13, 0));
  settle_store_add(at, uint32_t(bytes.size()), 0, 0x13, 0);  // 'T' list, number 3
  struct Case {
    uint8_t list, number;
    uint16_t frame;
    float first;  // point 0 of chain 0 after the restore; 0 = left as it was
  };
  const Case cases[] = {{1, 3, 10, 1000}, {1, 3, 11, 2000}, {1, 3, 9, 0},
                        {1, 3, 12, 0},    {0, 3, 10, 0},    {1, 2, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.list) << "/" << int(c.number) << " @" << c.frame);
    PointChain* pc = chain(5, 190, 2);
    const float before = first_point_x(pc, 0);
    g_scene.event = EventClock{c.list, c.number, c.frame};
    pchain_restore_settled(pc);
    if (c.first == 0) {
      EXPECT_EQ(first_point_x(pc, 0), before);
      continue;
    }
    const PointChainHeader* h = emu::to_ptr<PointChainHeader>(pc->headers);
    for (uint32_t k = 0; k < 2; ++k)
      for (uint32_t i = 0; i < h[k].count; ++i) {
        const float want = c.first + 100.0f * k + i;
        EXPECT_EQ(emu::to_ptr<Vec4>(h[k].positions)[i], (Vec4{want, want, want, want}));
        EXPECT_EQ(emu::to_ptr<Vec4>(h[k].velocities)[i], (Vec4{-want, -want, -want, -want}));
      }
  }
}

// The player's chains read object group A and do not compare the variant; a camera cut in an
// event takes the state and does not step it away.
TEST_F(SettleTest, CameraCutInAnEventTakesTheStateUnstepped) {
  const std::vector<uint32_t> counts = {4, 4};  // class 0 kind 4: two chains of three joints
  const std::vector<uint8_t> bytes = list_bytes({{40, 1, 0, 4, 9, 2, chain_state(counts, 300)}}, 0);
  const uint32_t at = place(bytes);
  settle_store_add(at, uint32_t(bytes.size()), 1, 0x05, 0x00);  // group A, 'E' list number 5
  PointChain* pc = chain(0, 4, 0);
  ASSERT_EQ(pc->chain_count, 2u);
  g_scene.event = EventClock{0, 5, 40};
  g_System.state_b = kStateBCameraCut | kStateBEventPlaying;
  pchain_simulate(pc, 0);
  EXPECT_EQ(first_point_x(pc, 0), 300.0f);
  EXPECT_EQ(first_point_x(pc, 1), 400.0f);
  EXPECT_EQ(pc->frame_counter, 40u);
  // Group B is never read: the same list there gives nothing.
  settle_store_init();
  settle_store_add(at, uint32_t(bytes.size()), 1, 0x05, 0x10);
  g_System.state_b = 0;
  model = skeleton(48, Vec4{0, -4, 0, 0});  // the joints took the restored points
  pc = chain(0, 4, 0);
  g_System.state_b = kStateBCameraCut | kStateBEventPlaying;
  pchain_simulate(pc, 0);
  EXPECT_NE(first_point_x(pc, 0), 300.0f);
}

TEST_F(SettleTest, GroupsByOwner) {
  struct Case {
    uint8_t cls, kind, group;
  };
  const Case cases[] = {{0, 0, kSettleGroupA},  {0, 4, kSettleGroupA},   {1, 7, kSettleGroupA},
                        {3, 28, kSettleGroupA}, {6, 166, kSettleGroupA}, {0, 1, kSettleGroupC},
                        {3, 29, kSettleGroupC}, {0, 2, kSettleGroupD},   {1, 2, kSettleGroupD},
                        {3, 30, kSettleGroupD}, {6, 176, kSettleGroupD}, {0, 3, kSettleDefault},
                        {1, 0, kSettleDefault}, {6, 51, kSettleDefault}};
  for (const Case& c : cases)
    EXPECT_EQ(pchain_settle_group(c.cls, c.kind), c.group) << int(c.cls) << ":" << int(c.kind);
}

}  // namespace
