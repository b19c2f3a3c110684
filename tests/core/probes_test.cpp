// The developers' phase timer and memory log.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "core/Debugger.h"
#include "core/ProcessTimeAnalysisTool.h"
#include "core/ProfilerUtils.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Utils::ProcessTimeAnalysisTool;
using Com::Vossa::Framework::Utils::ProfilerUtils;

namespace {

TEST(ProcessTimeAnalysisTool, TimeSpansPrintDaysAndFractionsOnlyWhenThere) {
    constexpr std::int64_t s = 10'000'000;
    struct Case {
        std::int64_t ticks;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {1, "00:00:00.0000001"},
        {(3600 + 2 * 60 + 3) * s + 5'000'000, "01:02:03.5000000"},
        {86'400 * s, "1.00:00:00"},
        {ProcessTimeAnalysisTool::kMaxDateTime, "3652058.23:59:59.9999999"},
        {-90 * s, "-00:01:30"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessTimeAnalysisTool::FormatTimeSpan(c.ticks), c.text) << c.ticks;
    EXPECT_EQ(ProcessTimeAnalysisTool::FormatDateTime(0), "0001-01-01 00:00:00");
    EXPECT_EQ(ProcessTimeAnalysisTool::FormatDateTime(ProcessTimeAnalysisTool::kMaxDateTime), "9999-12-31 23:59:59");
}

TEST(ProcessTimeAnalysisTool, AReportListsClosedAndOpenPhasesInOrder) {
    ProcessTimeAnalysisTool tool;
    tool.DoTimeAnalysis("start");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tool.DoTimeAnalysis("download");
    const std::string report = tool.GetReport();
    const std::string stars = "\\*{91}";
    const std::regex shape(stars +
                           "\n1:start\n    BeginTime:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n   ProcessTime:00:00:00\\.0[2-9]\\d{5}\n"
                           "2:download\n    BeginTime:[-0-9: ]+\n   ProcessTime:\\d{7}\\.\\d\\d:\\d\\d:\\d\\d\\.\\d{7}\n" +
                           stars);
    EXPECT_TRUE(std::regex_match(report, shape)) << report;
    tool.DoTimeAnalysis("load");
    EXPECT_EQ(tool.TAs.back().Tag, "3:load");
    EXPECT_NE(tool.TAs[1].EndTime, ProcessTimeAnalysisTool::kMaxDateTime) << "the third phase closed the second";
    tool.finishTimeAnalysis();
    EXPECT_LT(tool.TAs[2].EndTime - tool.TAs[2].BeginTime, 10'000'000);
    EXPECT_EQ(&ProcessTimeAnalysisTool::Instance(), &ProcessTimeAnalysisTool::Instance());
}

TEST(ProfilerUtils, LogMemoryPrintsEveryFigureInOneOrdinaryLine) {
    testsupport::ConsoleCapture console;
    Debugger::SetGameManagerExists(false);  // ordinary lines print without a game manager
    ProfilerUtils::LogMemory(true);
    const auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Log);
    const std::regex figures(
        "[\\s\\S]*--------- LogMemory ---------\nTotalReservedMemory: \\d+\\.\\d\\d MB\nTotalAllocatedMemory: \\d+\\.\\d\\d MB\n"
        "TotalUnusedReservedMemory: \\d+\\.\\d\\d MB\nScriptHeapSize: \\d+\\.\\d\\d MB\nScriptUsedSize: \\d+\\.\\d\\d MB\n"
        "TempAllocatorSize: 0\\.00 MB");
    EXPECT_TRUE(std::regex_match(lines[0].text, figures)) << lines[0].text;
}

}  // namespace
