/*
 * Checks which sound requests come out of motion keys, surface materials, joint tables and ambient
 * records, and how the pause lock behaves. Lookup tables are built as words in console memory and
 * hung on the global sound manager, the service is called, and the request queue is read back
 * instead of listening to the chip. Setting request_count to 0 empties the queue between calls.
 * The fixture restores the world link, the key lists and the pause flags, while tests that touch
 * voices, the listener or the ambient list clean those up themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DRIVER/sound_test_support.h"
#include "class/c_model.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "program_startup.h"

namespace {

class KeyedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    SoundManager& m = sound_manager();
    m.request_count = 0;
    m.pause_flags = 0;
    saved_link_ = se_world_link();
    model_ = emu::console_static<Model>(1);
    auto* world = emu::console_static<Mat4>(4);
    // Joint j sits at x = 10 * j, so a request's x position tells which joint it was placed at.
    for (uint32_t j = 0; j < 4; ++j) world[j].row[3] = Vec4{float(10 * j), 1, 2, 1};
    model_->world = emu::to_addr(world);
    model_->joint_count = 4;
  }
  void TearDown() override {
    se_set_world_link(saved_link_);
    SoundManager& m = sound_manager();
    // The lists point at tables a test built; back on the built-in end pair, a later lookup finds
    // no set.
    for (uint32_t& list : m.motion_key_lists) list = emu::to_addr(m.builtin_end_pair);
    m.joint_counts[0] = m.joint_counts[1] = 0;
    m.request_count = 0;
    m.surface_layer = 0;
    m.pause_flags = 0;
  }
  // Words into console memory; their address.
  static uint32_t words(const std::vector<uint32_t>& w) {
    auto* p = static_cast<uint32_t*>(emu::console_static_bytes(w.size() * 4, 16));
    std::memcpy(p, w.data(), w.size() * 4);
    return emu::to_addr(p);
  }
  // Reads only up to request_count, because emptying the queue leaves the old entries in place
  // behind it.
  std::vector<uint32_t> requested_ids() {
    std::vector<uint32_t> ids;
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.request_count; ++i) ids.push_back(m.requests[i].id);
    return ids;
  }
  Model* model_ = nullptr;
  SoundWorldLink saved_link_;
};

TEST_F(KeyedSounds, KeyFlagBitsPickEntriesAndEchoPassesOnlyWhenAllowed) {
  // Six entries: ids 0x100 + n at joint n % 4; entry 0 asks for echo, entry 3 plays nothing.
  std::vector<uint32_t> entries;
  // An entry is three words: the sound's id, its flags and its joint.
  for (uint32_t n = 0; n < 6; ++n)
    entries.insert(entries.end(), {n == 3 ? 0xffffffffu : 0x100 + n, n == 0 ? 0x10u : 0x1u, n % 4});
  const uint32_t keys = words({0x20007, words(entries), 0xffffffff, 0});
  // A list is pairs of a set number and the address of its keys, closed by 0xffffffff with address
  // 0. Set 9 is the one with keys here.
  sound_manager().motion_key_lists[2] = words({5, 0, 9, keys, 0xffffffff, 0});
  // Bits 15 down to 10 stand for entries 0 to 5. 0x8400 has bits 15 and 10, so entries 0 and 5
  // play, the latter at joint 5 % 4 = 1 and so at x = 10. Entry 0's echo flag is dropped, as the
  // first argument lacks the top bit.
  se_request_motion_key(2, 0, 9, 77, model_, 0x8400, 0x7);
  EXPECT_EQ(requested_ids(), (std::vector<uint32_t>{0x100, 0x105}));
  const SeRequest& first = sound_manager().requests[0];
  EXPECT_EQ(first.flags, 0u);
  EXPECT_EQ(first.param, 77u);
  EXPECT_EQ(first.position.x, 0.0f);
  EXPECT_EQ(sound_manager().requests[1].position.x, 10.0f);

  sound_manager().request_count = 0;
  // The top bit of the first argument lets the echo flag 0x10 through. Bits 15 and 12 pick entries
  // 0 and 3.
  se_request_motion_key(0x80000002u, 0, 9, 0, model_, 0x8000 | 0x1000, 0x7);
  EXPECT_EQ(requested_ids(), std::vector<uint32_t>{0x100});  // entry 3 has id -1
  EXPECT_EQ(sound_manager().requests[0].flags, 0x10u);

  sound_manager().request_count = 0;
  se_request_motion_key(2, 0, 4, 0, model_, 0xfc00, 0x7);  // unknown set: the end pair's 0
  se_request_motion_key(2, 0, 9, 0, model_, 0x03ff, 0x7);  // no key bit of 10-15
  EXPECT_TRUE(requested_ids().empty());
}

// Read by the link's functions at the time of the call, so a test changes the ground by assigning
// it.
uint32_t g_material = 0;

TEST_F(KeyedSounds, SurfaceSoundsFollowTheirMaterial) {
  SoundWorldLink link;
  link.material_at = [](const Vec4&) { return g_material; };
  se_set_world_link(link);
  const Vec4 at{1, 2, 3, 1};
  // The id is put together from three pieces: the entry in the top byte, the material in the next
  // and the low half of the material code. Material 5 with entry 2 + 1 = 3 gives 0x03050a0f.
  struct Case {
    uint32_t material, flags;
    uint32_t id, request_flags;
    int8_t option;
    uint8_t layer;
  } cases[] = {
      {5, 0x100 | 1, 0x03050a0f, 0x2, 1, 0},   // step kind 1: entry 2, +1 with 0x100
      {5, 0x200 | 3, 0x04050a0f, 0x2, 1, 0},   // kind 3: entry 4, one semitone up
      {7, 0x200 | 2, 0x08070a0f, 0, 0, 0},     // material 7: entry 8
      {48, 0x100, 0x09300a0f, 0, 0, 1},        // 48: entry 9, the surface layer
      {48, 0x10200, 0x00300a0f, 0, 0, 0},      // without the material rules
  };
  for (const Case& c : cases) {
    sound_manager().request_count = 0;
    // Starting from 1 shows that a request for another material, or one without the material
    // rules, clears the layer.
    sound_manager().surface_layer = 1;
    // The material goes in the high half: 5 becomes 0x00050a0f.
    g_material = c.material << 16 | 0x0a0f;
    se_request_surface(c.flags, &at, 5);
    ASSERT_EQ(requested_ids(), std::vector<uint32_t>{c.id}) << c.material << " " << c.flags;
    EXPECT_EQ(sound_manager().requests[0].flags, c.request_flags) << c.material;
    EXPECT_EQ(sound_manager().requests[0].option, c.option) << c.material;
    EXPECT_EQ(sound_manager().surface_layer, c.layer) << c.material;
  }
  sound_manager().request_count = 0;
  // The ground is still material 48 here, so it is the flags alone that stop this request.
  se_request_surface(0x4, &at, 5);  // neither 0x100 nor 0x200
  g_material = 0;
  se_request_surface(0x100, &at, 5);  // no surface
  EXPECT_TRUE(requested_ids().empty());
}

TEST_F(KeyedSounds, JointSurfaceByMaterial) {
  SoundWorldLink link;
  link.material_at = [](const Vec4&) { return g_material; };
  se_set_world_link(link);
  SoundManager& m = sound_manager();
  // Entries are three words, two entries to a motion, so motion 1, key 1 is entry 3 at words 9 to
  // 11. The count of 4 makes motion 2, key 0, which would be entry 4, the first one past the end.
  m.joint_tables[1] = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2a00020f, 0, 2});  // motion 1, key 1
  m.joint_counts[1] = 4;
  // Material 25 (0x19) replaces the table's own sound, 36 (0x24) is added before it, and 3 leaves
  // the table's sound alone. Code 0 still queues one request, with id 0.
  struct Case {
    uint32_t code;
    std::vector<uint32_t> ids;
  } cases[] = {{0, {0}},
               {25u << 16 | 0x0a0f, {0x08190a0f}},
               {36u << 16 | 0x0a0f, {0x08240a0f, 0x2a00020f}},
               {3u << 16 | 0x0a0f, {0x2a00020f}}};
  for (const Case& c : cases) {
    m.request_count = 0;
    g_material = c.code;
    se_request_joint_surface(1, 1, 1, 0, model_);
    EXPECT_EQ(requested_ids(), c.ids) << c.code;
  }
  m.request_count = 0;
  se_request_joint_surface(1, 2, 0, 0, model_);  // past the table
  EXPECT_TRUE(requested_ids().empty());
}

TEST_F(KeyedSounds, ALockedPauseWaitsFor17) {
  // After 16, command 1 no longer ends a pause, and this outlasts 17: the later pairs of 0 and 1
  // stay paused until another 17 comes.
  struct Step {
    int32_t command;
    bool paused;
  } steps[] = {{16, true}, {17, false}, {0, true}, {1, true}, {17, false}, {0, true}, {1, true}};
  for (const Step& s : steps) {
    se_pause_control(s.command);
    EXPECT_EQ(sound_manager().pause_flags & kSePaused, s.paused ? kSePaused : 0u) << s.command;
  }
  // Clearing the flags also drops the lock, so 0 and 1 now pause and resume as a plain pair.
  sound_manager().pause_flags = 0;
  se_pause_control(0);
  se_pause_control(1);
  EXPECT_EQ(sound_manager().pause_flags, 0u);
}

TEST_F(KeyedSounds, TwoAmbientRecordsOfOneIdStartOneSoundThatFollowsTheNearerSegment) {
  soundtest::ChipRecorder chip;
  std::vector<uint8_t> list(kSeAmbientBytes, 0);
  // A record is 48 bytes: the id at 0 and the two ends of the segment at 16 and 32. The rest of
  // the list stays zero.
  auto record = [&](uint32_t n, uint32_t id, Vec4 a, Vec4 b) {
    std::memcpy(&list[n * 48], &id, 4);
    std::memcpy(&list[n * 48 + 16], &a, 16);
    std::memcpy(&list[n * 48 + 32], &b, 16);
  };
  record(0, 0x0401020f, {-100, 0, 5000, 1}, {100, 0, 5000, 1});
  record(1, 0x0401020f, {-100, 0, 800, 1}, {100, 0, 800, 1});
  auto* p = static_cast<uint8_t*>(emu::console_static_bytes(list.size(), 16));
  std::memcpy(p, list.data(), list.size());
  SoundManager& m = sound_manager();
  m.request_count = 0;
  se_ambient_set(emu::to_addr(p), uint32_t(list.size()));
  ASSERT_EQ(m.request_count, 1);
  EXPECT_EQ(m.requests[0].param, 0x8000000u);
  EXPECT_EQ(m.requests[0].flags, kSeSilent);
  // A voice playing it: the update goes to the near segment's nearest point.
  m.request_count = 0;
  // The update looks for a voice that is already playing the sound, so one is faked with the id,
  // param and flags of the start request above.
  m.voices[20] = SeVoiceRecord{};
  m.voices[20].id = 0x0401020f;
  m.voices[20].param = 0x8000000;
  m.voices[20].flags = kSeSilent;
  auto* listener = emu::console_static<Vec4>(1);
  *listener = Vec4{30, 0, 0, 1};
  // The listener is put back before the next ASSERT, which would leave the test at once and keep
  // the manager pointing at this one.
  const auto saved = m.listener_position;
  m.listener_position = emu::cptr<Vec4>{emu::to_addr(listener)};
  se_ambient_update();
  m.listener_position = saved;
  ASSERT_EQ(m.request_count, 1);
  EXPECT_EQ(m.requests[0].flags, kSeUpdate | kSeSilent);
  // The listener's x of 30 lies within -100 to 100, so the nearest point is straight across from
  // it: 800 away on the second record against 5000 on the first.
  EXPECT_EQ(m.requests[0].position.x, 30.0f);
  EXPECT_EQ(m.requests[0].position.z, 800.0f);
  // The fixture does not reset voices or the ambient list, so both are cleared here.
  m.voices[20] = SeVoiceRecord{};
  m.request_count = 0;
  se_ambient_set(0, 0);
}

// Without a listener (no player yet) the sound is kept at the segment's point nearest the origin.
TEST_F(KeyedSounds, WithoutAListenerAnAmbientSoundFollowsTheOrigin) {
  soundtest::ChipRecorder chip;
  std::vector<uint8_t> list(kSeAmbientBytes, 0);
  const uint32_t id = 0x0401020f;
  // The segment passes the origin at its middle, so the nearest point is (0, 0, 800) and neither
  // end.
  const Vec4 a{-100, -100, 800, 1}, b{100, 100, 800, 1};
  std::memcpy(&list[0], &id, 4);
  std::memcpy(&list[16], &a, 16);
  std::memcpy(&list[32], &b, 16);
  auto* p = static_cast<uint8_t*>(emu::console_static_bytes(list.size(), 16));
  std::memcpy(p, list.data(), list.size());
  SoundManager& m = sound_manager();
  se_ambient_set(emu::to_addr(p), uint32_t(list.size()));
  // Drops the start request that setting the list queued, so that only the update is counted.
  m.request_count = 0;
  m.voices[20] = SeVoiceRecord{};
  m.voices[20].id = id;
  m.voices[20].param = 0x8000000;
  m.voices[20].flags = kSeSilent;
  const auto saved = m.listener_position;
  m.listener_position = emu::cptr<Vec4>{};
  se_ambient_update();
  m.listener_position = saved;
  ASSERT_EQ(m.request_count, 1);
  EXPECT_EQ(m.requests[0].position.x, 0.0f);
  EXPECT_EQ(m.requests[0].position.y, 0.0f);
  EXPECT_EQ(m.requests[0].position.z, 800.0f);
  m.voices[20] = SeVoiceRecord{};
  m.request_count = 0;
  se_ambient_set(0, 0);
}

}  // namespace
