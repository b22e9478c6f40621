// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a phone asking for a clip of this run's matches is answered, decided
// without a socket or a file. A phone names a clip by the game's own name
// for it, never by a path: "/TOKEN/clips" is the list of the clips (JSON,
// for the page's progress bars), "/TOKEN/clips/N/last.mp4" and
// ".../N/whole.mp4" the last moments and the whole of the run's N-th match.
// Anything else, the wrong token among it, is a plain refusal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phones/ranges.h"

// At most this many clip downloads run for one phone (one address) at once:
// a player asks for one range at a time, Safari two.
constexpr int MaxClipDownloadsPerPhone = 3;

struct tclipoffer {
    enum tstate : uint8_t { waiting, making, ready, failed } state = waiting;
    int32_t percent = 0;
    std::string file;   // the game's own file of a ready clip
    uint64_t size = 0;  // its size, read when it was made
};
// The clips of this run's matches, oldest first: [0] the last moments, [1] the whole.
struct tcliplist {
    std::vector<std::pair<tclipoffer, tclipoffer>> matches;
};

struct tclipreply {
    int status = 404;
    const char* reason = "Not Found";
    // 200 or 206 for a clip: these bytes of `file` follow the head.
    std::string file;
    uint64_t first = 0, length = 0, size = 0;
    std::string contentRange;  // for 206 and 416
    std::string json;          // the list's body
};

// `path` and `range` as the request gave them; `downloads` the clip
// downloads already running for the asking phone.
tclipreply AnswerClipRequest(std::string_view method, std::string_view path, std::string_view range,
                             const std::string& token, const tcliplist& clips, int downloads);
// Whether the path asks for a clip at all (else the request is not ours).
bool ClipPath(std::string_view path);
// The list of clips as the page reads it.
std::string ClipListJson(const tcliplist& clips);
