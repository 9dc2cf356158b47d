#pragma once
// A `--script` file, parsed: one command a line (format: app/script/README.md).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/value.h"

namespace fh::app {

// The longest a `wait` or a `drag` may take: a day of game time (in frames, at 60 a second).
// Anything longer is a typo that would hold the run for ever.
inline constexpr float kLongestWaitSeconds = 86400;
inline constexpr int kLongestWaitFrames = 86400 * 60;

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };
std::string_view toString(CompareOp op);

// A literal on the right of an `expect ... OP VALUE`.
struct ScriptLiteral {
  enum class Kind { Number, Bool, Text };
  Kind kind = Kind::Number;
  bool isInt = false;  // written without '.' or exponent: compared exactly with integer fields
  int integer = 0;
  float number = 0;
  bool boolean = false;
  std::string text;
};

struct ScriptCommand {
  enum class Kind {
    WaitFrames,          // frames
    WaitSeconds,         // seconds (game time)
    Press,               // a
    Move,                // a
    Release,
    Tap,                 // a
    Drag,                // a -> b over frames
    Key,                 // name
    Type,                // text typed into the focused field
    Click,               // path
    Screenshot,          // file (as written)
    ExpectExists,        // path
    ExpectMissing,       // path
    ExpectActive,        // path
    ExpectInactive,      // path
    ExpectTextEquals,    // path, text
    ExpectTextContains,  // path, text
    ExpectField,         // path, component, field, op, literal
    ExpectState,         // component (a state name such as UserData), field, op, literal
    Log,                 // text
  };
  Kind kind = Kind::Log;
  int line = 0;
  int frames = 0;
  float seconds = 0;
  Vec2 a{}, b{};
  std::string path;  // object path (click, expect); empty for ExpectState
  std::string name;  // key name or screenshot file
  std::string component, field;
  CompareOp op = CompareOp::Eq;
  ScriptLiteral literal;
  std::string text;  // expected text or log text
  // An expect of `wait until ... within Ns`: checked after every frame until it holds, failing
  // after this many seconds of game time; 0 for a plain expect.
  float untilSeconds = 0;
  // `print SUBJECT`: an ExpectField or ExpectState whose value is logged, not compared.
  bool print = false;
};

struct Script {
  std::string fileName;           // as given: named in every message
  std::filesystem::path folder;   // relative screenshot files are taken from here
  std::vector<ScriptCommand> commands;
};

// Parses the whole text; on the first line that does not parse returns none with
// "FILE:LINE: what is wrong" in `error`.
std::optional<Script> parseScript(std::string_view text, const std::string& fileName, std::string& error);

// Writes a literal or a read field the way a script writes it (texts quoted and escaped).
std::string formatLiteral(const ScriptLiteral& v);
std::string formatValue(const Value& v);

}  // namespace fh::app
