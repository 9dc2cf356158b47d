#pragma once
// The renderer's showcase (--showcase): a floor, primitives, a turning knight model whose skin
// changes every few seconds, a particle burst every second, fog and light.
namespace fh::app {

inline constexpr const char* kShowcaseScenePath = "Prefabs/Showcase/ShowcaseScene";
bool buildShowcaseScene();

}  // namespace fh::app
