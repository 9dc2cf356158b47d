#include "game/progression/AchievementLayer.h"

FH_REGISTER_COMPONENT(AchievementLayer)
