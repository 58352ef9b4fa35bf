#include "game/stage/stage_services.h"

