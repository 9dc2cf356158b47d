#include "game/progression/HeroLayer.h"

FH_REGISTER_COMPONENT(HeroLayer)
