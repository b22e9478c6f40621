// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who may join a network game: the host's side of the greeting. Only a PC
// that knows the code comes in. A wrong code is answered late, and an
// address that keeps guessing is shut out for a while; before the code is
// right the answer is never larger than the greeting that came (no
// amplifying somebody else's traffic). Then the game's version and its
// data files must be the host's.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "net/protocol.h"

struct tgaterules {
    uint32_t wrongAnswerDelayMs = 1500;
    int32_t triesPerAddress = 5;      // wrong codes before the address is shut out
    uint32_t shutOutMs = 10 * 60 * 1000;
    uint32_t minGapMs = 100;          // between two checks of any address's code
};

// Where a PC let in now would go: between matches it plays, while a match
// runs it watches.
struct tplaces {
    bool playerFree = true;
    bool matchRunning = false;
    bool watcherFree = false;
};

struct tverdict {
    bool welcome = false;
    bool watch = false;  // welcome as a watcher of the running match
    // Asked too soon after another greeting: to be greeted again then.
    bool later = false;
    uint32_t answerAtMs = 0;      // when the answer may go out
    std::vector<uint8_t> answer;  // refusal (empty with welcome: the caller sends its own)
};

class tgate {
public:
    tgate(std::string code, std::string version, uint64_t dataHash, tgaterules rules = {})
        : code(std::move(code)), version(std::move(version)), dataHash(dataHash), rules(rules) {}
    // A greeting from `address` at `nowMs`; `free` says whether a place is left.
    tverdict Greet(uint64_t address, std::span<const uint8_t> bytes, uint32_t nowMs, tplaces places);
    tverdict Greet(uint64_t address, std::span<const uint8_t> bytes, uint32_t nowMs, bool free) {
        return Greet(address, bytes, nowMs, tplaces{free, false, false});
    }

private:
    struct ttries {
        int32_t wrong = 0;
        uint32_t since = 0;
    };
    std::string code, version;
    uint64_t dataHash;
    tgaterules rules;
    std::map<uint64_t, ttries> tries;
    uint32_t lastCheck = 0;
    bool checked = false;
};
