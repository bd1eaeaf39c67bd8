/*
 * Tests for the logging helpers. When many threads call log_line at once, each call must land as
 * one whole line, both in the log file and on stderr. append_line must create missing parent
 * folders and write text containing its own line feeds as given. The log_path command must report
 * the log file's path under OSKRA_DATA_DIR without creating the file.
 */
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/commands/dispatch.hpp"
#include "core/log/log.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using test::TempDir;

TEST(Log, ManyThreadsWriteWholeLines) {
    TempDir root;
    const std::string dir = (root / "not-yet").string();  // created by the first line
    constexpr int kThreads = 12, kLines = 200;
    // Long lines make torn writes likely if a line were written in pieces.
    const std::string filler(3000, 'x');
    std::vector<std::thread> pool;
    ::testing::internal::CaptureStderr();
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) log_line(dir, "[t" + std::to_string(t) + "] " + filler);
        });
    for (auto& t : pool) t.join();
    const std::string err = ::testing::internal::GetCapturedStderr();

    for (const std::string& text : {test::slurp(std::filesystem::path(dir) / "oskra-desktop.log"), err}) {
        std::istringstream in(text);
        std::string line;
        int count = 0;
        while (std::getline(in, line)) {
            ++count;
            // Each line is "[t", the thread index, "] " and the filler. For t 0 to 9 the prefix is
            // 5 characters and ']' sits at index 3. For t 10 and 11 it is 6 characters, which is
            // what the extra 1 covers. A torn or merged line fails this size check.
            ASSERT_EQ(line.size(), 5 + filler.size() + (line[3] == ']' ? 0 : 1)) << "torn line " << count;
            ASSERT_EQ(line.substr(line.size() - filler.size()), filler);
        }
        // All 12 × 200 = 2400 lines must appear in each output, so none was dropped or merged.
        EXPECT_EQ(count, kThreads * kLines);
    }
}

TEST(Log, AppendLineCreatesParentsAndKeepsEmbeddedLineFeeds) {
    TempDir root;
    const auto file = root / "a" / "b" / "usage.jsonl";
    append_line(file.string(), "one");
    append_line(file.string(), "two\nthree");
    EXPECT_EQ(test::slurp(file), "one\ntwo\nthree\n");
    // No assertion follows, so the test only requires that this call returns normally.
    append_line((root / "a").string(), "x");  // a directory: silently lost
}

TEST(Log, LogPathCommandNamesTheFileBeforeItExists) {
    TempDir dir;
    test::ScopedEnv data("OSKRA_DATA_DIR", dir.str());
    test::FakeApp app;
    Registry r;
    register_all_commands(r);
    Dispatcher d(std::move(r), std::make_shared<Sidecar>("b", "a", 1), &app, 1);
    std::optional<Result<json>> out;
    ASSERT_TRUE(d.invoke("log_path", json::object(), [&](Result<json> res) { out = res; }));
    // The result is read right after invoke returns, so the test relies on the callback having run
    // by then.
    EXPECT_EQ(**out, dir.str() + "/oskra-desktop.log");
    // Asking for the path must not create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "oskra-desktop.log"));
}

}  // namespace
}  // namespace oskra
