#pragma once
// The end of a life in the made area as the player has it: the hero falls, the game over shows
// the made picture, and a game begun without a save goes back to the title.
#include <gtest/gtest.h>

#include "class/c_vram.h"
#include "demo_area_program.h"
#include "demo_game_over.h"
#include "game/player/player_object.h"
#include "game/record/game_modes.h"
#include "game/state/area_modes.h"

namespace demo_area_test {

class DemoAreaEndOfLife : public DemoArea {
 protected:
  static constexpr uint8_t kStateDying = 12;
  // No stock to revive with: the blow that takes the last hit points ends the life.
  static void no_stock() { pl_block_of(&player())->stock = 0; }
  // The frames until the game over (at most `limit`, `each` called after every one), then what
  // follows it: the hero went through the dying state and is out of the picture, the made
  // picture shows, and the end of the game hands the root task back to the title.
  template <class Each>
  void game_over_takes_over(int limit, Each each) {
    bool dying = false;
    int frames = 0;
    for (; frames < limit && game_current_mode() != kModeGameOver; ++frames) {
      frame();
      each();
      dying |= player().state == kStateDying;
    }
    ASSERT_EQ(game_current_mode(), kModeGameOver) << "no game over in " << frames << " frames";
    EXPECT_TRUE(dying) << "the hero never went through the dying state";
    EXPECT_LT(static_cast<ActorObject&>(player()).hp, 0);
    EXPECT_FALSE(player().flags & kObjVisible) << "the felled hero stays in the picture";

    // The game over's picture is the made one, loaded and registered, and the mode runs to its
    // end.
    bool registered = false;
    for (int i = 0; i < 900 && game_record().state == kGameStateInArea; ++i) {
      frame();
      if (const auto* t = emu::to_ptr<const TextureRecord>(game_record().game_over_pictures)) {
        registered = true;
        EXPECT_EQ(1u << t->width_log2, demo_image::kGameOverWidth);
        EXPECT_EQ(1u << t->height_log2, demo_image::kGameOverHeight);
      }
    }
    EXPECT_TRUE(registered) << "the game over never showed its picture";
    ASSERT_EQ(game_record().state, kGameStateEnd) << "the game over never ended";

    // No save was loaded: no question; the end of the game hands the root task back to the
    // title, whose logo movie and prompt come again. The first title's record went with that
    // task's frame; the title task points the tables at its new record when it starts again.
    g_TitleChunks.address = nullptr;
    until_title(1, 2, kAcrossTheLogoMovie);
  }
};

}  // namespace demo_area_test
