/*
 * Parses the text of a test script into a list of commands and formats values for messages.
 * parseScript cuts the text into lines, tokenize cuts a line into tokens, and parseCommand turns
 * these into one ScriptCommand, with small parsers for numbers, times, operators and subjects.
 * Each step reports failure by returning false or none; parseScript puts file and line before the
 * reason and gives up on the whole script at the first error. Arguments are checked here, so a
 * typing mistake shows before the script runs.
 */
#include "app/script/Script.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace fh::app {

namespace {

// One word or quoted text of a line. The text is stored without its quotes and with its escapes
// resolved, so quoted is what tells "5" the text from 5 the number, and keeps a quoted word from
// being read as a command, verb or operator.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and double-quoted texts; '#' outside quotes ends the line.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash as the last character has nothing to escape; closed is still false, so the
          // line is reported as not closed.
          if (i >= line.size()) break;
          char e = line[i++];
          if (e != '"' && e != '\\') {
            error = "unknown escape \\";
            error += e;
            error += " in a quoted text (only \\\" and \\\\)";
            return false;
          }
          // The escaped character joins the text without ending it: the input "a\"b" gives a"b.
          t.text += e;
        } else {
          t.text += d;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
      // Two texts may not touch, so "a""b" is refused, while a comment may start right after the
      // closing quote.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#') {
        error = "a space must follow a quoted text";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '"') t.text += line[i++];
      // The word loop also stops at a quote, so ab"c" ends up here instead of becoming two tokens.
      if (i < line.size() && line[i] == '"') {
        error = "a quote inside a word (put a space before the quoted text)";
        return false;
      }
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Reads the whole token as a finite float. from_chars ignores the locale, so the decimal sign is a
// point on every machine. r.ptr == e refuses trailing characters as in "5x", and isfinite refuses
// "inf" and "nan", which from_chars accepts. out may have been changed even when the result is
// false.
bool parseFloat(const Token& t, float& out) {
  if (t.quoted || t.text.empty()) return false;
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Reads a whole number that is not negative. "2.5" leaves characters over and a number too large
// for int sets r.ec, so both fail.
bool parseCount(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

// None also tells parseCommand that the token is no comparison, so a quoted "==" ends in its
// general message about verbs.
std::optional<CompareOp> parseOp(const Token& t) {
  if (t.quoted) return std::nullopt;
  if (t.text == "==") return CompareOp::Eq;
  if (t.text == "!=") return CompareOp::Ne;
  if (t.text == "<") return CompareOp::Lt;
  if (t.text == "<=") return CompareOp::Le;
  if (t.text == ">") return CompareOp::Gt;
  if (t.text == ">=") return CompareOp::Ge;
  return std::nullopt;
}

// Tries quoted text first, then the two booleans, then a number, so "true" in quotes stays a text.
bool parseLiteral(const Token& t, ScriptLiteral& out, std::string& error) {
  if (t.quoted) {
    out.kind = ScriptLiteral::Kind::Text;
    out.text = t.text;
    return true;
  }
  if (t.text == "true" || t.text == "false") {
    out.kind = ScriptLiteral::Kind::Bool;
    out.boolean = t.text == "true";
    return true;
  }
  if (parseFloat(t, out.number)) {
    out.kind = ScriptLiteral::Kind::Number;
    // A number without a point or exponent is kept as an integer as well, because a float cannot
    // hold every large one: 16777217 would become 16777216. "3" sets isInt, "3.0" and "3e2" do
    // not, and an integer too large for its field stays a float.
    if (t.text.find_first_of(".eE") == std::string::npos) {
      auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out.integer);
      out.isInt = r.ec == std::errc();
    }
    return true;
  }
  error = "expected a number, true, false or a quoted text, got '" + t.text + "'";
  return false;
}

std::string describe(const Token& t) { return t.quoted ? "\"" + t.text + "\"" : "'" + t.text + "'"; }

// PATH.Component.field (ExpectField) or State.field (ExpectState) into c; false when it is neither.
// Object names carry no dots, so the last two dots split off the component and the field; a
// subject with one dot and no '/' names a state of the program (UserData.guideStep).
bool parseSubject(const std::string& subject, ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  size_t f = subject.rfind('.');
  // The search for the second dot starts before the first one found. f == 0 is kept out because f
  // - 1 would wrap around to npos and search the whole subject again.
  size_t k = f == std::string::npos || f == 0 ? std::string::npos : subject.rfind('.', f - 1);
  // "UserData.guideStep" has its one dot at 8 and no slash, so it is a state. "A/B.x" has one dot
  // too, but the slash makes it a path without a component, which the next test refuses.
  const bool state = f != std::string::npos && f > 0 && f + 1 < subject.size() && k == std::string::npos &&
                     subject.find('/') == std::string::npos;
  // Path, component and field must all be non-empty. For "A/B.Text.size" f is 8 and k is 3, which
  // gives "A/B", "Text" and "size".
  if (!state && (k == std::string::npos || k == 0 || k + 1 == f || f + 1 == subject.size())) return false;
  if (state) {
    c.kind = K::ExpectState;
    c.component = subject.substr(0, f);
  } else {
    c.kind = K::ExpectField;
    c.path = subject.substr(0, k);
    c.component = subject.substr(k + 1, f - k - 1);
  }
  c.field = subject.substr(f + 1);
  return true;
}

// "Ns" (seconds, not negative) into seconds.
bool parseSeconds(const Token& t, float& seconds) {
  const std::string& s = t.text;
  if (t.quoted || s.empty() || s.back() != 's') return false;
  Token n{s.substr(0, s.size() - 1), false};
  // The sign is tested by itself because "-0s" reads as -0.0, which passes >= 0. Looking at
  // text[0] is allowed here: parseFloat has already refused an empty text, as left by a lone "s".
  return parseFloat(n, seconds) && seconds >= 0 && n.text[0] != '-';
}

// One line's tokens to a command; false with the reason in `error`.
bool parseCommand(const std::vector<Token>& tok, ScriptCommand& c, std::string& error) {
  using K = ScriptCommand::Kind;
  // tok must not be empty. parseScript skips lines without tokens, and the call for wait until
  // builds its own list.
  const Token& head = tok[0];
  const std::string& cmd = head.text;
  // The command word is not counted, so tok[args] is the last token.
  size_t args = tok.size() - 1;

  auto arity = [&](size_t n, const char* usage) {
    if (args == n) return true;
    error = std::string(cmd) + " takes " + (n == 0 ? "no arguments" : usage) + ", got " + std::to_string(args) +
            (args == 1 ? " argument" : " arguments");
    return false;
  };
  auto number = [&](size_t i, float& out) {
    if (parseFloat(tok[i], out)) return true;
    error = cmd + ": expected a number, got " + describe(tok[i]);
    return false;
  };
  // Takes a bare word; what names the expected thing in the message. Its counterpart text below
  // takes quoted tokens alone.
  auto word = [&](size_t i, std::string& out, const char* what) {
    if (tok[i].quoted || tok[i].text.empty()) {
      error = cmd + ": expected " + what + ", got " + describe(tok[i]);
      return false;
    }
    out = tok[i].text;
    return true;
  };
  auto text = [&](size_t i, std::string& out) {
    if (!tok[i].quoted) {
      error = cmd + ": expected a quoted text, got " + describe(tok[i]);
      return false;
    }
    out = tok[i].text;
    return true;
  };

  if (head.quoted) {
    error = "a line must start with a command, got " + describe(head);
    return false;
  }
  // Tested before the plain wait, which would refuse the line for its number of arguments.
  if (cmd == "wait" && args >= 1 && !tok[1].quoted && tok[1].text == "until") {
    // wait until <what expect takes> within Ns: the expect, checked after every frame.
    const char* usage = "wait until: expected wait until CONDITION within Ns (CONDITION as after expect)";
    // The shortest form is "wait until A/B exists within 20s": five arguments, with "within" at
    // tok[4] and "20s" at tok[5]. Counting from the end lets the condition have any length.
    if (args < 5 || tok[args - 1].quoted || tok[args - 1].text != "within") {
      error = usage;
      return false;
    }
    float seconds = 0;
    if (!parseSeconds(tok[args], seconds) || seconds <= 0) {
      error = "wait until: expected the longest wait in seconds after within (within 20s), got " + describe(tok[args]);
      return false;
    }
    if (seconds > kLongestWaitSeconds) {
      error = "wait until: " + describe(tok[args]) + " is longer than a day of game time (86400s)";
      return false;
    }
    // The condition is parsed as if it stood after expect: the first two and last two tokens are
    // dropped and "expect" is put in front, so "wait until A/B exists within 20s" becomes "expect
    // A/B exists". The head is then expect, so this call cannot come back to the wait branch.
    std::vector<Token> condition{Token{"expect", false}};
    condition.insert(condition.end(), tok.begin() + 2, tok.end() - 2);
    if (!parseCommand(condition, c, error)) {
      // "expect: " is 8 characters, cut off so that the message has one prefix. A message from
      // arity starts with "expect takes" and stays whole.
      error = "wait until: " + error.substr(error.rfind("expect: ", 0) == 0 ? 8 : 0);
      return false;
    }
    // The command keeps the kind of its condition; this field is what marks it as a wait.
    c.untilSeconds = seconds;
    return true;
  }
  if (cmd == "wait") {
    if (!arity(1, "one argument (frames, or seconds like 2.5s)")) return false;
    const std::string& s = tok[1].text;
    // A word ending in 's' is read as seconds and anything else as frames. When the seconds do not
    // parse, as in "xs", control falls to the shared message at the end of the branch.
    if (!tok[1].quoted && !s.empty() && s.back() == 's') {
      if (parseSeconds(tok[1], c.seconds)) {
        if (c.seconds > kLongestWaitSeconds) {
          error = "wait: " + describe(tok[1]) + " is longer than a day of game time (86400s)";
          return false;
        }
        c.kind = K::WaitSeconds;
        return true;
      }
    } else if (!tok[1].quoted && parseCount(s, c.frames)) {
      if (c.frames > kLongestWaitFrames) {
        error = "wait: " + describe(tok[1]) + " frames are longer than a day of game time (" +
                std::to_string(kLongestWaitFrames) + " frames at 60 a second)";
        return false;
      }
      c.kind = K::WaitFrames;
      return true;
    }
    error = "wait: expected whole frames (wait 10) or seconds (wait 2.5s), got " + describe(tok[1]);
    return false;
  }
  if (cmd == "press" || cmd == "move" || cmd == "tap") {
    if (!arity(2, "two arguments (X Y)")) return false;
    c.kind = cmd == "press" ? K::Press : cmd == "move" ? K::Move : K::Tap;
    return number(1, c.a.x) && number(2, c.a.y);
  }
  if (cmd == "release") {
    c.kind = K::Release;
    return arity(0, "");
  }
  if (cmd == "drag") {
    if (!arity(5, "five arguments (X1 Y1 X2 Y2 FRAMES)")) return false;
    c.kind = K::Drag;
    if (!number(1, c.a.x) || !number(2, c.a.y) || !number(3, c.b.x) || !number(4, c.b.y)) return false;
    // parseCount lets 0 through, so the lower bound is tested here.
    if (tok[5].quoted || !parseCount(tok[5].text, c.frames) || c.frames < 1) {
      error = "drag: expected a whole number of frames (1 or more), got " + describe(tok[5]);
      return false;
    }
    if (c.frames > kLongestWaitFrames) {
      error = "drag: " + describe(tok[5]) + " frames are longer than a day of game time (" +
              std::to_string(kLongestWaitFrames) + " frames at 60 a second)";
      return false;
    }
    return true;
  }
  if (cmd == "key") {
    if (!arity(1, "one argument (a key name such as Q, Up, Escape)")) return false;
    c.kind = K::Key;
    if (!word(1, c.name, "a key name")) return false;
    // The name is looked up already while parsing, so a misspelt key is reported with its line and
    // not in the middle of a run.
    if (SDL_GetKeyFromName(c.name.c_str()) == SDLK_UNKNOWN) {
      error = "key: unknown key name '" + c.name + "' (SDL key names: Q, W, Up, Down, P, Escape...)";
      return false;
    }
    return true;
  }
  if (cmd == "type") {
    if (!arity(1, "one quoted text")) return false;
    c.kind = K::Type;
    return text(1, c.text);
  }
  if (cmd == "click") {
    if (!arity(1, "one argument (an object path)")) return false;
    c.kind = K::Click;
    return word(1, c.path, "an object path");
  }
  if (cmd == "screenshot") {
    if (!arity(1, "one argument (a file)")) return false;
    c.kind = K::Screenshot;
    // A bare word and a quoted text are both taken, so a file name may contain spaces. Only "" can
    // be empty here, as a bare word has at least one character.
    c.name = tok[1].text;
    if (c.name.empty()) {
      error = "screenshot: the file name is empty";
      return false;
    }
    return true;
  }
  if (cmd == "log") {
    if (!arity(1, "one quoted text")) return false;
    c.kind = K::Log;
    return text(1, c.text);
  }
  if (cmd == "print") {
    if (!arity(1, "one argument (PATH.Component.field or State.field)")) return false;
    std::string subject;
    if (!word(1, subject, "PATH.Component.field")) return false;
    // parseSubject sets the kind to ExpectField or ExpectState, the same as for a comparison. The
    // print flag below is what tells the two apart, so whoever runs commands has to look at it.
    if (!parseSubject(subject, c)) {
      error = "print: expected PATH.Component.field or State.field, got '" + subject + "'";
      return false;
    }
    c.print = true;
    return true;
  }
  if (cmd == "expect") {
    if (args < 2) {
      error = "expect: expected PATH exists|missing|active|inactive, PATH text ==|contains \"...\", "
              "PATH.Component.field OP VALUE or State.field OP VALUE";
      return false;
    }
    std::string subject;
    if (!word(1, subject, "an object path")) return false;
    const Token& verb = tok[2];
    // These verbs take the subject whole as a path; it is split at its dots for comparisons alone.
    if (!verb.quoted && (verb.text == "exists" || verb.text == "missing" || verb.text == "active" ||
                         verb.text == "inactive")) {
      if (!arity(2, "two arguments here (PATH and the state)")) return false;
      c.kind = verb.text == "exists"    ? K::ExpectExists
               : verb.text == "missing" ? K::ExpectMissing
               : verb.text == "active"  ? K::ExpectActive
                                        : K::ExpectInactive;
      c.path = subject;
      return true;
    }
    if (!verb.quoted && verb.text == "text") {
      if (!arity(4, "four arguments here (PATH text ==|contains \"...\")")) return false;
      if (tok[3].quoted || (tok[3].text != "==" && tok[3].text != "contains")) {
        error = "expect: after text comes == or contains, got " + describe(tok[3]);
        return false;
      }
      c.kind = tok[3].text == "==" ? K::ExpectTextEquals : K::ExpectTextContains;
      c.path = subject;
      return text(4, c.text);
    }
    // parseOp gives none for a token that is no operator, and control then reaches the message
    // listing what may follow the subject.
    if (auto op = parseOp(verb)) {
      if (!arity(3, "three arguments here (PATH.Component.field OP VALUE)")) return false;
      if (!parseSubject(subject, c)) {
        error = "expect: expected PATH.Component.field before " + verb.text + ", got '" + subject +
                "' (or State.field for a state of the program)";
        return false;
      }
      c.op = *op;
      if (!parseLiteral(tok[3], c.literal, error)) {
        error = "expect: " + error;
        return false;
      }
      // The literal's type is known while parsing, so "< true" is refused here with its line
      // number.
      if (c.literal.kind == ScriptLiteral::Kind::Bool && c.op != CompareOp::Eq && c.op != CompareOp::Ne) {
        error = "expect: booleans compare only with == and !=";
        return false;
      }
      return true;
    }
    error = "expect: expected exists, missing, active, inactive, text or a comparison (== != < <= > >=) after '" +
            subject + "', got " + describe(verb);
    return false;
  }
  error = "unknown command '" + cmd + "'";
  return false;
}

}  // namespace

std::string_view toString(CompareOp op) {
  switch (op) {
    case CompareOp::Eq: return "==";
    case CompareOp::Ne: return "!=";
    case CompareOp::Lt: return "<";
    case CompareOp::Le: return "<=";
    case CompareOp::Gt: return ">";
    case CompareOp::Ge: return ">=";
  }
  return "?";
}

// Lines are parsed one at a time into commands, in the order of the file. Blank lines and comments
// add no command but are counted, so the numbers in messages match an editor's.
std::optional<Script> parseScript(std::string_view text, const std::string& fileName, std::string& error) {
  Script script;
  script.fileName = fileName;
  // Empty for a bare file name; "tests/a.txt" gives "tests".
  script.folder = std::filesystem::path(fileName).parent_path();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors' byte-order mark
  int lineNo = 0;
  size_t pos = 0;
  // With <= an empty text still makes one round, as does the empty rest after a final newline.
  // Such a line has no tokens and adds nothing.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Files with Windows line ends leave a carriage return, which would otherwise become part of
    // the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNo;
    pos = end + 1;

    std::vector<Token> tokens;
    std::string why;
    ScriptCommand c;
    c.line = lineNo;
    // The test for empty tokens also guards parseCommand, which reads tok[0] at once.
    if (!tokenize(line, tokens, why) || (!tokens.empty() && !parseCommand(tokens, c, why))) {
      error = fileName + ":" + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    }
    if (!tokens.empty()) script.commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return script;
}

namespace {

// The reverse of tokenize's escapes: a"b is written as "a\"b", which a script can read back.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// to_chars writes the shortest digits that read back as the same float, so 0.1f prints as 0.1. It
// adds no terminator, hence the string is built up to r.ptr; 32 characters are more than a float
// needs in this form.
std::string formatFloat(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string formatLiteral(const ScriptLiteral& v) {
  switch (v.kind) {
    case ScriptLiteral::Kind::Bool: return v.boolean ? "true" : "false";
    case ScriptLiteral::Kind::Text: return quote(v.text);
    // The integer is printed from its own field, so digits that the float copy rounded are not
    // lost.
    case ScriptLiteral::Kind::Number: return v.isInt ? std::to_string(v.integer) : formatFloat(v.number);
  }
  return "";
}

// Uses the same notation as formatLiteral, so an expected and an actual value can be compared by
// eye: the text "5" keeps its quotes and the number 5 has none. What is not none, a boolean, an
// integer or a float is taken to be a string.
std::string formatValue(const Value& v) {
  if (v.isNone()) return "nothing";
  if (v.isBool()) return v.asBool() ? "true" : "false";
  if (v.isInt()) return std::to_string(v.asInt());
  if (v.isFloat()) return formatFloat(v.asFloat());
  return quote(v.asString());
}

}  // namespace fh::app
