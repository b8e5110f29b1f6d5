/*
 * Unit tests for CommandTable and Args, using hand-made handlers instead of the real commands.
 * RecordingSink keeps every delivered answer, so a test can see both a missing answer and a second
 * one. call dispatches through a fresh sink and waits for the first answer. The tests cover name
 * lookup, argument refusal before the handler, caught exceptions on each kind of thread, and which
 * thread each kind of work runs on. They also cover tasks not blocking each other, the Args
 * readers, and Reply's once-only and unanswered behaviour.
 */
#include "commands.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavelo {
namespace {

using platform::BridgeAnswer;
using platform::BridgeRequest;
using platform::Reply;

// Keeps all answers rather than the last one, so the once-only check can count deliveries.
struct RecordingSink : platform::ReplySink {
    void deliver(BridgeAnswer answer) override {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(answer));
        arrived.notify_all();
    }
    BridgeAnswer wait_for_answer() {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(5), [this] { return !answers.empty(); });
        // Returns the first answer. After five seconds with none, it returns an error with JSON
        // text no answer, so a hung command fails the test instead of blocking it.
        return answers.empty() ? BridgeAnswer::error("\"no answer\"") : answers.front();
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<BridgeAnswer> answers;
};

// A sink plus a Reply that delivers to it, for tests that dispatch directly and inspect the sink
// afterwards.
struct Call {
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    Reply reply{sink};
};

BridgeAnswer call(const CommandTable& table, const std::string& name, const std::string& args) {
    Call c;
    table.dispatch(BridgeRequest{name, args}, c.reply);
    return c.sink->wait_for_answer();
}

TEST(CommandTable, UnknownOrMiscasedNamesAnswerAnError) {
    CommandTable table;
    table.add("get_api_url", Runs::OnCallingThread,
              [](const Args&, Reply reply) { reply(BridgeAnswer::ok("null")); });

    // Names must match exactly: an unregistered name, uppercase, a trailing space and the empty
    // name all get the unknown-command error carrying that name.
    for (const char* name : {"print_page", "GET_API_URL", "get_api_url ", ""}) {
        const auto answer = call(table, name, "{}");
        EXPECT_EQ(answer.outcome, BridgeAnswer::Outcome::Error) << name;
        EXPECT_EQ(answer.json, unknown_command_error(name)) << name;
    }
    // The name is escaped inside the JSON string, so a quote in it cannot end the string early.
    EXPECT_EQ(unknown_command_error("a\"b"), R"("Không có lệnh \"a\"b\"")");
}

TEST(CommandTable, AnArgumentTextThatIsNotAnObjectIsRefusedBeforeTheHandlerRuns) {
    CommandTable table;
    bool ran = false;
    table.add("set_api_url", Runs::OnCallingThread, [&ran](const Args&, Reply reply) {
        ran = true;
        reply(BridgeAnswer::ok("null"));
    });
    // A bare null, an array, a string, truncated text and a number are each refused; the fragment
    // checked below comes from the Args::parse message.
    for (const char* args : {"null", "[]", "\"url\"", "{", "1"}) {
        const auto answer = call(table, "set_api_url", args);
        EXPECT_EQ(answer.outcome, BridgeAnswer::Outcome::Error) << args;
        EXPECT_NE(answer.json.find("đối tượng"), std::string::npos) << args;
    }
    EXPECT_FALSE(ran);
}

TEST(CommandTable, AThrowingHandlerBecomesAGenericErrorAndTheTableKeepsWorking) {
    TaskRunner tasks;
    // The same checks run for both placements, since tasks are caught by their own guard on the
    // pool.
    for (const Runs runs : {Runs::OnCallingThread, Runs::AsTask}) {
        CommandTable table(&tasks);
        table.add("boom", runs,
                  [](const Args&, Reply) { throw std::runtime_error("/home/secret/path"); });
        // An int is thrown to show that exceptions not derived from std::exception are caught as
        // well.
        table.add("odd", runs, [](const Args&, Reply) { throw 42; });
        table.add("fine", runs, [](const Args&, Reply reply) { reply(BridgeAnswer::ok("1")); });

        for (const char* name : {"boom", "odd"}) {
            const auto failing = call(table, name, "{}");
            EXPECT_EQ(failing.outcome, BridgeAnswer::Outcome::Error);
            EXPECT_EQ(failing.json, R"("Đã có lỗi xảy ra")");
        }
        // After the failures, the same table still answers a normal handler.
        EXPECT_EQ(call(table, "fine", "{}").json, "1");
    }
}

TEST(CommandTable, BlockingWorkFailuresAreCaughtToo) {
    TaskRunner tasks;
    CommandTable table(&tasks);
    table.add("write", Runs::AsTask, [&table](const Args&, Reply reply) {
        // The exception is thrown inside run_blocking's job, and that job's guard turns it into
        // the generic answer.
        table.run_blocking([] { throw std::runtime_error("disk"); }, reply);
    });
    EXPECT_EQ(call(table, "write", "{}").json, R"("Đã có lỗi xảy ra")");
}

TEST(CommandTable, OnlyTasksLeaveTheCallingThread) {
    TaskRunner tasks;
    CommandTable table(&tasks);
    std::thread::id sync_thread;
    std::thread::id task_thread;
    std::thread::id blocking_thread;
    table.add("now", Runs::OnCallingThread, [&](const Args&, Reply reply) {
        sync_thread = std::this_thread::get_id();
        reply(BridgeAnswer::ok("null"));
    });
    table.add("later", Runs::AsTask, [&](const Args&, Reply reply) {
        task_thread = std::this_thread::get_id();
        // reply is captured by value, so the job has its own Reply however long it waits to run.
        table.run_blocking(
            [&blocking_thread, reply] {
                blocking_thread = std::this_thread::get_id();
                reply(BridgeAnswer::ok("null"));
            },
            reply);
    });

    Call now;
    table.dispatch(BridgeRequest{"now", "{}"}, now.reply);
    // A command that runs on the calling thread has answered when dispatch
    // returns.
    EXPECT_EQ(now.sink->answers.size(), 1u);
    EXPECT_EQ(sync_thread, std::this_thread::get_id());

    (void)call(table, "later", "{}");
    EXPECT_NE(task_thread, std::this_thread::get_id());
    EXPECT_NE(blocking_thread, std::this_thread::get_id());
    // The blocking job ran on a thread other than the task's.
    EXPECT_NE(blocking_thread, task_thread);
}

TEST(CommandTable, SlowTasksDoNotHoldUpOtherCommands) {
    TaskRunner tasks;
    CommandTable table(&tasks);
    std::atomic<bool> release{false};
    table.add("slow", Runs::AsTask, [&release](const Args&, Reply reply) {
        // Holds its pool thread until the test sets release.
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reply(BridgeAnswer::ok("\"slow\""));
    });
    table.add("quick", Runs::AsTask,
              [](const Args&, Reply reply) { reply(BridgeAnswer::ok("\"quick\"")); });

    Call slow;
    table.dispatch(BridgeRequest{"slow", "{}"}, slow.reply);
    // quick answers while slow is still waiting, so one busy task does not stop others from
    // running.
    EXPECT_EQ(call(table, "quick", "{}").json, "\"quick\"");
    release = true;
    EXPECT_EQ(slow.sink->wait_for_answer().json, "\"slow\"");
}

TEST(Args, ReadersCheckPresenceTypeAndSize) {
    const auto args = Args::parse(
        R"({"url":"http://a","n":3,"none":null,"obj":{"a":1},"ch":{"channel":"channel-7"},"bad":{"channel":"window-resized"},"long":"xxxxxxxxxxx"})");
    ASSERT_TRUE(args);
    EXPECT_EQ(args->text("url", 100).value(), "http://a");
    EXPECT_EQ(args->text("missing", 100).error(), "Thiếu tham số \"missing\"");
    // A JSON null is reported the same way as an absent key.
    EXPECT_EQ(args->text("none", 100).error(), "Thiếu tham số \"none\"");
    EXPECT_EQ(args->text("n", 100).error(), "Tham số \"n\" phải là chuỗi");
    // long holds 11 bytes: a 10-byte limit refuses it and an 11-byte limit accepts it.
    EXPECT_FALSE(args->text("long", 10));
    EXPECT_TRUE(args->text("long", 11));
    EXPECT_EQ(args->object("obj").value(), nlohmann::json({{"a", 1}}));
    EXPECT_FALSE(args->object("url"));
    EXPECT_EQ(args->channel("ch").value(), "channel-7");
    // A command cannot be made to send its events to a window event's name
    // or to anything but a channel the page made.
    for (const char* key : {"bad", "url", "obj", "missing"}) {
        EXPECT_FALSE(args->channel(key)) << key;
    }
}

TEST(Reply, AnswersOnceAndNeverLeavesThePageWaiting) {
    auto answered_twice = std::make_shared<RecordingSink>();
    {
        Reply reply(answered_twice);
        // The copy shares the once-only state, so the later error sent through it is dropped.
        Reply copy = reply;
        reply(BridgeAnswer::ok("1"));
        copy(BridgeAnswer::error("\"late\""));
    }
    ASSERT_EQ(answered_twice->answers.size(), 1u);
    EXPECT_EQ(answered_twice->answers[0].json, "1");

    auto dropped = std::make_shared<RecordingSink>();
    {
        CommandTable table;
        // The handler drops its Reply without answering. Once the table and every Reply copy are
        // gone, the checks below expect the sink to hold UNANSWERED_CALL_ERROR.
        table.add("forgets", Runs::OnCallingThread, [](const Args&, Reply) {});
        table.dispatch(BridgeRequest{"forgets", "{}"}, Reply(dropped));
    }
    ASSERT_EQ(dropped->answers.size(), 1u);
    EXPECT_EQ(dropped->answers[0].outcome, BridgeAnswer::Outcome::Error);
    EXPECT_EQ(dropped->answers[0].json, platform::UNANSWERED_CALL_ERROR);
}

} // namespace
} // namespace tavelo
