// Stand-ins until the screen drops, projectors and casters are built: the screen chain holds
// only its end tag (still linked at its layer) and no effect item draws.
#include "class/c_system.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"

void scene_screen_chain(StageScene*, uint32_t) {
  PacketBuilder b;
  if (!scene_packets::open(&b, 16)) return;
  DmaTag *first = nullptr, *closing = nullptr;
  scene_packets::close(&b, &first, &closing);
  ot_link_chain(first, closing, kSceneScreenLayer);
}

void scene_items_draw(StageScene*, uint32_t) {}
