#pragma once
// The installed table of the enemy set's services (enemy_services.h), for this folder's
// forwarders.
#include "game/enemy/enemy_services.h"

const EnemySetServices& enemy_set_services();
