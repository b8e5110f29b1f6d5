#include "commands.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tavelo {
namespace {

using platform::BridgeAnswer;
using platform::BridgeRequest;
using platform::Reply;

struct RecordingSink : platform::ReplySink {
    void deliver(BridgeAnswer answer) override { answers.push_back(std::move(answer)); }
    std::vector<BridgeAnswer> answers;
};

struct Call {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    Reply reply{sink};
};

TEST(CommandTable, UnknownOrMiscasedNamesAnswerAnError) {
    CommandTable table;
    table.add("get_api_url",
              [](const std::string&, Reply reply) { reply(BridgeAnswer::ok("null")); });

    for (const char* name : {"print_page", "GET_API_URL", "get_api_url ", ""}) {
        Call call;
        table.dispatch(BridgeRequest{name, "{}"}, call.reply);
        ASSERT_EQ(call.sink->answers.size(), 1u) << name;
        EXPECT_EQ(call.sink->answers[0].outcome, BridgeAnswer::Outcome::Error) << name;
        EXPECT_EQ(call.sink->answers[0].json, unknown_command_error(name)) << name;
    }
}

TEST(CommandTable, UnknownCommandErrorIsAJsonString) {
    EXPECT_EQ(unknown_command_error("a\"b"), R"("Không có lệnh \"a\"b\"")");
}

TEST(CommandTable, HandlerGetsTheArgumentTextAndAnswers) {
    CommandTable table;
    std::string seen;
    table.add("set_api_url", [&seen](const std::string& args, Reply reply) {
        seen = args;
        reply(BridgeAnswer::ok("null"));
    });
    Call call;
    table.dispatch(BridgeRequest{"set_api_url", R"({"url":"http://10.0.0.5:3000"})"}, call.reply);
    EXPECT_EQ(seen, R"({"url":"http://10.0.0.5:3000"})");
    ASSERT_EQ(call.sink->answers.size(), 1u);
    EXPECT_EQ(call.sink->answers[0].outcome, BridgeAnswer::Outcome::Ok);
    EXPECT_EQ(call.sink->answers[0].json, "null");
}

TEST(CommandTable, AThrowingHandlerBecomesAGenericErrorAndTheTableKeepsWorking) {
    CommandTable table;
    table.add("boom",
              [](const std::string&, Reply) { throw std::runtime_error("/home/secret/path"); });
    table.add("fine", [](const std::string&, Reply reply) { reply(BridgeAnswer::ok("1")); });

    Call failing;
    table.dispatch(BridgeRequest{"boom", "{}"}, failing.reply);
    ASSERT_EQ(failing.sink->answers.size(), 1u);
    EXPECT_EQ(failing.sink->answers[0].outcome, BridgeAnswer::Outcome::Error);
    EXPECT_EQ(failing.sink->answers[0].json, R"("Đã có lỗi xảy ra")");

    Call after;
    table.dispatch(BridgeRequest{"fine", "{}"}, after.reply);
    ASSERT_EQ(after.sink->answers.size(), 1u);
    EXPECT_EQ(after.sink->answers[0].json, "1");
}

TEST(Reply, AnswersOnceAndNeverLeavesThePageWaiting) {
    auto answered_twice = std::make_shared<RecordingSink>();
    {
        Reply reply(answered_twice);
        Reply copy = reply;
        reply(BridgeAnswer::ok("1"));
        copy(BridgeAnswer::error("\"late\""));
    }
    ASSERT_EQ(answered_twice->answers.size(), 1u);
    EXPECT_EQ(answered_twice->answers[0].json, "1");

    auto dropped = std::make_shared<RecordingSink>();
    {
        CommandTable table;
        table.add("forgets", [](const std::string&, Reply) {});
        table.dispatch(BridgeRequest{"forgets", "{}"}, Reply(dropped));
    }
    ASSERT_EQ(dropped->answers.size(), 1u);
    EXPECT_EQ(dropped->answers[0].outcome, BridgeAnswer::Outcome::Error);
    EXPECT_EQ(dropped->answers[0].json, platform::UNANSWERED_CALL_ERROR);
}

} // namespace
} // namespace tavelo
