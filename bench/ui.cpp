// UI frame costs on the CPU: a canvas of 500 elements laid out, hit-tested and drawn (drawing =
// building the vertex batch), and 200 floating combat texts whose numbers change every frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

// Measures the CPU side of the UI on two canvases: a still screen of panels that is laid out,
// hit-tested and batched, and a set of texts that change before each batch. Both set the screen
// size, make an engine and a standard canvas, and fill it through element, which creates a child
// with a RectTransform of the given size and anchored position. One batch is built before timing
// starts, and the same UiBatch is then used again for every frame.
fh::GameObject* element(fh::GameObject* parent, const std::string& name, fh::Vec2 pos, fh::Vec2 size) {
  auto o = fh::GameObject::create(name, parent);
  auto* rt = o->addComponent<fh::RectTransform>();
  rt->sizeDelta = size;
  rt->setAnchoredPosition(pos);
  return o.get();
}

// 50 panels of 10 elements: a panel image, a button with its label, an icon, texts and bars.
void buildScreen(fh::GameObject* canvas) {
  int n = 0;
  for (int p = 0; p < 50; ++p) {
    // Five columns 140 apart and ten rows 150 apart, centred on zero: x runs from -280 to 280 and
    // y from -675 to 675. Panel 7 is in column 2 of row 1, at (0, -525). At 130 by 140 the panels
    // leave gaps of 10.
    float x = static_cast<float>(p % 5) * 140 - 280, y = static_cast<float>(p / 5) * 150 - 675;
    auto* panel = element(canvas, "panel" + std::to_string(p), {x, y}, {130, 140});
    panel->addComponent<fh::Image>()->setSprite(fh::SpriteRef{"Atlas/main", "panel_bg"});
    ++n;
    auto* btn = element(panel, "btn", {0, -40}, {110, 44});
    btn->addComponent<fh::Image>()->setSprite(fh::SpriteRef{"Atlas/main", "btn_green"});
    btn->addComponent<fh::Button>();
    auto* label = element(btn, "Text", {0, 0}, {100, 40});
    auto* lt = label->addComponent<fh::Text>();
    lt->text = "购买";
    lt->fontSize = 24;
    auto* icon = element(panel, "icon", {-35, 30}, {40, 40});
    icon->addComponent<fh::Image>()->setSprite(fh::SpriteRef{"Atlas/icon", "icon_1"});
    auto* num = element(panel, "num", {20, 30}, {70, 30});
    num->addComponent<fh::Text>()->text = "x" + std::to_string(100 + p);
    auto* name = element(panel, "name", {0, 0}, {120, 30});
    auto* nt = name->addComponent<fh::Text>();
    // The colour tag covers only part of the string, so this text needs more than one colour.
    nt->text = "<color=#D22B2B>攻击</color>+8%";
    nt->fontSize = 22;
    auto* bar = element(panel, "bar", {0, 55}, {110, 12});
    bar->addComponent<fh::Image>()->setSprite(fh::SpriteRef{"Atlas/game", "bar_bg"});
    auto* fill = element(bar, "fill", {0, 0}, {106, 8});
    auto* fi = fill->addComponent<fh::Image>();
    fi->setSprite(fh::SpriteRef{"Atlas/game", "bar_hp"});
    fi->fillMethod = "horizontal";
    fi->fillAmount = 0.6f;
    // Has a RectTransform but no graphic, so it adds a node without anything of its own to draw.
    element(panel, "empty", {0, 0}, {10, 10});
    auto* dot = element(panel, "dot", {55, 60}, {18, 18});
    dot->addComponent<fh::Image>()->color = fh::Color{1, 0.2f, 0.2f, 1};
    n += 9;
  }
}

void BM_Canvas500LayoutHitTestAndBatch(benchmark::State& state) {
  fh::Screen::setSize(540, 1170);
  fh::Engine::Options o;
  o.fixedDt = 1.0f / 60.0f;
  fh::Engine engine(o);
  fh::GameObject* canvas = nullptr;
  fh::Canvas::createStandard(&canvas);
  buildScreen(canvas);
  auto& ui = fh::UiSystem::get();
  fh::UiBatch batch;
  ui.buildBatch(batch);  // atlases load and glyphs render once, outside the timing
  int i = 0;
  for (auto _ : state) {
    ui.layout();
    // Four points per frame that wander over the whole screen of panels, x from -350 to 349 and y
    // from -750 to 749, so hits and misses both occur. Frame 0 starts at (-350, -750) and then
    // tests (-259, -733).
    for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(ui.raycast({static_cast<float>((i * 37 + k * 91) % 700 - 350), static_cast<float>((i * 53 + k * 17) % 1500 - 750)}));
    ui.buildBatch(batch);
    ++i;
  }
  state.counters["nodes"] = static_cast<double>(ui.nodes().size());
  state.counters["quads"] = static_cast<double>(batch.quadCount());
  state.counters["draws"] = static_cast<double>(batch.commands().size());
}
BENCHMARK(BM_Canvas500LayoutHitTestAndBatch)->Unit(benchmark::kMicrosecond);

void BM_FloatingTexts200ChangingEveryFrame(benchmark::State& state) {
  fh::Screen::setSize(540, 1170);
  fh::Engine::Options o;
  o.fixedDt = 1.0f / 60.0f;
  fh::Engine engine(o);
  fh::GameObject* canvas = nullptr;
  fh::Canvas::createStandard(&canvas);
  std::vector<fh::Text*> texts;
  for (int t = 0; t < 200; ++t) {
    // Ten columns 60 apart and twenty rows 70 apart. The boxes are 160 wide, so neighbours in a
    // row overlap.
    auto* e = element(canvas, "dmg" + std::to_string(t), {static_cast<float>(t % 10) * 60 - 300, static_cast<float>(t / 10) * 70 - 700}, {160, 60});
    auto* tx = e->addComponent<fh::Text>();
    tx->fontSize = 40;
    tx->outlineWidth = 2;
    tx->color = fh::Color{1, 0, 0, 1};
    tx->raycastTarget = false;
    texts.push_back(tx);
  }
  auto& ui = fh::UiSystem::get();
  fh::UiBatch batch;
  long frame = 0;
  // Holds every character the loop can write, a minus and the ten digits, so no new glyph is
  // needed while timing.
  for (auto& t : texts) t->text = "-0123456789";
  ui.buildBatch(batch);  // the digits' glyphs render once
  for (auto _ : state) {
    for (size_t t = 0; t < texts.size(); ++t) {
      // Each number grows by 7 per frame, so no text keeps its string from one frame to the next.
      // Text 5 shows -79 in frame 2 (14 + 65) and -86 in frame 3.
      texts[t]->text = "-" + std::to_string(frame * 7 + static_cast<long>(t) * 13 % 9973);
      // The scale climbs from 1 to 1.45 in ten frames and starts again, shifted by one step from
      // text to text: text 5 in frame 2 is at 1.35.
      texts[t]->transform().setLocalScale(1.0f + static_cast<float>((frame + static_cast<long>(t)) % 10) * 0.05f);
    }
    ui.buildBatch(batch);
    ++frame;
  }
  state.counters["quads"] = static_cast<double>(batch.quadCount());
}
BENCHMARK(BM_FloatingTexts200ChangingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
