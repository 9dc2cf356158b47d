#pragma once
// The program's version as the build declares it (the project version of the top CMakeLists).

namespace fh {

// "0.1" for project(FourHeroes VERSION 0.1).
const char* applicationVersion();

}  // namespace fh
