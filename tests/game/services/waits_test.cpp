// Callers loop on these answers until they change; a stand-in that answered "not yet" would
// hang the game at the first message, stream, event tune or screen.
#include <gtest/gtest.h>

#include "game/menu/menu_services.h"
#include "game/player/player_services.h"
#include "game/sound/sound_services.h"

namespace {

TEST(ServiceWaitsTest, NothingToWaitFor) {
  stream_init(0);  // the start-up's handles: none of them starting
  for (int32_t channel : {0, 1}) EXPECT_TRUE(stream_is_ready(channel));
  EXPECT_EQ(bgm_event_step(), 0);
  EXPECT_EQ(banner_active(), 0);

  // Without a bank a message opens nothing, so no window is waited on.
  EXPECT_EQ(moji_msg_open(1, 0, 0, 0), 0xff);
  EXPECT_EQ(moji_msg_open_bank2(1, 0, 0, 0), 0);
  EXPECT_EQ(moji_msg_active(), 0);
}

TEST(ServiceWaitsTest, NeutralQueries) {
  EXPECT_FALSE(sb02_hold_test());
  EXPECT_FALSE(sb06_trigger_hold());
  EXPECT_EQ(sb_create(nullptr), nullptr);
}

}  // namespace
