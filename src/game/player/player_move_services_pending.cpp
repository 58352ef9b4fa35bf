// Stand-ins for the services the movement states call before their owners build them: no
// shake is made.
#include "game/player/player_move_services.h"

void screfc_shake_request(int32_t, int32_t, int32_t, int32_t, int32_t) {}

