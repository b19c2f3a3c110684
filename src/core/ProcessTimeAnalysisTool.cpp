#include "core/ProcessTimeAnalysisTool.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Com::Vossa::Framework::Utils {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// From 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

const std::string kStars(91, '*');

}  // namespace

ProcessTimeAnalysisTool& ProcessTimeAnalysisTool::Instance() {
    static ProcessTimeAnalysisTool instance;
    return instance;
}

ProcessTimeAnalysisTool::Ticks ProcessTimeAnalysisTool::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    return kUnixEpochTicks + sinceEpoch + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::string ProcessTimeAnalysisTool::FormatDateTime(Ticks t) {
    // Ticks are already local: read them as UTC to take them apart.
    const std::int64_t unixSeconds = (t - kUnixEpochTicks) / kTicksPerSecond - ((t - kUnixEpochTicks) % kTicksPerSecond < 0);
    const std::time_t seconds = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string ProcessTimeAnalysisTool::FormatTimeSpan(Ticks span) {
    std::string text = span < 0 ? "-" : "";
    const std::uint64_t t = span < 0 ? 0 - static_cast<std::uint64_t>(span) : static_cast<std::uint64_t>(span);
    const std::uint64_t days = t / kTicksPerDay;
    const std::uint64_t inDay = t % kTicksPerDay;
    const std::uint64_t fraction = inDay % kTicksPerSecond;
    const std::uint64_t secondsInDay = inDay / kTicksPerSecond;
    char part[64];
    if (days != 0) {
        std::snprintf(part, sizeof part, "%llu.", static_cast<unsigned long long>(days));
        text += part;
    }
    std::snprintf(part, sizeof part, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(secondsInDay / 3600),
                  static_cast<unsigned long long>(secondsInDay / 60 % 60), static_cast<unsigned long long>(secondsInDay % 60));
    text += part;
    if (fraction != 0) {
        std::snprintf(part, sizeof part, ".%07llu", static_cast<unsigned long long>(fraction));
        text += part;
    }
    return text;
}

void ProcessTimeAnalysisTool::CloseLast() {
    if (!TAs.empty() && TAs.back().EndTime == kMaxDateTime) TAs.back().EndTime = Now();
}

void ProcessTimeAnalysisTool::DoTimeAnalysis(const std::string& tag) {
    CloseLast();
    TAs.push_back({std::to_string(TAs.size() + 1) + ":" + tag, Now(), kMaxDateTime});
}

void ProcessTimeAnalysisTool::finishTimeAnalysis() { CloseLast(); }

std::string ProcessTimeAnalysisTool::GetReport() const {
    std::string report = kStars + "\n";
    for (const TimeAnalysisItem& item : TAs) {
        report += item.Tag;
        report += "\n    BeginTime:" + FormatDateTime(item.BeginTime);
        report += "\n   ProcessTime:" + FormatTimeSpan(item.EndTime - item.BeginTime);
        report += "\n";
    }
    report += kStars;
    return report;
}

}  // namespace Com::Vossa::Framework::Utils
