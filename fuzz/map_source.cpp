// The map source parser (ASCII layout and legend): any text gives a level or a MapError.
#include <string>

#include "support/FuzzSupport.h"
#include "tools/mapbuild/MapSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    (void)fh::mapbuild::parseLevel("map1/level01.txt", std::string(fh::fuzz::text(data, size)), FH_RESOURCES_DIR);
  } catch (const fh::mapbuild::MapError&) {
    // The error a bad source gets.
  }
  return 0;
}
