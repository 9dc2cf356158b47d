// The map source parser (ASCII layout and legend), and the builder on what it accepts.
#include <stdexcept>
#include <string>

#include "support/FuzzSupport.h"
#include "tools/mapbuild/MapBuild.h"
#include "tools/mapbuild/MapSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const fh::mapbuild::LevelSource src =
        fh::mapbuild::parseLevel("map1/level01.txt", std::string(fh::fuzz::text(data, size)), FH_RESOURCES_DIR);
    (void)fh::mapbuild::buildLevel(src);
  } catch (const fh::mapbuild::MapError&) {
    // The error a bad source gets.
  }
  return 0;
}
