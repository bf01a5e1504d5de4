/*
 * Writes timestamped launch milestones to stderr when NUBO_TIMELINE is set, so a benchmark can
 * order them.
 */
#include "core/timeline.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace nubo {

void Milestone(const char* what, int n)
{
    // The variable is read once per run.
    static const bool on = qEnvironmentVariableIsSet("NUBO_TIMELINE");
    if (!on)
        return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // us = 1234567 prints "1234.567": milliseconds, then the remaining microseconds as three
    // digits.
    if (n >= 0)
        std::fprintf(stderr, "nubo-timeline %lld.%03lld %s %d\n", (long long)(us / 1000), (long long)(us % 1000), what, n);
    else
        std::fprintf(stderr, "nubo-timeline %lld.%03lld %s\n", (long long)(us / 1000), (long long)(us % 1000), what);
    std::fflush(stderr);
}

} // namespace nubo
