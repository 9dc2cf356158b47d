// The --script runner: the format, and scripts played against a small scene.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/script/ProgramState.h"
#include "app/script/ScriptRunner.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/Button.h"
#include "game/data/UserData.h"
#include "support/harness.h"

namespace scripttest {

// Published fields of every kind an expect can compare.
class ScriptProbe : public fh::Component {
  FH_COMPONENT(ScriptProbe, fh::Component)
public:
  // The expect cases further down are written against these starting values; changing one here
  // means changing the literals and the failure texts there.
  int hp = 7;
  float speed = 2.5f;
  // 0.1 has no exact binary form, and the float nearest to it differs from the double nearest to
  // it. An expect that compared in 64 bits would find ratio == 0.1 false, so this field pins the
  // 32-bit comparison.
  float ratio = 0.1f;
  bool alive = true;
  // Holds quotes on purpose: a failure or print line has to show them escaped, in the same form a
  // script would write them.
  std::string title = "Hero \"One\"";
  // Grows by one in each update and is published below through a getter alone, so it stands for a
  // field that a script can read but that has no member to write to.
  int ticks = 0;
  void update() override { ++ticks; }
  // The strings given here are the names a script uses after PATH.ScriptProbe. A name left out,
  // such as mana, is what the tests use for a field that cannot be read.
  static void reflect(fh::Reflect<ScriptProbe>& r) {
    r.field("hp", &ScriptProbe::hp)
        .field("speed", &ScriptProbe::speed)
        .field("ratio", &ScriptProbe::ratio)
        .field("alive", &ScriptProbe::alive)
        .field("title", &ScriptProbe::title)
        .readable("ticks", [](const ScriptProbe& p) { return p.ticks; });
  }
};
FH_REGISTER_COMPONENT(ScriptProbe)

}  // namespace scripttest

namespace fh::app {
namespace {

using scripttest::ScriptProbe;
using K = ScriptCommand::Kind;

// ---------------------------------------------------------------------------------------------
// Parsing

std::string describe(const ScriptCommand& c) {
  // Turns a parsed command into one line of text, so a test can compare the fields that matter for
  // its kind with a single string. The brackets mark where a path or text begins and ends: a stray
  // blank or a wrong split at a dot shows up in the comparison.
  std::ostringstream o;
  // Looked at before the kind, because a print is stored under an expect kind with the print flag
  // set. ExpectState then means State.field without a path, and the other form carries a path as
  // well.
  if (c.print) {
    if (c.kind == K::ExpectState) return "print state [" + c.component + "] [" + c.field + "]";
    return "print [" + c.path + "] [" + c.component + "] [" + c.field + "]";
  }
  // Writes a point as the script gave it, in canvas units; turning it into pixels is left to the
  // run.
  auto pt = [&](Vec2 p) { o << p.x << " " << p.y; };
  switch (c.kind) {
    case K::WaitFrames: o << "wait " << c.frames << " frames"; break;
    case K::WaitSeconds: o << "wait " << c.seconds << " s"; break;
    case K::Press: o << "press "; pt(c.a); break;
    case K::Move: o << "move "; pt(c.a); break;
    case K::Release: o << "release"; break;
    case K::Tap: o << "tap "; pt(c.a); break;
    case K::Drag: o << "drag "; pt(c.a); o << " -> "; pt(c.b); o << " in " << c.frames; break;
    case K::Key: o << "key " << c.name; break;
    case K::Type: o << "type [" << c.text << "]"; break;
    case K::Click: o << "click [" << c.path << "]"; break;
    case K::Screenshot: o << "screenshot [" << c.name << "]"; break;
    case K::ExpectExists: o << "[" << c.path << "] exists"; break;
    case K::ExpectMissing: o << "[" << c.path << "] missing"; break;
    case K::ExpectActive: o << "[" << c.path << "] active"; break;
    case K::ExpectInactive: o << "[" << c.path << "] inactive"; break;
    case K::ExpectTextEquals: o << "[" << c.path << "] text == [" << c.text << "]"; break;
    case K::ExpectTextContains: o << "[" << c.path << "] text contains [" << c.text << "]"; break;
    case K::ExpectField: {
      // Indexed by the literal's kind, so the order must stay that of the enum: number, bool,
      // text.
      const char* kinds[] = {"number", "bool", "text"};
      // The word int tells how a number was written, not what it is worth: 3 gives "number int 3",
      // while -1e2 gives "number -100" although its value is whole.
      o << "[" << c.path << "] [" << c.component << "] [" << c.field << "] " << toString(c.op) << " "
        << kinds[static_cast<int>(c.literal.kind)] << (c.literal.isInt ? " int " : " ") << formatLiteral(c.literal);
      break;
    }
    case K::ExpectState:
      // A state condition is printed without the kind of its literal, so the expected strings read
      // "state [UserData] [guideStep] >= 2".
      o << "state [" << c.component << "] [" << c.field << "] " << toString(c.op) << " " << formatLiteral(c.literal);
      break;
    case K::Log: o << "log [" << c.text << "]"; break;
  }
  // A wait until parses to the same kind as the expect of its condition, plus a time limit. Zero
  // can stand for "no limit" because the parser refuses within 0s.
  if (c.untilSeconds > 0) o << " within " << c.untilSeconds << " s";
  return o.str();
}

// Each case is a script of one line, compared through describe() with the command it must become.
// The cases include the ends of the ranges: zero waits, and a wait of exactly one day, as 86400 s
// or as 86400 * 60 = 5184000 frames.
TEST(ScriptParse, EveryCommand) {
  struct Case {
    const char* line;
    const char* parsed;
  } cases[] = {
      {"wait 10", "wait 10 frames"},
      {"wait 0", "wait 0 frames"},
      {"wait 2.5s", "wait 2.5 s"},
      {"wait 0s", "wait 0 s"},
      {"wait 86400s", "wait 86400 s"},
      {"wait 5184000", "wait 5184000 frames"},
      {"press -10 20.5", "press -10 20.5"},
      {"move 3 -4", "move 3 -4"},
      {"release", "release"},
      {"type \"Hero 王\"", "type [Hero 王]"},
      {"tap 0 -700", "tap 0 -700"},
      {"drag 0 0 100 -50 4", "drag 0 0 -> 100 -50 in 4"},
      {"key Escape", "key Escape"},
      {"key Up", "key Up"},
      {"key q", "key q"},
      {"click Canvas_High/MainLayer/btn_startGame", "click [Canvas_High/MainLayer/btn_startGame]"},
      {"screenshot shots/menu.png", "screenshot [shots/menu.png]"},
      {"screenshot \"with space.png\"", "screenshot [with space.png]"},
      {"expect Canvas/a exists", "[Canvas/a] exists"},
      {"expect Canvas/a missing", "[Canvas/a] missing"},
      {"expect Canvas/a active", "[Canvas/a] active"},
      {"expect Canvas/a inactive", "[Canvas/a] inactive"},
      {"expect Canvas/a text == \"第 2 关\"", "[Canvas/a] text == [第 2 关]"},
      {"expect Canvas/a text contains \"2\"", "[Canvas/a] text contains [2]"},
      {"expect Canvas/a.Hero.cur_hp >= 3", "[Canvas/a] [Hero] [cur_hp] >= number int 3"},
      {"expect Canvas/a.Hero.speed < 2.5", "[Canvas/a] [Hero] [speed] < number 2.5"},
      {"expect Canvas/a.Hero.speed > -1e2", "[Canvas/a] [Hero] [speed] > number -100"},
      {"expect Canvas/a.Hero.isDie != true", "[Canvas/a] [Hero] [isDie] != bool true"},
      {"expect Canvas/a.Hero.isDie == false", "[Canvas/a] [Hero] [isDie] == bool false"},
      {"expect Canvas/a.Hero.name <= \"say \\\"hi\\\" \\\\ ok\"", "[Canvas/a] [Hero] [name] <= text \"say \\\"hi\\\" \\\\ ok\""},
      // Only the last two dots split: anything before them is the path.
      {"expect a.b/c.Comp.f == 1", "[a.b/c] [Comp] [f] == number int 1"},
      // One dot and no path: a state of the program.
      {"expect UserData.guideStep >= 2", "state [UserData] [guideStep] >= 2"},
      {"expect mainWorld/MainMapPoint.Transform.localX == -12", "[mainWorld/MainMapPoint] [Transform] [localX] == number int -12"},
      {"wait until Canvas/a exists within 20s", "[Canvas/a] exists within 20 s"},
      {"wait until Canvas/a text contains \"2\" within 3s", "[Canvas/a] text contains [2] within 3 s"},
      {"wait until UserData.guideStep >= 2 within 1.5s", "state [UserData] [guideStep] >= 2 within 1.5 s"},
      {"wait until Canvas/a.Hero.isDie == true within 9s", "[Canvas/a] [Hero] [isDie] == bool true within 9 s"},
      {"print Canvas/a.Transform.x", "print [Canvas/a] [Transform] [x]"},
      {"print UserData.gold", "print state [UserData] [gold]"},
      {"log \"a # is no comment here\" # but this is", "log [a # is no comment here]"},
      {"  log \"\"", "log []"},
  };
  for (auto& c : cases) {
    std::string err;
    auto s = parseScript(c.line, "t.fhs", err);
    // Stops at the first line that is refused, since the script is dereferenced right after.
    ASSERT_TRUE(s) << c.line << ": " << err;
    ASSERT_EQ(s->commands.size(), 1u) << c.line;
    EXPECT_EQ(describe(s->commands[0]), c.parsed) << c.line;
    // Lines count from 1, as the messages of the runner show them.
    EXPECT_EQ(s->commands[0].line, 1);
  }
}

TEST(ScriptParse, CommentsBlankLinesByteOrderMarkAndCrLf) {
  std::string err;
  auto s = parseScript("\xEF\xBB\xBF# header\r\n\r\nwait 1 # one frame\r\n   \t\n#\nlog \"x\"\n", "t.fhs", err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->commands.size(), 2u);
  EXPECT_EQ(describe(s->commands[0]), "wait 1 frames");
  EXPECT_EQ(s->commands[0].line, 3);
  EXPECT_EQ(describe(s->commands[1]), "log [x]");
  EXPECT_EQ(s->commands[1].line, 6);
  // The folder is the part of the script's name before the file, empty for a bare name;
  // screenshots with a relative name are placed there.
  EXPECT_EQ(s->folder, "");

  auto empty = parseScript("", "dir/t.fhs", err);
  // An empty script is a valid one, with no commands; it must not be mistaken for a failure to
  // parse.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->commands.empty());
  EXPECT_EQ(empty->folder, "dir");
}

// Two kinds of limit are told apart here. 5184001 and 2147483647 are whole numbers an int can
// hold, so they are refused as longer than a day. 99999999999 does not fit 32 bits and gets the
// message for something that is not a frame count.
TEST(ScriptParse, BadLinesAreRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;  // the whole message starts with "t.fhs:LINE: "
  } cases[] = {
      {"clik btn", "t.fhs:1: unknown command 'clik'"},
      {"\"wait\" 1", "t.fhs:1: a line must start with a command"},
      {"wait", "t.fhs:1: wait takes one argument"},
      {"wait 2.5", "t.fhs:1: wait: expected whole frames (wait 10) or seconds (wait 2.5s), got '2.5'"},
      {"wait -1", "got '-1'"},
      {"wait -1s", "got '-1s'"},
      {"wait s", "got 's'"},
      {"wait 1 2", "wait takes one argument"},
      {"press 1", "t.fhs:1: press takes two arguments (X Y), got 1 argument"},
      {"press a 2", "press: expected a number, got 'a'"},
      {"tap 1 nan", "tap: expected a number, got 'nan'"},
      {"move 1 \"2\"", "move: expected a number, got \"2\""},
      {"release now", "release takes no arguments, got 1 argument"},
      {"drag 0 0 1 1", "drag takes five arguments"},
      {"drag 0 0 1 1 0", "drag: expected a whole number of frames (1 or more), got '0'"},
      {"drag 0 0 1 1 1.5", "got '1.5'"},
      // Waits that would hold the run for ever are typos: a day of game time at most.
      {"wait 1e30s", "t.fhs:1: wait: '1e30s' is longer than a day of game time (86400s)"},
      {"wait 86400.5s", "is longer than a day of game time"},
      {"wait 2147483647", "t.fhs:1: wait: '2147483647' frames are longer than a day of game time (5184000 frames"},
      {"wait 5184001", "frames are longer than a day"},
      {"wait 99999999999", "t.fhs:1: wait: expected whole frames"},
      {"drag 0 0 1 1 2147483647", "t.fhs:1: drag: '2147483647' frames are longer than a day of game time"},
      {"key Nope", "key: unknown key name 'Nope'"},
      {"key", "key takes one argument"},
      {"click", "click takes one argument"},
      {"click \"Canvas/a\"", "click: expected an object path, got \"Canvas/a\""},
      {"screenshot", "screenshot takes one argument"},
      {"log hello", "log: expected a quoted text, got 'hello'"},
      {"log \"open", "a quoted text is not closed"},
      {"log \"bad \\n\"", "unknown escape \\n"},
      {"log \"a\"b", "a space must follow a quoted text"},
      {"log a\"b\"", "a quote inside a word"},
      {"expect Canvas/a", "t.fhs:1: expect: expected PATH exists|missing|active|inactive"},
      {"expect Canvas/a present", "after 'Canvas/a', got 'present'"},
      {"expect Canvas/a exists now", "expect takes two arguments here"},
      {"expect Canvas/a text = \"x\"", "expect: after text comes == or contains, got '='"},
      {"expect Canvas/a text == x", "expect: expected a quoted text, got 'x'"},
      {"expect Canvas/a text ==", "expect takes four arguments here"},
      {"expect Canvas/a == 3", "expect: expected PATH.Component.field before ==, got 'Canvas/a'"},
      {"expect Canvas/a.f == 3", "got 'Canvas/a.f'"},
      {"expect Canvas/a.C. == 3", "got 'Canvas/a.C.'"},
      {"expect Canvas/a..f == 3", "got 'Canvas/a..f'"},
      {"expect .C.f == 3", "got '.C.f'"},
      {"expect Canvas/a.C.f == maybe", "expect: expected a number, true, false or a quoted text, got 'maybe'"},
      {"expect Canvas/a.C.f == 3 4", "expect takes three arguments here"},
      {"expect Canvas/a.C.f < true", "expect: booleans compare only with == and !="},
      {"expect Canvas/a.C.f =< 1", "got '=<'"},
      {"wait until Canvas/a exists", "t.fhs:1: wait until: expected wait until CONDITION within Ns"},
      {"wait until Canvas/a exists within", "expected wait until CONDITION within Ns"},
      {"wait until Canvas/a exists within 0s", "wait until: expected the longest wait in seconds after within (within 20s), got '0s'"},
      {"wait until Canvas/a exists within soon", "got 'soon'"},
      {"wait until Canvas/a exists within 1e30s", "t.fhs:1: wait until: '1e30s' is longer than a day of game time (86400s)"},
      {"wait until Canvas/a present within 2s", "wait until: expected exists, missing, active, inactive"},
      {"wait until Canvas/a == 3 within 2s", "wait until: expected PATH.Component.field before =="},
      {"print", "print takes one argument"},
      {"print Canvas/a", "print: expected PATH.Component.field or State.field, got 'Canvas/a'"},
      {"print \"UserData.gold\"", "print: expected PATH.Component.field, got \"UserData.gold\""},
      // The whole script is read first: a bad line further down is found before anything runs.
      {"wait 1\n\n# note\nlog \"fine\"\nclik", "t.fhs:5: unknown command 'clik'"},
  };
  for (auto& c : cases) {
    std::string err;
    // parseScript gives back nothing on an error: even in the last case, with good lines before
    // the bad one, no partial script is returned.
    EXPECT_FALSE(parseScript(c.text, "t.fhs", err)) << c.text;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << "\n  got: " << err;
    // Most cases give a fragment without the place, so this check makes sure that the message
    // still begins with the file's name.
    EXPECT_EQ(err.rfind("t.fhs:", 0), 0u) << err;
  }
}

// ---------------------------------------------------------------------------------------------
// Running

// Canvas units to window pixels for a 720 x 1560 window: the real mapping's shape without a canvas.
std::optional<Vec2> testMapping(Vec2 p) { return Vec2{p.x + 360, 780 - p.y}; }

class ScriptRun : public ::testing::Test {
protected:
  // The step length is a parameter so that a derived fixture can pick one that makes game seconds
  // easy to count in frames. The paths built here are Canvas/Panel/Probe, Canvas/Hidden/Child and
  // Canvas/Button.
  explicit ScriptRun(float dt = 1.0f / 60.0f) : world(dt) {
    auto canvas = world.create("Canvas");
    auto panel = world.create("Panel", canvas.get());
    probeObj = world.create("Probe", panel.get());
    probe = probeObj->addComponent<ScriptProbe>();
    auto hidden = world.create("Hidden", canvas.get());
    world.create("Child", hidden.get());
    // Only the parent is switched off. Child is inactive through it, so the tests can tell a check
    // of the whole chain from a check of the object's own flag.
    hidden->setActive(false);
    button = world.create("Button", canvas.get());
    // All three parts differ, so a mix-up of axes in the Transform cases or in a click would show.
    button->transform().setLocalPosition({100, 200, 0});
  }

  // The callbacks capture the fixture and read its fields when they are called. A test may
  // therefore change rendering or mapping at any time, but the fixture has to outlive the runner's
  // use of them.
  ScriptRunner::Env env() {
    ScriptRunner::Env e;
    e.canvasToScreen = [this](Vec2 p) { return mapping(p); };
    // Only the button is a UI object here; its position stands for its centre in pixels.
    e.screenCentreOf = [](const GameObject& o) -> std::optional<Vec2> {
      // No value here means that the object has no UI rectangle, which the runner turns into its
      // own failure; Canvas/Panel is used for that case.
      if (o.name() != "Button") return std::nullopt;
      Vec3 p = o.transform().localPosition();
      return Vec2{p.x, p.y};
    };
    e.textOf = [](const GameObject& o) -> std::optional<std::string> {
      // The probe's title plays the part of a label's text. Objects without a probe have none,
      // which is a different failure from a text that does not match.
      if (auto* p = o.getComponent<ScriptProbe>()) return p->title;
      return std::nullopt;
    };
    // Decides whether the runner asks for pictures. While it is false a screenshot command is
    // skipped with a warning, and a failure leaves no picture of its frame.
    e.rendering = [this](Engine&) { return rendering; };
    e.screenshot = [this](Engine&, const std::string& f) {
      // Records the name and writes nothing; returning true tells the runner that the picture was
      // written.
      shots.push_back(f);
      return true;
    };
    e.report = [this](const std::string& l) { reports.push_back(l); };
    e.stateOf = [](const std::string& state, const std::string& field) -> Value {
      if (state == "Test" && field == "level") return 4;
      // An empty Value stands for a state that does not exist, and the runner reports it as not
      // readable.
      return {};
    };
    return e;
  }

  // Parses and starts a script without stepping the world, for tests that change something between
  // frames. It returns null when the text does not parse, after marking the test as failed.
  std::shared_ptr<ScriptRunner> start(const std::string& text, const std::string& file = "t.fhs") {
    std::string err;
    auto s = parseScript(text, file, err);
    EXPECT_TRUE(s) << err;
    if (!s) return nullptr;
    return ScriptRunner::start(world.engine(), std::move(*s), env());
  }

  // Runs frames until the script quits the program (at most `limit`).
  std::shared_ptr<ScriptRunner> run(const std::string& text, const std::string& file = "t.fhs", int limit = 600) {
    auto r = start(text, file);
    // The limit keeps a script that hangs from hanging the test: 600 frames are 10 s of game time
    // at the default step. The loop ends on the quit request, so a test that plays several scripts
    // in one world has to step by itself, as that request stays set.
    for (int i = 0; r && i < limit && !world.engine().quitRequested(); ++i) world.step();
    return r;
  }

  test::TestWorld world;
  Ref<GameObject> probeObj, button;
  // A plain pointer into a component that belongs to probeObj; tests change its fields through it
  // while a script runs.
  ScriptProbe* probe = nullptr;
  // Kept as a function so that a test can swap in one that returns nothing, as when no canvas
  // exists.
  std::function<std::optional<Vec2>(Vec2)> mapping = testMapping;
  bool rendering = false;
  // Both lists keep the order of the calls, and the tests compare them whole or by position.
  std::vector<std::string> shots, reports;
};

class ScriptRunSeconds : public ScriptRun {
protected:
  // With 0.1 s a frame, half a second is 5 frames, few enough to name the exact frame in which a
  // wait must end.
  ScriptRunSeconds() : ScriptRun(0.1f) {}
};

TEST_F(ScriptRunSeconds, WaitsHoldForFramesAndGameSecondsAndTheEndQuitsWithZero) {
  auto r = start("log \"a\"\nwait 3\nlog \"b\"\nwait 0.5s\nlog \"c\"\nwait 0\nwait 0s\nlog \"d\"\n");
  std::map<std::string, long> seen;
  std::map<long, bool> quitAfter;
  // Bounded a little above the expected 9 frames, so a wait that holds too long fails the checks
  // below and does not loop on.
  for (int f = 1; f <= 12 && !world.engine().quitRequested(); ++f) {
    world.step();
    for (const char* line : {"t.fhs:1: a", "t.fhs:3: b", "t.fhs:5: c", "t.fhs:8: d"})
      if (!seen.count(line) && world.log().contains(line)) seen[line] = world.engine().frameCount();
    // Notes for each frame whether the quit was asked for by its end, which lets the test say both
    // that frame 8 was too early and that frame 9 was not too late.
    quitAfter[world.engine().frameCount()] = world.engine().quitRequested();
  }
  // The script starts after the first frame; 3 frames later "b"; 0.5 s of game time after frame 4
  // (t = 0.4) is frame 9 (t = 0.9); zero waits hold nothing.
  EXPECT_EQ(seen["t.fhs:1: a"], 1);
  EXPECT_EQ(seen["t.fhs:3: b"], 4);
  EXPECT_EQ(seen["t.fhs:5: c"], 9);
  EXPECT_EQ(seen["t.fhs:8: d"], 9);
  EXPECT_FALSE(quitAfter[8]);
  EXPECT_TRUE(quitAfter[9]);
  EXPECT_EQ(world.engine().frameCount(), 9);
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed);
  EXPECT_EQ(world.engine().exitCode(), 0);
}

TEST_F(ScriptRun, PointerAndKeyCommandsReachInputInTheFrameAfterThem) {
  // What a game object could see of the input in one frame. The comparison is exact, which works
  // because the positions in this test are whole numbers that a float holds without rounding.
  struct Frame {
    bool down, held, up;
    Vec2 pos;
    bool q;
    bool operator==(const Frame&) const = default;
  };
  std::vector<Frame> frames;
  // Samples the input once a frame from inside the engine's own loop; after a step has returned,
  // the one-frame down and up states could already be gone.
  world.engine().addFrameListener([&](Engine&) {
    frames.push_back({Input::getMouseButtonDown(0), Input::getMouseButton(0), Input::getMouseButtonUp(0),
                      Input::mousePosition(), Input::getKeyDown("Q")});
  });
  // Press, move, release and key take one frame each, tap takes two, and a drag over 2 frames
  // takes three, one for its press and two for its moves. With the first frame, which passes
  // before the script starts, that makes 10.
  auto r = run("press 10 20\nmove 30 40\nrelease\ntap 5 6\ndrag 0 0 100 50 2\nkey Q\n");
  ASSERT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  // Canvas (x, y) is pixel (x + 360, 780 - y) under the test mapping.
  std::vector<Frame> want = {
      {false, false, false, {0, 0}, false},        // 1: the script starts after it
      {true, true, false, {370, 760}, false},      // 2: press
      {false, true, false, {390, 740}, false},     // 3: move, still held
      {false, false, true, {390, 740}, false},     // 4: release
      {true, true, false, {365, 774}, false},      // 5: tap goes down...
      {false, false, true, {365, 774}, false},     // 6: ...and up in the next frame
      {true, true, false, {360, 780}, false},      // 7: drag presses at its start
      {false, true, false, {410, 755}, false},     // 8: halfway
      {false, true, false, {460, 730}, false},     // 9: at its end, still held
      {false, true, false, {460, 730}, true},      // 10: key
  };
  // Asserted before the loop, which indexes both lists by the same position.
  ASSERT_EQ(frames.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(frames[i], want[i]) << "frame " << i + 1 << ": down " << frames[i].down << " held " << frames[i].held
                                  << " up " << frames[i].up << " at " << frames[i].pos.x << "," << frames[i].pos.y
                                  << " Q " << frames[i].q;
  }
  EXPECT_TRUE(world.engine().quitRequested());
  EXPECT_EQ(world.engine().exitCode(), 0);
}

TEST_F(ScriptRun, ClickPressesAndReleasesAtTheObjectCentreInTwoFrames) {
  std::vector<std::tuple<bool, bool, Vec2>> frames;
  world.engine().addFrameListener([&](Engine&) {
    frames.emplace_back(Input::getMouseButtonDown(0), Input::getMouseButtonUp(0), Input::mousePosition());
  });
  // The centre comes from the object in window pixels and must not go through the canvas mapping
  // again: (100, 200) would then turn into (460, 580).
  auto r = run("click Canvas/Button\n");
  ASSERT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1], std::make_tuple(true, false, Vec2{100, 200}));
  EXPECT_EQ(frames[2], std::make_tuple(false, true, Vec2{100, 200}));
}

TEST_F(ScriptRun, CommandsThatCannotBeCarriedOutFailNamingWhat) {
  struct Case {
    const char* script;
    const char* failure;
    bool noCanvas = false;
  } cases[] = {
      {"click Canvas/Nope", "t.fhs:1: expected Canvas/Nope to click on, got no such object"},
      {"click Canvas/Hidden/Child", "t.fhs:1: expected Canvas/Hidden/Child active to click on, got inactive"},
      {"click Canvas/Panel", "t.fhs:1: expected Canvas/Panel to be a UI object to click on, got no UI rectangle"},
      {"wait 1\npress 0 0", "t.fhs:2: expected a canvas to place the pointer on, got none", true},
      {"drag 0 0 1 1 3", "t.fhs:1: expected a canvas to place the pointer on, got none", true},
      {"print Canvas/Nope.ScriptProbe.hp", "t.fhs:1: expected a value to print, got no such object"},
      {"print Canvas/Panel/Probe.ScriptProbe.mana", "t.fhs:1: expected a value to print, got no readable field mana on ScriptProbe"},
  };
  for (auto& c : cases) {
    reports.clear();
    // The cases share one world, so the exit code and the reports are put back first; otherwise
    // the result of the case before would satisfy the checks.
    world.engine().setExitCode(0);
    // With no position from the mapping, press and drag have nowhere to put the pointer and must
    // fail, and must not fall back to some default point.
    mapping = c.noCanvas ? std::function<std::optional<Vec2>(Vec2)>([](Vec2) { return std::optional<Vec2>(); })
                         : std::function<std::optional<Vec2>(Vec2)>(testMapping);
    auto r = start(c.script);
    // Watches the script's state and not the quit request, which is still set from the first case
    // and would end the loop before a single frame.
    for (int i = 0; i < 10 && r->state() == ScriptRunner::State::Running; ++i) world.step();
    EXPECT_EQ(r->state(), ScriptRunner::State::Failed) << c.script;
    EXPECT_EQ(r->failure(), c.failure);
    // Exactly one report: rendering is off, so no failure picture is taken that could add a line.
    ASSERT_EQ(reports.size(), 1u) << c.script;
    EXPECT_EQ(reports[0], c.failure);
    EXPECT_EQ(world.engine().exitCode(), ScriptRunner::kFailed);
  }
}

// One expect line against the fixture's scene: "" when it must hold, else the whole failure line.
struct ExpectCase {
  const char* line;
  const char* failure;
};
// googletest finds this by its name and the type of its argument, and prints the script line as
// the parameter of a failed case in place of two pointer values.
void PrintTo(const ExpectCase& c, std::ostream* os) { *os << c.line; }

class ScriptExpect : public ScriptRun, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(ScriptExpect, HoldsOrFailsWithExitThree) {
  auto r = run(std::string("wait 1\n") + GetParam().line + "\nlog \"after\"\n");
  std::string failure = GetParam().failure;
  // Both outcomes end the program; they differ in the exit code, 0 or 3.
  EXPECT_TRUE(world.engine().quitRequested());
  if (failure.empty()) {
    EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
    EXPECT_EQ(world.engine().exitCode(), 0);
    EXPECT_TRUE(world.log().contains("t.fhs:3: after"));
  } else {
    EXPECT_EQ(r->state(), ScriptRunner::State::Failed);
    EXPECT_EQ(r->failure(), "t.fhs:2: " + failure);
    EXPECT_EQ(world.engine().exitCode(), 3);
    EXPECT_FALSE(world.log().contains("after"));  // nothing runs after a failure
  }
}

// Existence and activity are separate questions. An inactive object exists, so missing fails on it
// and says so in the reply. An object that is not there is neither active nor inactive, and both
// checks fail with the same reply.
INSTANTIATE_TEST_SUITE_P(
    ScriptStates, ScriptExpect,
    ::testing::Values(ExpectCase{"expect Canvas/Panel/Probe exists", ""},
                      ExpectCase{"expect Canvas/Hidden/Child exists", ""},  // inactive objects exist
                      ExpectCase{"expect Canvas/Nope exists", "expected Canvas/Nope exists, got no such object"},
                      ExpectCase{"expect Canvas/Nope missing", ""},
                      ExpectCase{"expect Canvas/Hidden missing", "expected Canvas/Hidden missing, got an object (inactive)"},
                      ExpectCase{"expect Canvas/Panel active", ""},
                      ExpectCase{"expect Canvas/Hidden/Child active", "expected Canvas/Hidden/Child active, got inactive"},
                      ExpectCase{"expect Canvas/Hidden/Child inactive", ""},
                      ExpectCase{"expect Canvas/Panel inactive", "expected Canvas/Panel inactive, got active"},
                      ExpectCase{"expect Canvas/Nope active", "expected Canvas/Nope active, got no such object"},
                      ExpectCase{"expect Canvas/Nope inactive", "expected Canvas/Nope inactive, got no such object"}));

// The script's escapes are undone for the comparison and put back for the reply: the text is Hero
// "One", and the failure line shows it as "Hero \"One\"". An empty text is contained in every
// text. A missing object and an object without a text get different replies.
INSTANTIATE_TEST_SUITE_P(
    ScriptTexts, ScriptExpect,
    ::testing::Values(ExpectCase{R"(expect Canvas/Panel/Probe text == "Hero \"One\"")", ""},
                      ExpectCase{R"(expect Canvas/Panel/Probe text contains "One")", ""},
                      ExpectCase{R"(expect Canvas/Panel/Probe text contains "")", ""},
                      ExpectCase{R"(expect Canvas/Panel/Probe text == "Hero")",
                                 R"(expected Canvas/Panel/Probe text == "Hero", got "Hero \"One\"")"},
                      ExpectCase{R"(expect Canvas/Panel/Probe text contains "Two")",
                                 R"(expected Canvas/Panel/Probe text contains "Two", got "Hero \"One\"")"},
                      ExpectCase{R"(expect Canvas/Panel text == "x")", R"(expected Canvas/Panel text == "x", got no text on it)"},
                      ExpectCase{R"(expect Canvas/Nope text contains "x")",
                                 R"(expected Canvas/Nope text contains "x", got no such object)"}));

// The compiler joins neighbouring string literals, so P "hp == 7" is one whole script line, and F
// does the same for the failure text. Raw literals join in the same way. Both names are undefined
// again after the list.
#define P "expect Canvas/Panel/Probe.ScriptProbe."
#define F "expected Canvas/Panel/Probe.ScriptProbe."
// An integer field is compared with a fraction as it stands: hp >= 7.5 fails for 7, where cutting
// 7.5 to 7 would let it pass. Texts compare by their characters, so the title is greater than
// "Hero", its own beginning, and less than "Zed".
INSTANTIATE_TEST_SUITE_P(
    ScriptFields, ScriptExpect,
    ::testing::Values(
        // integers
        ExpectCase{P "hp == 7", ""}, ExpectCase{P "hp == 8", F "hp == 8, got 7"}, ExpectCase{P "hp != 8", ""},
        ExpectCase{P "hp != 7", F "hp != 7, got 7"}, ExpectCase{P "hp < 8", ""}, ExpectCase{P "hp < 7", F "hp < 7, got 7"},
        ExpectCase{P "hp <= 7", ""}, ExpectCase{P "hp <= 6", F "hp <= 6, got 7"}, ExpectCase{P "hp > 6", ""},
        ExpectCase{P "hp > 7", F "hp > 7, got 7"}, ExpectCase{P "hp >= 7", ""}, ExpectCase{P "hp >= 7.5", F "hp >= 7.5, got 7"},
        ExpectCase{P "hp < 7.5", ""}, ExpectCase{P "hp == 7.0", ""},
        // floats compare in 32 bits, as the game computes them
        ExpectCase{P "speed == 2.5", ""}, ExpectCase{P "speed < 2.5", F "speed < 2.5, got 2.5"},
        ExpectCase{P "speed >= 2.5", ""}, ExpectCase{P "speed > 2", ""}, ExpectCase{P "speed == 2", F "speed == 2, got 2.5"},
        ExpectCase{P "ratio == 0.1", ""}, ExpectCase{P "ratio != 0.1", F "ratio != 0.1, got 0.1"},
        ExpectCase{P "ticks > 0", ""},  // a read-only field
        // booleans
        ExpectCase{P "alive == true", ""}, ExpectCase{P "alive != false", ""},
        ExpectCase{P "alive == false", F "alive == false, got true"}, ExpectCase{P "alive != true", F "alive != true, got true"},
        // texts
        ExpectCase{P R"(title == "Hero \"One\"")", ""}, ExpectCase{P R"(title != "x")", ""},
        ExpectCase{P R"(title < "Zed")", ""}, ExpectCase{P R"(title >= "Hero")", ""},
        ExpectCase{P R"(title == "Hero")", F R"(title == "Hero", got "Hero \"One\"")"},
        // a kind that does not match never holds, and the reply shows the kind
        ExpectCase{P R"(hp == "7")", F R"(hp == "7", got 7)"}, ExpectCase{P "title == 3", F R"(title == 3, got "Hero \"One\"")"},
        ExpectCase{P "alive == 1", F "alive == 1, got true"}, ExpectCase{P "hp == true", F "hp == true, got 7"},
        // what is not there
        ExpectCase{P "mana == 1", F "mana == 1, got no readable field mana on ScriptProbe"},
        ExpectCase{"expect Canvas/Panel/Probe.Nope.hp == 1",
                   "expected Canvas/Panel/Probe.Nope.hp == 1, got no Nope on Canvas/Panel/Probe"},
        ExpectCase{"expect Canvas/Nope.ScriptProbe.hp == 1", "expected Canvas/Nope.ScriptProbe.hp == 1, got no such object"}));
#undef P
#undef F

// Positions are read through fixed Transform names, and the reply to an unknown one lists them.
// Test.level and Test.mana have no path and go to the fixture's stateOf, which knows level alone.
INSTANTIATE_TEST_SUITE_P(
    ScriptPositionsAndStates, ScriptExpect,
    ::testing::Values(ExpectCase{"expect Canvas/Button.Transform.localX == 100", ""},
                      ExpectCase{"expect Canvas/Button.Transform.y == 200", ""},
                      ExpectCase{"expect Canvas/Button.Transform.localZ != 0", "expected Canvas/Button.Transform.localZ != 0, got 0"},
                      ExpectCase{"expect Canvas/Button.Transform.scaleX == 1", ""},
                      ExpectCase{"expect Canvas/Button.Transform.w == 1",
                                 "expected Canvas/Button.Transform.w == 1, got no Transform field w (localX, localY, localZ, x, y, z, scaleX, scaleY)"},
                      ExpectCase{"expect Test.level == 4", ""},
                      ExpectCase{"expect Test.level > 4", "expected Test.level > 4, got 4"},
                      ExpectCase{"expect Test.mana == 1", "expected Test.mana == 1, got no readable state Test.mana"}));

TEST_F(ScriptRun, FieldsAreReadWhenTheLineRuns) {
  // The two expects want different values of the same field, so a value kept from the start of the
  // script would fail one of them.
  auto r = start("expect Canvas/Panel/Probe.ScriptProbe.hp == 7\nwait 2\nexpect Canvas/Panel/Probe.ScriptProbe.hp == 3\n");
  world.step();
  probe->hp = 3;
  // The script began after frame 1, so its wait of 2 ends in frame 3; three more steps leave one
  // to spare.
  world.step(3);
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
}

TEST_F(ScriptRun, WaitUntilGoesOnInTheFrameItsConditionHolds) {
  auto r = start("wait until Canvas/Panel/Probe.ScriptProbe.hp == 3 within 5s\nlog \"go\"\n");
  // 20 frames are a third of a second, far inside the 5 s allowed, so the script must still be
  // waiting.
  world.step(20);
  EXPECT_EQ(r->state(), ScriptRunner::State::Running);
  EXPECT_FALSE(world.log().contains("t.fhs:2: go"));
  probe->hp = 3;
  // One step has to do for both the check and the log after it: a condition that holds costs no
  // extra frame.
  world.step();
  EXPECT_TRUE(world.log().contains("t.fhs:2: go"));
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
}

TEST_F(ScriptRunSeconds, WaitUntilFailsAsItsExpectOnceTheTimeIsUp) {
  // 0.1 s frames: started after frame 1 (t = 0.1), the 0.5 s are up at frame 6 (t = 0.6).
  auto r = start("wait until Canvas/Panel/Probe.ScriptProbe.hp == 99 within 0.5s\n");
  world.step(5);
  EXPECT_EQ(r->state(), ScriptRunner::State::Running);
  world.step();
  EXPECT_EQ(r->state(), ScriptRunner::State::Failed);
  // The text is that of the plain expect, with the last value read, and adds how long the script
  // had waited.
  EXPECT_EQ(r->failure(), "t.fhs:1: expected Canvas/Panel/Probe.ScriptProbe.hp == 99, got 7, still after 0.5 s");
  EXPECT_EQ(world.engine().exitCode(), ScriptRunner::kFailed);
}

TEST_F(ScriptRun, PrintWritesTheValueOfAFieldAStateOrAPosition) {
  // The four lines cover a float, a text, a state and a position. A text is printed quoted and
  // escaped, as a script would have to write it to compare with it.
  auto r = run("print Canvas/Panel/Probe.ScriptProbe.speed\nprint Canvas/Panel/Probe.ScriptProbe.title\n"
               "print Test.level\nprint Canvas/Button.Transform.localX\n");
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  for (const char* line : {"t.fhs:1: Canvas/Panel/Probe.ScriptProbe.speed = 2.5",
                           "t.fhs:2: Canvas/Panel/Probe.ScriptProbe.title = \"Hero \\\"One\\\"\"", "t.fhs:3: Test.level = 4",
                           "t.fhs:4: Canvas/Button.Transform.localX = 100"})
    EXPECT_TRUE(world.log().contains(line)) << line;
}

TEST_F(ScriptRun, AFailureIsReportedAndItsFrameShotBesideTheScript) {
  test::TempDir dir;
  std::string file = (dir.path() / "menu.fhs").string();
  // Set before the run, because the picture of a failed frame is taken when the failure happens
  // and only while something is drawn.
  rendering = true;
  auto r = run("log \"before\"\nexpect Canvas/Panel/Probe.ScriptProbe.hp == 8\nlog \"after\"\n", file);
  EXPECT_EQ(r->state(), ScriptRunner::State::Failed);
  EXPECT_EQ(world.engine().exitCode(), 3);
  // The failing line is reached after the first frame, and the quit is asked for in that same
  // frame.
  EXPECT_EQ(world.engine().frameCount(), 1);
  // At least one and not exactly one, since the picture may add a report of its own; the failure
  // has to come first.
  ASSERT_GE(reports.size(), 1u);
  EXPECT_EQ(reports[0], file + ":2: expected Canvas/Panel/Probe.ScriptProbe.hp == 8, got 7");
  // The name is built from the script's stem and the failing line, menu and 2, in the folder of
  // the script.
  EXPECT_EQ(shots, std::vector<std::string>{(dir.path() / "menu.line2.png").string()});
  EXPECT_TRUE(world.log().contains("before"));
  EXPECT_FALSE(world.log().contains("after"));
}

TEST_F(ScriptRun, NoFailureShotWhenNothingIsDrawn) {
  // Rendering is left at its default of false, which is the headless case.
  auto r = run("expect Canvas/Nope exists\n");
  EXPECT_EQ(r->state(), ScriptRunner::State::Failed);
  EXPECT_EQ(reports, std::vector<std::string>{"t.fhs:1: expected Canvas/Nope exists, got no such object"});
  EXPECT_TRUE(shots.empty());
}

TEST_F(ScriptRun, ScreenshotsAreTakenBesideTheScriptOrSkippedWhenNothingIsDrawn) {
  test::TempDir dir;
  std::string file = (dir.path() / "s.fhs").string();
  // An absolute name must be used as it is; joined to the script's folder it would point
  // elsewhere.
  std::string absolute = (dir.path() / "abs" / "b.png").string();
  std::string text = "screenshot shots/a.png\nscreenshot " + absolute + "\n";
  rendering = true;
  auto r = run(text, file);
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  // The relative name is resolved against the folder of the script and not against the folder the
  // program was started in.
  EXPECT_EQ(shots, (std::vector<std::string>{(dir.path() / "shots" / "a.png").string(), absolute}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "shots"));  // made for the writer
  EXPECT_EQ(world.engine().frameCount(), 1);  // a screenshot holds no frame
}

TEST_F(ScriptRun, ScreenshotIsSkippedWithAWarningInAHeadlessRun) {
  auto r = run("screenshot a.png\nlog \"on\"\n");
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed);
  EXPECT_TRUE(shots.empty());
  // The skip is logged with its line but does not fail the script, so one script can serve both
  // drawn and headless runs.
  EXPECT_TRUE(world.log().contains("t.fhs:1: screenshot a.png skipped"));
  EXPECT_TRUE(world.log().contains("t.fhs:2: on"));
}

TEST_F(ScriptRun, AFailedScreenshotFailsTheScript) {
  // Needed for the callback to be called at all: without rendering the command would be skipped
  // and the script would pass.
  rendering = true;
  auto e = env();
  // Takes the place of the fixture's callback for this run, so the runner is started directly and
  // not through start(), which builds its own env().
  e.screenshot = [](Engine&, const std::string&) { return false; };
  std::string err;
  auto r = ScriptRunner::start(world.engine(), *parseScript("screenshot a.png\n", "t.fhs", err), e);
  world.step();
  EXPECT_EQ(r->state(), ScriptRunner::State::Failed);
  EXPECT_EQ(r->failure(), "t.fhs:1: expected a screenshot in a.png, got none written (see the log)");
}

TEST_F(ScriptRun, ARunStoppedBeforeTheEndFailsNamingTheLineReached) {
  auto r = start("wait 2\nwait 100\nlog \"never\"\n");
  world.step(5);
  // For the end of a run that the script did not bring about, such as a frame limit. It turns a
  // script still running into a failure, both in the value returned and in the engine's exit code.
  EXPECT_EQ(r->stopUnfinished(world.engine()), 3);
  EXPECT_EQ(r->failure(), "t.fhs:2: expected the script to run to its end, got the run stopped after frame 5");
  EXPECT_EQ(world.engine().exitCode(), 3);
}

TEST_F(ScriptRun, EmptyScriptEndsAfterTheFirstFrame) {
  auto r = run("# nothing to do\n");
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed);
  EXPECT_EQ(world.engine().frameCount(), 1);
  // A script that has already passed keeps its result: the same call then returns 0.
  EXPECT_EQ(r->stopUnfinished(world.engine()), 0);
}

// ---------------------------------------------------------------------------------------------
// From a file

void writeFile(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps the line ends as given on every platform.
  std::ofstream(p, std::ios::binary) << text;
}

TEST(ScriptFile, AScriptThatDoesNotParseNeverStarts) {
  test::TestWorld world;
  world.create("Canvas");
  test::TempDir dir;
  auto bad = dir.path() / "bad.fhs";
  writeFile(bad, "log \"first\"\nexpect Canvas exits\n");
  // No runner exists yet when a file cannot be read or parsed, so these messages are looked for on
  // standard error.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(startScriptFile(world.engine(), bad.string()));
  EXPECT_FALSE(startScriptFile(world.engine(), (dir.path() / "none.fhs").string()));
  // A folder exists but cannot be read as a file, so it gets another message than a missing one.
  EXPECT_FALSE(startScriptFile(world.engine(), dir.path().string()));  // a folder
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(bad.string() + ":2: expect: expected exists, missing"), std::string::npos) << err;
  EXPECT_NE(err.find("none.fhs: cannot read the script (no such file)"), std::string::npos) << err;
  EXPECT_NE(err.find(dir.path().string() + ": cannot read the script (not a readable file)"), std::string::npos) << err;
  // Frames pass without a quit and without a log line: the failed calls left nothing behind in the
  // engine.
  world.step(3);
  EXPECT_FALSE(world.engine().quitRequested());
  EXPECT_FALSE(world.log().contains("first"));
}

TEST(ScriptFile, AGoodScriptRunsToItsEnd) {
  test::TestWorld world;
  world.create("Canvas");
  test::TempDir dir;
  auto good = dir.path() / "good.fhs";
  writeFile(good, "expect Canvas active\nwait 2\nlog \"done\"\n");
  auto r = startScriptFile(world.engine(), good.string());
  ASSERT_TRUE(r);
  for (int i = 0; i < 10 && !world.engine().quitRequested(); ++i) world.step();
  EXPECT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  // One frame before the script starts and two for its wait make 3.
  EXPECT_EQ(world.engine().frameCount(), 3);
  EXPECT_TRUE(world.log().contains(good.string() + ":3: done"));
}


// ---------------------------------------------------------------------------------------------
// With the real UI: canvas mapping, object centres and hit testing

namespace ui_run {

// The label ignores the pointer, so a click on the centre reaches the button beneath it. The
// blocker is stretched over the whole canvas and almost transparent; it starts inactive and is
// switched on by the test.
const char* kButtonScene = R"({
  "name": "Canvas", "layer": 5,
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "btn", "rect": {"position": [0, -300], "size": [240, 100]},
     "components": [{"type": "Image", "color": "#3366FF"}, {"type": "Button"}],
     "children": [{"name": "Text", "rect": {"size": [240, 100]},
                   "components": [{"type": "Text", "text": "开始", "raycastTarget": false}]}]},
    {"name": "blocker", "active": false, "rect": {"anchor": "stretch", "size": [0, 0]},
     "components": [{"type": "Image", "color": "#00000001"}]}
  ]
})";

}  // namespace ui_run

TEST(ScriptUi, ClickAndTapReachTheButtonUnlessABlockerCoversIt) {
  test::TestWorld world;
  auto canvas = world.instantiateJson(ui_run::kButtonScene);
  ASSERT_TRUE(canvas);
  auto* button = world.find("Canvas/btn")->getComponent<Button>();
  ASSERT_TRUE(button);
  std::string err;
  // The button's centre is canvas (0, -300): a tap there is a click too.
  auto script = parseScript(
      "click Canvas/btn\nexpect Canvas/btn/Text text == \"开始\"\ntap 0 -300\ntap 0 300\n"
      "expect Canvas/btn.Button.interactable == true\n",
      "t.fhs", err);
  ASSERT_TRUE(script) << err;
  // Started without an Env, so the runner's own canvas mapping, object centres and texts are used,
  // which the fixture above replaces.
  auto r = ScriptRunner::start(world.engine(), std::move(*script));
  for (int i = 0; i < 20 && !world.engine().quitRequested(); ++i) world.step();
  ASSERT_EQ(r->state(), ScriptRunner::State::Passed) << r->failure();
  // The button is 100 high around y = -300, so it reaches from -350 to -250. The click and the tap
  // at (0, -300) land on it, and the tap at (0, 300) does not.
  EXPECT_EQ(button->clickCount(), 2);  // the tap above it missed

  world.find("Canvas/blocker")->setActive(true);
  auto second = ScriptRunner::start(world.engine(), *parseScript("click Canvas/btn\n", "t.fhs", err));
  // The quit request of the first script is still set, so this loop goes by the state of the
  // second one.
  for (int i = 0; i < 10 && second->state() == ScriptRunner::State::Running; ++i) world.step();
  // A click command presses at the object's centre and does not ask who received it, so the script
  // passes although the button did not react. A script that needs the effect has to expect it.
  EXPECT_EQ(second->state(), ScriptRunner::State::Passed) << second->failure();
  EXPECT_EQ(button->clickCount(), 2);  // swallowed by the blocker
}

}  // namespace
}  // namespace fh::app

TEST(ScriptState, TheProfileIsReadableByName) {
  // Starts from a fresh profile, so values left by another test in this process cannot be read
  // here.
  UserData::resetInstance();
  UserData* user = UserData::getInstance();
  user->guideStep = 2;
  user->curMapId = 3;
  EXPECT_EQ(fh::app::readProgramState("UserData", "guideStep").asInt(), 2);
  EXPECT_EQ(fh::app::readProgramState("UserData", "curMapId").asInt(), 3);
  // An unknown field and an unknown state both give an empty value, which an expect reports as not
  // readable.
  EXPECT_TRUE(fh::app::readProgramState("UserData", "bogus").isNone());
  EXPECT_TRUE(fh::app::readProgramState("Profile", "guideStep").isNone());

  // Per-id fields, named as the store keys are (memory only here: nothing is stored).
  user->allHeroAddPoint[2] = "0:1:0:0:0:";
  user->allHeroCurUseSkin[2] = 6;
  user->allHeroCurSkillLevel[2] = 3;
  user->hasGetAchievement.push_back(4);
  user->unlockWeaponList.push_back(7);
  EXPECT_EQ(fh::app::readProgramState("UserData", "heroPoint2").asString(), "0:1:0:0:0:");
  EXPECT_EQ(fh::app::readProgramState("UserData", "heroCurUseSkin2").asInt(), 6);
  EXPECT_EQ(fh::app::readProgramState("UserData", "heroCurSkillLevel2").asInt(), 3);
  // For achievements, weapons and skins the answer is whether the id is in the list, so an id that
  // is absent reads as false and not as empty. Weapon 7 and skin 7 are kept apart although they
  // share the number.
  EXPECT_TRUE(fh::app::readProgramState("UserData", "achievement4").asBool());
  EXPECT_FALSE(fh::app::readProgramState("UserData", "achievement5").asBool());
  EXPECT_TRUE(fh::app::readProgramState("UserData", "weapon7").asBool());
  EXPECT_FALSE(fh::app::readProgramState("UserData", "skin7").asBool());
  // These names begin like the fields above but have no usable id, or, as heroPoint9, name a hero
  // without an entry. They must read as nothing, so that a typo in a script fails and is not taken
  // for false or zero.
  for (const char* bad : {"heroPoint", "heroPoint9", "skinx", "achievement-"})
    EXPECT_TRUE(fh::app::readProgramState("UserData", bad).isNone()) << bad;
  UserData::resetInstance();
  // Reading a state must not create the profile: with the instance gone, even a known field gives
  // an empty value.
  EXPECT_TRUE(fh::app::readProgramState("UserData", "guideStep").isNone()) << "no profile, no state";
}
