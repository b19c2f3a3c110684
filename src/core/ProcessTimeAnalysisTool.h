#pragma once
// Times named phases of a process for developers: each DoTimeAnalysis closes the phase before it
// and opens the next; GetReport lists them.
//
// Date-times are local and counted in 100 ns ticks from 0001-01-01 00:00, so that an open phase can
// end at the largest representable date-time (9999-12-31 23:59:59.9999999).
#include <cstdint>
#include <string>
#include <vector>

namespace Com::Vossa::Framework::Utils {

class ProcessTimeAnalysisTool {
public:
    using Ticks = std::int64_t;
    static constexpr Ticks kMaxDateTime = 3155378975999999999;

    struct TimeAnalysisItem {
        std::string Tag;
        Ticks BeginTime = 0;
        Ticks EndTime = kMaxDateTime;
    };

    static ProcessTimeAnalysisTool& Instance();

    void DoTimeAnalysis(const std::string& tag);
    void finishTimeAnalysis();
    std::string GetReport() const;

    std::vector<TimeAnalysisItem> TAs;

    // Local time now, in ticks.
    static Ticks Now();
    // "yyyy-MM-dd HH:mm:ss".
    static std::string FormatDateTime(Ticks t);
    // [d.]hh:mm:ss[.fffffff]: the days and the fraction only when not 0; a minus sign when negative.
    static std::string FormatTimeSpan(Ticks span);

private:
    void CloseLast();
};

}  // namespace Com::Vossa::Framework::Utils
