// The --script parser.
#include <string>

#include "app/script/Script.h"
#include "support/FuzzSupport.h"

// Feeds the raw input to the script parser and ignores both result and error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  (void)fh::app::parseScript(fh::fuzz::text(data, size), "fuzz.fhs", error);
  return 0;
}
