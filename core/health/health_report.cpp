/*
 * Names verdicts and summarizes a HealthReport's items. Both name tables are indexed by the
 * Verdict value, so they must keep the enum's order: Good, Warning, Unknown, Fault.
 */
#include "health/health_report.h"

#include "base/string_ids.h"
#include "base/text_format.h"

#include <algorithm>

namespace qtm {

std::string_view VerdictName(Verdict verdict)
{
    constexpr std::string_view kNames[] = {"good", "warning", "unknown", "fault"};
    return kNames[static_cast<int>(verdict)];
}

std::string VerdictText(Verdict verdict, const StringTable& strings)
{
    constexpr int kTexts[] = {ids::kHealthGood, ids::kHealthWarning, ids::kHealthUnknown, ids::kHealthFault};
    return strings.Text(kTexts[static_cast<int>(verdict)]);
}

Verdict HealthReport::Overall() const
{
    Verdict worst = Verdict::Good;
    // The enum grows worse to the right, so max keeps the worst verdict; an empty report is Good.
    for (const HealthItem& item : items)
        worst = std::max(worst, item.verdict);
    return worst;
}

int HealthReport::Count(Verdict verdict) const
{
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [&](const HealthItem& i) { return i.verdict == verdict; }));
}

const HealthItem* HealthReport::Find(std::string_view key, int channel) const
{
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const HealthItem& i) { return i.key == key && i.channel == channel; });
    return it == items.end() ? nullptr : &*it;
}

std::string HealthReport::Summary(const StringTable& strings) const
{
    if (Overall() == Verdict::Good)
        return strings.Text(ids::kHealthSummaryGood);
    const int unknown = Count(Verdict::Unknown);
    // Any unknown item switches to the three-number text: warnings, faults, then unknowns.
    if (unknown > 0)
        return FormatText(strings.Text(ids::kHealthSummaryUnknown),
                          {Count(Verdict::Warning), Count(Verdict::Fault), unknown});
    return FormatText(strings.Text(ids::kHealthSummaryProblems), {Count(Verdict::Warning), Count(Verdict::Fault)});
}

}  // namespace qtm
