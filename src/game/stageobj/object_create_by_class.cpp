// An object of any class made through that class's own creator.
#include <cstring>

#include "game/enemy/enemy_services.h"
#include "game/part/part.h"
#include "game/player/player_services.h"
#include "game/player/sb_work.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"

GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub) {
  switch (cls) {
    case 1: {
      // Only the kind and, in the weapon byte, the sub value; everything else 0.
      SbCreateParams params{};
      params.kind = kind;
      params.weapon = sub;
      return sb_create(&params);
    }
    case 2: {
      EnemyPlacement placement{};
      placement.kind = kind;
      placement.variant = sub;
      return enemy_set_create_one(&placement);
    }
    case 3: {
      NpcPlacement p{};
      p.kind = kind;
      p.sub = sub;
      return npc_create(npc_manager(), p);
    }
    case 4: {
      const uint8_t record[6] = {4, 0, kind, 0, sub, 0};
      GameObject* part = obj_create_from_record(record);
      if (part != nullptr) part->owner = part;
      return part;
    }
    case 5:
    case 6:
      return stage_obj_create(StageObjPlacement{cls, kind, sub});
    default:
      return nullptr;
  }
}
