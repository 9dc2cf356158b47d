// The HTTP client against a real HTTP server on loopback: what reaches the callback, and where.
#include <thread>

#include "tests/game/net/NetTestSupport.h"

namespace {

// Sends requests through HttpReqUtil to a ListServer that answers on its own thread, then steps
// the world until the callback has run. The callback from record() keeps both the text and the id
// of the thread it ran on, so a test can tell that the answer was handed over to the main thread.
class HttpReqUtilTest : public net_test::NetTest {
protected:
  net_test::ListServer server;
  std::vector<std::string> answers;
  std::vector<std::thread::id> threads;
  HttpReqUtil::CallBack record() {
    return [this](const std::string& text) {
      answers.push_back(text);
      threads.push_back(std::this_thread::get_id());
    };
  }
};

TEST_F(HttpReqUtilTest, AnyStatusGivesTheBodyWithoutLeadingSpaceOnTheMainThread) {
  struct Case {
    int status;
    std::string body;
    std::string got;
  };
  for (const Case& c : {Case{200, " \n\t[1]", "[1]"}, Case{404, "  not here", "not here"}, Case{500, "", ""}}) {
    server.status = c.status;
    server.body = c.body;
    // Emptied so that the wait below ends on this row's answer and not on the last one's.
    answers.clear();
    HttpReqUtil::getInstance()->Get(server.host() + "/ServerConfig.json", record());
    ASSERT_TRUE(until([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0], c.got);
    EXPECT_EQ(threads.back(), std::this_thread::get_id());
    // Every request differs: the local date and time go along as the query.
    EXPECT_EQ(server.query.size(), std::string("2024-05-01 13:05:09.042").size()) << server.query;
  }
}

TEST_F(HttpReqUtilTest, AFormIsPostedEscaped) {
  HttpReqUtil::getInstance()->Post(server.host() + "/form", {{"name", "四 英雄"}, {"a&b", "1=2"}}, record());
  ASSERT_TRUE(until([&] { return !answers.empty(); }));
  EXPECT_EQ(answers[0], "ok");
  // Each UTF-8 byte of the name is escaped and a space becomes %20, not a plus. The & and = inside
  // keys and values are escaped too, so the bare ones left are separators: two pairs, not more.
  EXPECT_EQ(server.posted, "name=%E5%9B%9B%20%E8%8B%B1%E9%9B%84&a%26b=1%3D2");
}

TEST_F(HttpReqUtilTest, ATransportErrorGivesItsText) {
  int port = 0;
  {
    // Lives only in this block; its port number outlasts it, giving the request an address where
    // nothing listens.
    fh::test::LoopbackPeer gone;
    port = gone.port();
  }
  HttpReqUtil::getInstance()->Get("http://127.0.0.1:" + std::to_string(port) + "/ServerConfig.json", record());
  ASSERT_TRUE(until([&] { return !answers.empty(); }));
  EXPECT_FALSE(answers[0].empty());
  // A failed request must leave the pending set just as an answered one does.
  EXPECT_EQ(HttpReqUtil::s_instance->pendingCount(), 0u);
}

}  // namespace
