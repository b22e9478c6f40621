// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's --contacts measure: the fastest legs and how long figures
// stay close together over a match.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/simulate/simulate.h"
#include "world/chars.h"
#include "world/match.h"

namespace {
// A contact is undone within its own step, so "together" is a pair whose
// centres stay within reach of one more stride.
constexpr int32_t Reaches[2] = {500, 600};
// Shared state: SampleContacts adds to it once per tick and PrintContacts reads it at the end. A
// pair's stretch is counted in run while it lasts and moves to runs when the two part.
struct {
    int32_t maxTurnSpeed = 0;
    int64_t speedSamples = 0;
    std::array<int64_t, 4> speedsOver{};  // samples of turnSpeed above 100, 200, 500, 1000
    // current run of a pair within each reach, and the finished runs in steps
    std::array<std::array<std::array<int32_t, MaxChars + 1>, MaxChars + 1>, 2> run{};
    // One list for each entry of Reaches, unsorted until PrintContacts sorts it.
    std::array<std::vector<int32_t>, 2> runs;
    int32_t lastTick = -1;
} contacts;
}  // namespace

void SampleContacts() {
    auto& c = contacts;
    // A second call within the same tick would lengthen each run twice, so it is dropped. Starting
    // lastTick at -1 lets tick 0 through.
    if (MatchTicks == c.lastTick) return;
    c.lastTick = MatchTicks;
    for (int i = 1; i <= charCount; ++i) {
        const tchar& a = chars[i];
        if (!a.active) continue;
        c.maxTurnSpeed = std::max(c.maxTurnSpeed, a.turnSpeed);
        ++c.speedSamples;
        // The limits overlap: a turnSpeed of 600 counts as over 100, over 200 and over 500, but
        // not over 1000.
        const int32_t limits[4] = {100, 200, 500, 1000};
        for (size_t k = 0; k < 4; ++k)
            if (a.turnSpeed > limits[k]) ++c.speedsOver[k];
    }
    for (int i = 1; i <= charCount; ++i)
        for (int j = i + 1; j <= charCount; ++j) {
            const tchar &a = chars[i], &b = chars[j];
            int64_t dx = a.centreX - b.centreX, dy = a.centreY - b.centreY;
            for (size_t k = 0; k < 2; ++k) {
                // Comparing squares avoids a root, and 64 bits keep the products from overflowing.
                // The bound is strict: dx 300 and dy 400 give 250000, which is not within 500. A
                // figure going inactive also ends the run.
                bool near = a.active && b.active && dx * dx + dy * dy < int64_t(Reaches[k]) * Reaches[k];
                int32_t& r = c.run[k][size_t(i)][size_t(j)];
                if (near) {
                    ++r;
                } else if (r > 0) {
                    c.runs[k].push_back(r);
                    r = 0;
                }
            }
        }
}

void PrintContacts(int64_t ticks) {
    auto& c = contacts;
    std::string s = "{\"contacts\":{\"ticks\":" + std::to_string(ticks) +
                    ",\"maxTurnSpeed\":" + std::to_string(c.maxTurnSpeed) +
                    ",\"speedSamples\":" + std::to_string(c.speedSamples);
    const char* over[4] = {"over100", "over200", "over500", "over1000"};
    for (size_t k = 0; k < 4; ++k) s += std::string(",\"") + over[k] + "\":" + std::to_string(c.speedsOver[k]);
    for (size_t k = 0; k < 2; ++k) {
        auto& runs = c.runs[k];
        // Pairs still close at the end have a run that was never pushed, so it is added here. The
        // counters are not cleared, so call this once, after the last sample.
        for (int i = 1; i <= MaxChars; ++i)
            for (int j = i + 1; j <= MaxChars; ++j)
                if (c.run[k][size_t(i)][size_t(j)] > 0) runs.push_back(c.run[k][size_t(i)][size_t(j)]);
        std::sort(runs.begin(), runs.end());
        // Picks from the sorted list by index, without interpolation: with 4 runs, p50 takes index
        // 2, the third shortest. The cap keeps the index inside the list.
        auto pct = [&](double p) -> long long {
            return runs.empty() ? 0 : runs[std::min(runs.size() - 1, size_t(p * double(runs.size())))];
        };
        long long total = 0;
        for (int32_t r : runs) total += r;
        s += ",\"within" + std::to_string(Reaches[k]) + "\":{\"runs\":" + std::to_string(runs.size()) +
             ",\"pairTicks\":" + std::to_string(total) + ",\"p50\":" + std::to_string(pct(0.5)) +
             ",\"p90\":" + std::to_string(pct(0.9)) + ",\"p99\":" + std::to_string(pct(0.99)) +
             ",\"longest\":" + std::to_string(runs.empty() ? 0 : runs.back()) + "}";
    }
    std::printf("%s}}\n", s.c_str());
}
