// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/clipanswer.h"

#include "phones/token.h"

namespace {
constexpr std::string_view ClipsPart = "/clips";

// The reply keeps `reason` as a bare pointer, so it must point to text that outlives the reply, as
// the string literals passed in this file do.
tclipreply Refusal(int status, const char* reason) {
    tclipreply r;
    r.status = status;
    r.reason = reason;
    return r;
}

// The page's script compares these words: "ready" brings the video, "failed" and "making" their
// own texts, and any other word is shown as waiting its turn.
const char* StateName(tclipoffer::tstate s) {
    switch (s) {
    case tclipoffer::waiting: return "waiting";
    case tclipoffer::making: return "making";
    case tclipoffer::ready: return "ready";
    case tclipoffer::failed: return "failed";
    }
    return "failed";
}

// "N" of 1 to 999, no sign, no leading zero.
bool MatchNumber(std::string_view s, size_t& n) {
    // Three digits at most keep `n` from overflowing, and a number has one spelling only: "7" is
    // taken, "07" is not.
    if (s.empty() || s.size() > 3 || s[0] == '0') return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + size_t(c - '0');
    }
    return true;
}
}  // namespace

// The size is tested first because substr throws when its start lies past the end.
// AnswerClipRequest leans on that test when it cuts out the token, which is not compared here.
bool ClipPath(std::string_view path) {
    // "/" + token + "/clips..."
    return path.size() >= TokenChars + 1 + ClipsPart.size() &&
           path.substr(TokenChars + 1, ClipsPart.size()) == ClipsPart;
}

std::string ClipListJson(const tcliplist& clips) {
    std::string j = "{\"clips\":[";
    for (size_t i = 0; i < clips.matches.size(); ++i) {
        const auto& m = clips.matches[i];
        if (i) j += ",";
        j += "{\"n\":" + std::to_string(i + 1);
        // The pairs hold references, so no offer is copied. The words and numbers joined here need
        // no JSON escaping.
        for (const auto& [name, c] : {std::pair<const char*, const tclipoffer&>{"last", m.first}, {"whole", m.second}})
            j += ",\"" + std::string(name) + "\":{\"state\":\"" + StateName(c.state) +
                 "\",\"percent\":" + std::to_string(c.percent) + ",\"bytes\":" + std::to_string(c.size) + "}";
        j += "}";
    }
    return j + "]}";
}

tclipreply AnswerClipRequest(std::string_view method, std::string_view path, std::string_view range,
                             const std::string& token, const tcliplist& clips, int downloads) {
    if (!ClipPath(path) || !TokenMatches(token, std::string(path.substr(1, TokenChars))))
        return Refusal(403, "Forbidden");
    if (method != "GET" && method != "HEAD") return Refusal(405, "Method Not Allowed");
    std::string_view rest = path.substr(TokenChars + 1 + ClipsPart.size());
    if (rest.empty()) {
        tclipreply r;
        r.status = 200;
        r.reason = "OK";
        r.json = ClipListJson(clips);
        return r;
    }
    // "/N/last.mp4" or "/N/whole.mp4", exactly.
    if (rest[0] != '/') return Refusal(404, "Not Found");
    rest.remove_prefix(1);
    const size_t slash = rest.find('/');
    size_t n = 0;
    // "/2/last.mp4" is "2/last.mp4" by now: `slash` is 1, `n` becomes 2 and matches[1] is meant.
    // MatchNumber refuses 0, so n - 1 cannot wrap.
    if (slash == std::string_view::npos || !MatchNumber(rest.substr(0, slash), n) || n > clips.matches.size())
        return Refusal(404, "Not Found");
    const std::string_view name = rest.substr(slash + 1);
    if (name != "last.mp4" && name != "whole.mp4") return Refusal(404, "Not Found");
    const tclipoffer& c = name == "last.mp4" ? clips.matches[n - 1].first : clips.matches[n - 1].second;
    // Tested before the download limit, so a clip that is not ready gives 404 however busy the
    // phone is.
    if (c.state != tclipoffer::ready || c.file.empty()) return Refusal(404, "Not Found");
    if (downloads >= MaxClipDownloadsPerPhone) return Refusal(429, "Too Many Requests");
    const tbyterange asked = AnswerRange(range, c.size);
    tclipreply r;
    r.size = c.size;
    // `file` is still empty here, so a refused range names no clip to send.
    if (asked.answer == tbyterange::refused) {
        r.status = 416;
        r.reason = "Range Not Satisfiable";
        r.contentRange = ContentRange(asked, c.size);
        return r;
    }
    r.file = c.file;
    if (asked.answer == tbyterange::part) {
        r.status = 206;
        r.reason = "Partial Content";
        r.first = asked.first;
        // Both ends belong to the range: bytes 100 to 199 make 199 - 100 + 1 = 100.
        r.length = asked.last - asked.first + 1;
        r.contentRange = ContentRange(asked, c.size);
    } else {
        r.status = 200;
        r.reason = "OK";
        r.length = c.size;
    }
    return r;
}
