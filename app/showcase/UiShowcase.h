#pragma once
// The UI showcase (--showcase ui): both canvases with panels, atlas images, a click counter
// ("Canvas/panel/btn_count" counts into "Canvas/panel/txt_count"), Chinese and English text with
// colour spans, an input field ("Canvas/panel/input_name"), a list of 30 rows ("Canvas/list"), and a
// blocker on the high canvas ("Canvas_High/blocker") toggled by "Canvas_High/btn_blocker".
namespace fh::app {

inline constexpr const char* kUiShowcasePath = "Prefabs/Showcase/UiShowcase";
bool buildUiShowcase();

}  // namespace fh::app
