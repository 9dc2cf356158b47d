// The messages' JSON (keys, defaults, unknown keys, wrong types) and the framing cut, shared by the
// game and its server.
#include <gtest/gtest.h>

#include "game/common/CommonUtil.h"
#include "game/net/protocol/MessageFramer.h"
#include "game/net/protocol/Messages.h"
#include "game/net/protocol/NetJson.h"

namespace {

// Checks the wire format in two separate parts. Message structs become text through messageText
// and come back through readMessageText, while MessageFramer cuts a byte stream into texts at the
// \x01 terminator. No socket or world is involved, and the tests share no state, so they can run
// in any order. Refusals show as a false return; the JSON readers also fill an error string, which
// is searched for a part of its reason.
TEST(ProtocolTest, ClientMessagesAreCompactJsonWithTheirTag) {
  C2S_Login login;
  login.Account = "13800000000";
  login.Password = "1234";
  EXPECT_EQ(messageText(login), R"({"Account":"13800000000","Password":"1234","Tag":"Login"})");
  C2S_EnterGameMode2 enter;
  enter.UserId = 7;
  // HeroId was not set above, so the 1 is the struct's own default, and it is written out all the
  // same.
  EXPECT_EQ(messageText(enter), R"({"HeroId":1,"Tag":"EnterGameMode2","UserId":7})");
  C2S_SubmitState state;
  state.UserId = 7;
  state.action = 1;
  state.pos_x = 1.5f;
  state.rotate_y = 90;
  // Keys are written in byte order, not in the order of the struct, so capitals come before small
  // letters: Tag and UserId, then action. Whole floats keep a decimal, so 90 becomes 90.0.
  EXPECT_EQ(messageText(state),
            R"({"Tag":"SubmitState","UserId":7,"action":1,"pos_x":1.5,"pos_y":0.0,"pos_z":0.0,"rotate_y":90.0})");
  EXPECT_EQ(messageText(C2S_GetUserState()), R"({"Tag":"GetUserState","userId_list":[]})");
}

TEST(ProtocolTest, ReadingTakesAnyOrderIgnoresUnknownKeysAndKeepsDefaults) {
  S2C_CanEnterGameMode2 m;
  std::string error;
  ASSERT_TRUE(readMessageText(R"({"extra":{"a":[1]},"allHeroId":[2,4],"Tag":"CanEnterGameMode2","allUserId":[7,9]})", m,
                              error))
      << error;
  EXPECT_EQ(m.allUserId, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(m.allHeroId, (std::vector<int32_t>{2, 4}));
  // The text has no Code key, so the field keeps its default.
  EXPECT_EQ(m.Code, 0);

  S2C_BroadcastState b;
  ASSERT_TRUE(readMessageText(R"({"Tag":"BroadcastState","Code":0})", b, error));
  EXPECT_TRUE(b.list.empty());
  ASSERT_TRUE(readMessageText(R"({"tag":"BroadcastState","LIST":[{"userid":3,"pos_z":-2.5}]})", b, error)) << error;
  ASSERT_EQ(b.list.size(), 1u);  // keys match regardless of case when no exact key is there
  EXPECT_EQ(b.list[0].UserId, 3);
  EXPECT_FLOAT_EQ(b.list[0].pos_z, -2.5f);
  // Defaults hold inside list entries too: this entry named just userid and pos_z.
  EXPECT_EQ(b.list[0].action, 0);

  C2S_EnterGameMode2 enter;
  ASSERT_TRUE(readMessageText(R"({"Tag":"EnterGameMode2","UserId":5})", enter, error));
  EXPECT_EQ(enter.HeroId, 1);
}

// What a peer may send that is not a message: each row is refused with a reason.
TEST(ProtocolTest, BadTextIsRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The numeric rows sit just outside their types: 1e39 fits a double but not a float (about
  // 3.4e38 at most), and 4294967296 is 2^32. The byte 0xff never occurs in UTF-8, so that text
  // fails in the parser before any field is looked at.
  const std::vector<Case> cases = {
      {"not json", "not valid JSON"},
      {"null", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"", "not valid JSON"},
      {R"({"Tag":5})", "\"Tag\": expected a text"},
      {R"({"Tag":"BroadcastState","list":[{"UserId":"nine"}]})", "expected an integer"},
      {R"({"Tag":"BroadcastState","list":[{"UserId":1,"pos_x":"1.5"}]})", "expected a number"},
      {R"({"Tag":"BroadcastState","list":[{"pos_x":1e39}]})", "not a finite 32-bit number"},
      {R"({"Tag":"BroadcastState","list":[{"UserId":4294967296}]})", "not a 32-bit integer"},
      {R"({"Tag":"BroadcastState","list":[{"UserId":1.5}]})", "not a 32-bit integer"},
      {R"({"Tag":"BroadcastState","list":{"UserId":1}})", "expected an array"},
      {R"({"Tag":"BroadcastState","list":[7]})", "is not an object"},
      {"{\"Tag\":\"\xff\"}", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    S2C_BroadcastState m;
    std::string error;
    EXPECT_FALSE(readMessageText(c.text, m, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // The brackets are balanced, one level past the limit, so the text is valid JSON and the depth
  // alone can be the reason for refusing it.
  std::string deep(netjson::kMaxDepth + 1, '[');
  nlohmann::json value;
  std::string error;
  EXPECT_FALSE(netjson::parseMessageJson(deep + std::string(netjson::kMaxDepth + 1, ']'), value, error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos);
}

TEST(ProtocolTest, PasswordsAreMaskedInAnyText) {
  struct Case {
    const char* text;
    const char* masked;
  };
  // The rows cover a key in any case, a space before the colon, an escaped quote that must not end
  // the value early, and a value cut off before its closing quote. A number is left as it is.
  for (const Case& c : {Case{R"({"Account":"a","Password":"s3cret"})", R"({"Account":"a","Password":"***"})"},
                        Case{R"({"password" : "x\"y"})", R"({"password" : "***"})"},
                        Case{R"({"PASSWORD":"cut off)", R"({"PASSWORD":"***)"},
                        Case{R"({"Password":12})", R"({"Password":12})"}, Case{"no json", "no json"}}) {
    EXPECT_EQ(netjson::maskPasswords(c.text), c.masked);
  }
}

// The framer cuts as the splitting helper does: every terminator ends a piece, the rest waits.
TEST(ProtocolTest, TheFramerCutsLikeSplitStrAndKeepsTheTail) {
  // The literals are split after \x01 because a hex escape takes every hex digit that follows:
  // "\x01b" would be the single character 0x1b.
  const std::vector<std::vector<std::string>> cases = {
      {"a\x01", "b\x01"}, {"a\x01" "b"}, {"\x01\x01"}, {"ab", "c\x01" "d", "\x01"}, {"中", "文\x01"}};
  for (const auto& reads : cases) {
    netframe::MessageFramer framer(1024);
    std::vector<std::string> messages;
    std::string all;
    for (const std::string& r : reads) {
      EXPECT_TRUE(framer.append(r.data(), r.size(), messages));
      all += r;
    }
    std::vector<std::string> expected;
    const bool perfect = CommonUtil::splitStrIsPerfect(all, expected, '\x01');
    // When the text does not end on a terminator, the last piece is the unfinished tail. For
    // "a\x01" "b" the pieces are a and b: a is a message and b stays pending.
    std::string tail = perfect || expected.empty() ? "" : expected.back();
    if (!perfect && !expected.empty()) expected.pop_back();
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(framer.pending(), tail);
  }
}

TEST(ProtocolTest, TheFramerRefusesAMessagePastItsLimit) {
  netframe::MessageFramer framer(8);
  std::vector<std::string> messages;
  EXPECT_TRUE(framer.append("12345678\x01", 9, messages));  // exactly the limit
  // Twelve bytes: "ok", its terminator and nine more. The ninth passes the limit of 8, but "ok"
  // was complete before it and is still handed out.
  EXPECT_FALSE(framer.append("ok\x01" "123456789", 12, messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"12345678", "ok"}));
  EXPECT_EQ(framer.pending(), "");
}

}  // namespace
