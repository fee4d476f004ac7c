// Many threads of one client scoring at once through the loaded plug-in, starting with no log:
// every score must be right, and the log must hold each message's two lines whole, each once.
// Lines of different messages may alternate, since each line is its own append.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "tests/reliability/StandInRun.h"
#include "tests/support/LoadMessages.h"

namespace tarvisk::testing {
namespace {

constexpr uint32_t kThreads = 16;
constexpr uint32_t kMessagesPerThread = 10000;

TEST(Load, SixteenThreadsKeepEveryScoreAndEveryLogLine) {
    const ClientFolder client = StandInFolder();
    client.Write("subject.rls", LoadSubjectRules());
    client.Write("sender.rls", LoadSenderRules());
    ASSERT_FALSE(client.HasLog());

    const StandInRun run =
        RunStandIn(client, "--load " + std::to_string(kThreads) + " " + std::to_string(kMessagesPerThread));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], "scored 160000 wrong 0") << (run.lines.size() > 1 ? run.lines[1] : "");
    EXPECT_EQ(run.dialogs, "");

    // Every line the log must hold, and where it was found.
    struct Expected {
        size_t seenAt = 0;
        bool seen = false;
    };
    std::unordered_map<std::string, Expected> expected;
    for (uint32_t n = 0; n < kThreads * kMessagesPerThread; ++n) {
        const auto lines = LoadLogLines(n);
        expected.emplace(lines[0], Expected{});
        expected.emplace(lines[1], Expected{});
    }
    ASSERT_EQ(expected.size(), 2u * kThreads * kMessagesPerThread) << "every line names one message";

    const std::string log = client.Log();
    ASSERT_TRUE(log.ends_with("\r\n")) << "the last line is torn";
    size_t lineCount = 0;
    size_t unexpected = 0;
    size_t twice = 0;
    std::string firstUnexpected;
    for (size_t start = 0; start < log.size();) {
        const size_t end = log.find("\r\n", start);
        const std::string line = log.substr(start, end - start);
        start = end + 2;
        const auto found = expected.find(line);
        if (found == expected.end()) {
            if (unexpected++ == 0) {
                firstUnexpected = line;
            }
        } else {
            twice += found->second.seen ? 1u : 0u;
            found->second.seen = true;
            found->second.seenAt = lineCount;
        }
        ++lineCount;
    }
    EXPECT_EQ(unexpected, 0u) << "a torn or mixed line: " << firstUnexpected;
    EXPECT_EQ(twice, 0u);
    EXPECT_EQ(lineCount, 2u * kThreads * kMessagesPerThread) << "lines lost or added";

    size_t missing = 0;
    size_t outOfOrder = 0;
    for (uint32_t n = 0; n < kThreads * kMessagesPerThread; ++n) {
        const auto lines = LoadLogLines(n);
        const Expected& address = expected.at(lines[0]);
        const Expected& parts = expected.at(lines[1]);
        missing += (address.seen ? 0u : 1u) + (parts.seen ? 0u : 1u);
        outOfOrder += address.seen && parts.seen && address.seenAt > parts.seenAt ? 1u : 0u;
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(outOfOrder, 0u) << "a message's parts line came before its address line";
}

}  // namespace
}  // namespace tarvisk::testing
