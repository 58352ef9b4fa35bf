// The stage scene's set-up once an area's stage models exist: the water grids of its surfaces.
#include "game/stage/scene.h"
#include "game/stage/stage_frame.h"
#include "game/stage/water.h"

void scrfx_setup() {
  StageScene* s = stage_scene();
  if (s == nullptr) return;
  // Receivers and caster targets are laid only once they can be built; until then every slot
  // stays disabled and the cast-shadow items find no room.
  s->receivers[0].enabled = s->receivers[1].enabled = 0;
  s->caster_room = 0;
  water_surface_list_set(emu::to_ptr<WaterSurface>(s->waters));
  water_surfaces_setup();
}
