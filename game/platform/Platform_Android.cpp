#include "game/platform/Platform_Android.h"

void Platform_Android::init() {}

void Platform_Android::vibrate() {}

// Without an activity there is nothing to ask; desktop runs always end here.
int64_t Platform_Android::getTotalRam() { return 2000000000LL; }

std::string Platform_Android::getCountryZipCode() { return "US"; }

std::string Platform_Android::getCPUInfo() { return "0-0"; }

std::string Platform_Android::getDeviceModel() { return "unknown-android"; }

int32_t Platform_Android::getApiLevel() { return 0; }
