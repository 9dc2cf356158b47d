// fh_atlasbake: rasterises one sprite atlas description into its pre-rasterised file.
//   fh_atlasbake SOURCE.json RESOURCE_PATH OUT.atlas
// The errors of a broken description are kept in the file and logged whenever it is loaded, as if
// it had been rasterised then; the baker itself still succeeds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/resources.h"
#include "engine/ui/Atlas.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fh_atlasbake SOURCE.json RESOURCE_PATH OUT.atlas\n");
    return 2;
  }
  const std::filesystem::path source = argv[1], out = argv[3];
  const auto source_text = fh::readFile(source);
  if (!source_text) {
    std::fprintf(stderr, "fh_atlasbake: cannot read %s\n", source.c_str());
    return 1;
  }
  const std::string& text = *source_text;
  const auto atlas = fh::Atlas::fromJson(text, argv[2]);
  const std::string bytes = atlas->baked(text);

  // Written beside and moved into place, so that a stopped build leaves no half file.
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  const std::filesystem::path partial = out.string() + ".partial";
  {
    std::ofstream f(partial, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "fh_atlasbake: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  std::filesystem::rename(partial, out, ec);
  if (ec) {
    std::fprintf(stderr, "fh_atlasbake: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
