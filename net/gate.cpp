// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/gate.h"

#include "net/joincode.h"

tverdict tgate::Greet(uint64_t address, std::span<const uint8_t> bytes, uint32_t nowMs, tplaces places) {
    tverdict v;
    v.answerAtMs = nowMs;
    auto refuse = [&](trefusal why, uint32_t delay) {
        trefuse r;
        r.reason = why;
        if (why == trefusal::version) r.hostVersion = version;
        v.answer = WriteRefuse(r);
        v.answerAtMs = nowMs + delay;
        // Before the code is right an answer is never larger than the question.
        if (why == trefusal::wrongCode || why == trefusal::tooManyTries)
            if (v.answer.size() > bytes.size()) v.answer.clear();
        return v;
    };
    // Old tries are forgiven after the shut-out; the list stays small.
    for (auto it = tries.begin(); it != tries.end();)
        it = nowMs - it->second.since > rules.shutOutMs ? tries.erase(it) : std::next(it);
    auto known = tries.find(address);
    if (known != tries.end() && known->second.wrong >= rules.triesPerAddress)
        return refuse(trefusal::tooManyTries, rules.wrongAnswerDelayMs);
    // Checks of codes are spaced, from everywhere together: guessing from
    // many addresses is no faster.
    if (checked && nowMs - lastCheck < rules.minGapMs) {
        v.later = true;
        v.answerAtMs = lastCheck + rules.minGapMs;
        return v;
    }
    checked = true;
    lastCheck = nowMs;
    std::optional<thello> hello = ReadHello(bytes);
    std::optional<std::string> given = hello ? ParseJoinCode(hello->code) : std::nullopt;
    if (!given || !SameJoinCode(*given, code)) {
        ttries& t = tries[address];
        if (t.wrong++ == 0) t.since = nowMs;
        return refuse(trefusal::wrongCode, rules.wrongAnswerDelayMs);
    }
    if (hello->version != version) return refuse(trefusal::version, 0);
    if (hello->dataHash != dataHash) return refuse(trefusal::data, 0);
    if (places.matchRunning ? !places.watcherFree : !places.playerFree)
        return refuse(places.matchRunning ? trefusal::matchRunning : trefusal::full, 0);
    tries.erase(address);
    v.welcome = true;
    v.watch = places.matchRunning;
    return v;
}
