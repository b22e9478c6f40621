// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's match as the network session runs it: saved and restored as
// one value, advanced by commands, compared by its checksum. Its events are
// carried out so that going back and running again never doubles one:
//   - a sound when its sequence number first comes, from a guess or not; a
//     re-run does not play a number again (a sound of a changed step has
//     been heard already, or is not heard late);
//   - a figure's palettes and a room's pictures on every run: they only
//     fill tables, so the last run's are the ones drawn;
//   - a decision, a filed result, the end, a left-out note and an error box
//     only once their timer event is settled: a guess never ends a match.
#include <array>
#include <memory>
#include <vector>

#include "net/session.h"
#include "world/session.h"
#include "world/state.h"

class tmatchworld : public tnetworld {
public:
    // The match set up now (BeginMatch) is the one played. With `detached`,
    // several PCs share one process (tests, benchmarks): each keeps its match
    // in a copy of its own while another's is in the world; all of them are
    // made before any runs.
    tmatchworld(const teventcalls& calls, bool detached);
    ~tmatchworld() override;

    void Save(int32_t slot) override;
    void Load(int32_t slot) override;
    void Run(const tnetcmd& cmd) override;
    bool PressAtOnce(uint8_t slot, int32_t tic, bool first) override;
    uint64_t Checksum() override;
    void Rewound(int32_t tic) override;
    void Settled(int32_t tic) override;

    // The settled commands so far: the match's log, the same on every PC.
    const std::vector<tnetcmd>& Log() const { return log; }
    const tmatch& Value();
    // With `detached`, brings this PC's match into the world (every call
    // does it first; a measurement may do it before it starts its clock).
    void Enter();
    // The match as it stood after timer event `tic`, while a rollback could
    // still go back to it (none when it is gone from the saved ones).
    const tmatch* SavedAfter(int32_t tic) const;
    // The match becomes `value`, as it stood after timer event `tic` on
    // another PC (a watcher's start): the events in its list were carried
    // out there, not to be here.
    void Adopt(const tmatch& value, int32_t tic);
    // Sounds carried out, and the last sequence number among them.
    int64_t SoundsCarried() const { return soundsCarried; }
    uint32_t LastSoundSeq() const { return soundSeq; }

private:
    void CarryOut(uint32_t after, int32_t tic);
    teventcalls calls;
    bool detached;
    std::unique_ptr<tmatch> live = std::make_unique<tmatch>();
    std::unique_ptr<std::array<tmatch, RollbackWindow + 1>> saved = std::make_unique<std::array<tmatch, RollbackWindow + 1>>();
    struct tlater {
        int32_t tic;
        tevent e;
    };
    std::vector<tlater> later;
    std::vector<tnetcmd> ran;  // the commands since the last settled one
    std::vector<tnetcmd> log;
    std::array<int32_t, RollbackWindow + 1> savedTic{};  // the timer event each saved match is after
    int32_t liveTic = 0;
    uint32_t soundSeq = 0;
    int64_t soundsCarried = 0;
    int32_t settledTic = 0;
};
