/*
 * Refuses at once: no argument is used, the callback included.
 */
#include "game/platform/AdUtil.h"

bool AdUtil::showVideoAd(fh::GameObject*, std::function<void(bool)>, const std::string&) { return false; }
