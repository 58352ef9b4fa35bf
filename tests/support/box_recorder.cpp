#include "box_recorder.h"
