// fh_mapbuild: builds the map templates and mini-map sprites from the ASCII level sources.
//   fh_mapbuild [--check] [--table] RESOURCES_DIR     every resources/maps/map<T>/levelNN.txt
//   fh_mapbuild --validate LEVEL.txt RESOURCES_DIR    one source: report its first fault
// --check writes nothing and fails when a checked-in output (or a map-level table cell) differs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "MapBuild.h"
#include "MapSource.h"

int main(int argc, char** argv) {
  bool check = false, table = false;
  std::string validate;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check") check = true;
    else if (a == "--table") table = true;
    else if (a == "--validate" && i + 1 < argc) validate = argv[++i];
    else rest.push_back(a);
  }
  if (rest.size() != 1) {
    std::fprintf(stderr, "usage: fh_mapbuild [--check] [--table] RESOURCES_DIR\n"
                         "       fh_mapbuild --validate LEVEL.txt RESOURCES_DIR\n");
    return 2;
  }
  try {
    if (!validate.empty()) {
      fh::mapbuild::loadLevel(validate, rest[0]);
      return 0;
    }
    const fh::mapbuild::RunResult r = fh::mapbuild::run(rest[0], !check);
    if (table)
      for (const auto& l : r.levels)
        std::printf("theme %d level %2d: \"centerPos\": \"%s\", \"worldScale\": %s, \"camareHighPoint\": \"%s\"\n", l.theme,
                    l.level, l.centerPosText().c_str(), l.worldScaleText().c_str(), l.camText().c_str());
    for (const auto& m : r.mismatches) std::fprintf(stderr, "%s: %s\n", m.file.c_str(), m.what.c_str());
    if (!r.mismatches.empty()) {
      std::fprintf(stderr, "fh_mapbuild: %zu output(s) out of date%s\n", r.mismatches.size(),
                   check ? "; run fh_mapbuild RESOURCES_DIR (the map-level table is edited by hand)" : "");
      return 1;
    }
    std::printf("fh_mapbuild: %zu levels %s\n", r.levels.size(), check ? "up to date" : "built");
  } catch (const fh::mapbuild::MapError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fh_mapbuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
