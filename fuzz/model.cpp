// The model reader: hierarchies of primitive parts described in JSON.
#include <string>

#include "engine/render/Model.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fh::fuzz::engine();
  auto model = fh::ModelDef::parse(std::string(fh::fuzz::text(data, size)), "Models/Fuzz/Input");
  (void)model->partCount();
  return 0;
}
