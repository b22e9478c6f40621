// SPDX-License-Identifier: GPL-3.0-or-later
// The byte ranges a phone's browser asks of a clip: the answers a player
// that seeks gets, and the plain refusals of what no player asks.
#include <gtest/gtest.h>

#include "phones/ranges.h"

namespace {

TEST(Ranges, AnswersForAFileOfAThousandBytes) {
    using a = tbyterange;
    const struct {
        const char* header;
        a::tanswer answer;
        uint64_t first, last;
        const char* contentRange;
    } cases[] = {
        {"", a::whole, 0, 0, "bytes */1000"},
        // Safari's first question: does the server answer ranges at all?
        {"bytes=0-1", a::part, 0, 1, "bytes 0-1/1000"},
        {"bytes=0-", a::part, 0, 999, "bytes 0-999/1000"},
        {"bytes=200-299", a::part, 200, 299, "bytes 200-299/1000"},
        {"bytes=999-999", a::part, 999, 999, "bytes 999-999/1000"},
        {" bytes=500- ", a::part, 500, 999, "bytes 500-999/1000"},
        // Asked past the end: cut at it.
        {"bytes=900-5000", a::part, 900, 999, "bytes 900-999/1000"},
        {"bytes=-100", a::part, 900, 999, "bytes 900-999/1000"},
        {"bytes=-5000", a::part, 0, 999, "bytes 0-999/1000"},
        // Starting past the end.
        {"bytes=1000-", a::refused, 0, 0, "bytes */1000"},
        {"bytes=1000-1001", a::refused, 0, 0, "bytes */1000"},
        {"bytes=-0", a::refused, 0, 0, "bytes */1000"},
        // Several at once: a player never asks so; a hundred of them would
        // make the game cut the file a hundred times.
        {"bytes=0-1,5-6", a::refused, 0, 0, "bytes */1000"},
        {"bytes=0-1, 2-3, 4-5, 6-7, 8-9, 10-11", a::refused, 0, 0, "bytes */1000"},
        // Not a range.
        {"bytes=5-2", a::refused, 0, 0, "bytes */1000"},
        {"bytes=-", a::refused, 0, 0, "bytes */1000"},
        {"bytes=1-2-3", a::refused, 0, 0, "bytes */1000"},
        {"bytes=+1-2", a::refused, 0, 0, "bytes */1000"},
        {"bytes=0x10-", a::refused, 0, 0, "bytes */1000"},
        {"bytes=99999999999999999999-", a::refused, 0, 0, "bytes */1000"},
        {"items=0-1", a::refused, 0, 0, "bytes */1000"},
        {"bytes 0-1", a::refused, 0, 0, "bytes */1000"},
    };
    for (const auto& c : cases) {
        const tbyterange r = AnswerRange(c.header, 1000);
        EXPECT_EQ(r.answer, c.answer) << "'" << c.header << "'";
        if (r.answer == a::part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.last, c.last) << c.header;
        }
        EXPECT_EQ(ContentRange(r, 1000), c.contentRange) << c.header;
    }
}

TEST(Ranges, AnEmptyFileHasNoPartToGive) {
    EXPECT_EQ(AnswerRange("", 0).answer, tbyterange::whole);
    for (const char* h : {"bytes=0-", "bytes=0-0", "bytes=-1"}) EXPECT_EQ(AnswerRange(h, 0).answer, tbyterange::refused) << h;
}

}  // namespace
