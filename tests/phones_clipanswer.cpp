// SPDX-License-Identifier: GPL-3.0-or-later
// What a phone asking for a clip gets: the clip by its own name, in the
// range asked; a plain refusal for the wrong token, a path, a clip not
// there or not made yet, a range past the end, several ranges, and one
// download too many.
#include <gtest/gtest.h>

#include "phones/clipanswer.h"

namespace {

const std::string Token = "ABCDEFGHJKLMNPQRSTUVWXYZ";

tcliplist TwoMatches() {
    tcliplist l;
    tclipoffer last{tclipoffer::ready, 100, "/home/p/replays/a.last.mp4", 1000};
    tclipoffer whole{tclipoffer::making, 40, "/home/p/replays/a.mp4", 0};
    l.matches.push_back({last, whole});
    tclipoffer waiting{tclipoffer::waiting, 0, "/home/p/replays/b.last.mp4", 0};
    tclipoffer failed{tclipoffer::failed, 0, "/home/p/replays/b.mp4", 0};
    l.matches.push_back({waiting, failed});
    return l;
}

TEST(ClipAnswer, EveryRequestAndItsAnswer) {
    const std::string t = "/" + Token;
    const struct {
        std::string method, path, range;
        int downloads;
        int status;
        const char* file;
        uint64_t first, length;
        const char* contentRange;
    } cases[] = {
        {"GET", t + "/clips/1/last.mp4", "", 0, 200, "/home/p/replays/a.last.mp4", 0, 1000, ""},
        {"HEAD", t + "/clips/1/last.mp4", "", 0, 200, "/home/p/replays/a.last.mp4", 0, 1000, ""},
        {"GET", t + "/clips/1/last.mp4", "bytes=0-1", 0, 206, "/home/p/replays/a.last.mp4", 0, 2, "bytes 0-1/1000"},
        {"GET", t + "/clips/1/last.mp4", "bytes=500-", 2, 206, "/home/p/replays/a.last.mp4", 500, 500,
         "bytes 500-999/1000"},
        {"GET", t + "/clips/1/last.mp4", "bytes=1000-", 0, 416, "", 0, 0, "bytes */1000"},
        {"GET", t + "/clips/1/last.mp4", "bytes=0-1,3-4", 0, 416, "", 0, 0, "bytes */1000"},
        // One download too many for this phone.
        {"GET", t + "/clips/1/last.mp4", "bytes=0-", MaxClipDownloadsPerPhone, 429, "", 0, 0, ""},
        // Not made yet, failed, no such match, no such clip.
        {"GET", t + "/clips/1/whole.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/2/last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/2/whole.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/3/last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/0/last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/01/last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/1/first.mp4", "", 0, 404, "", 0, 0, ""},
        // Paths, however spelt.
        {"GET", t + "/clips/1/../../../etc/passwd", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/%2e%2e/last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips//home/p/replays/a.last.mp4", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/1/last.mp4/", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clips/1/last.mp4%00", "", 0, 404, "", 0, 0, ""},
        {"GET", t + "/clipsx", "", 0, 404, "", 0, 0, ""},
        // The wrong token, or none.
        {"GET", "/ABCDEFGHJKLMNPQRSTUVWXYA/clips/1/last.mp4", "", 0, 403, "", 0, 0, ""},
        {"GET", "/abcdefghjklmnpqrstuvwxyz/clips", "", 0, 403, "", 0, 0, ""},
        {"GET", "/clips/1/last.mp4", "", 0, 403, "", 0, 0, ""},
        {"POST", t + "/clips/1/last.mp4", "", 0, 405, "", 0, 0, ""},
    };
    const tcliplist clips = TwoMatches();
    for (const auto& c : cases) {
        const tclipreply r = AnswerClipRequest(c.method, c.path, c.range, Token, clips, c.downloads);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.range;
        EXPECT_EQ(r.file, c.file) << c.path;
        EXPECT_EQ(r.first, c.first) << c.path << " " << c.range;
        EXPECT_EQ(r.length, c.length) << c.path << " " << c.range;
        EXPECT_EQ(r.contentRange, c.contentRange) << c.path << " " << c.range;
        if (r.status != 200) {
            EXPECT_TRUE(r.json.empty()) << c.path;
        }
    }
}

TEST(ClipAnswer, TheListSaysHowEachClipStands) {
    const tclipreply r = AnswerClipRequest("GET", "/" + Token + "/clips", "", Token, TwoMatches(), 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.file.empty());
    EXPECT_EQ(r.json,
              "{\"clips\":[{\"n\":1,\"last\":{\"state\":\"ready\",\"percent\":100,\"bytes\":1000},"
              "\"whole\":{\"state\":\"making\",\"percent\":40,\"bytes\":0}},"
              "{\"n\":2,\"last\":{\"state\":\"waiting\",\"percent\":0,\"bytes\":0},"
              "\"whole\":{\"state\":\"failed\",\"percent\":0,\"bytes\":0}}]}");
    // The game's files are never named to a phone.
    EXPECT_EQ(r.json.find("replays"), std::string::npos);
    EXPECT_EQ(AnswerClipRequest("GET", "/" + Token + "/clips", "", Token, tcliplist{}, 0).json, "{\"clips\":[]}");
}

}  // namespace
