// The end of a life in the made area: the soldier's blow takes the player's last hit points, the
// hero falls, the game over shows the made picture, and a game begun without a save goes back to
// the title.
#include <gtest/gtest.h>

#include "demo_area_end_of_life.h"

namespace {

using namespace demo_area_test;

class DemoAreaDeath : public DemoAreaEndOfLife {};

TEST_F(DemoAreaDeath, TheLastBlowFellsTheHeroAndTheGameOverLeadsBackToTheTitle) {
  new_game();
  // One hit point left: the soldier's first blow that lands ends the life.
  static_cast<ActorObject&>(player()).hp = 1;
  no_stock();
  game_over_takes_over(3000, [] {});
}

}  // namespace
