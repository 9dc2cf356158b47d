// The sprite atlas reader: shapes and glyphs described in JSON, drawn on the CPU.
#include <string>

#include "engine/ui/Atlas.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::fuzz::engine();
  auto atlas = fh::Atlas::fromJson(std::string(fh::fuzz::text(data, size)), "Atlas/Fuzz");
  for (const std::string& name : atlas->spriteNames()) (void)atlas->sprite(name);
  return 0;
}
