#include "game/progression/ShopLayer.h"

FH_REGISTER_COMPONENT(ShopLayer)
