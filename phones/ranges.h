// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a phone's request for a clip gets of the file, from its Range header.
// A phone's browser plays a video only from a server that answers byte
// ranges (and asks for one to learn that it does), then fetches it in parts
// as it plays.
#include <cstdint>
#include <string>
#include <string_view>

struct tbyterange {
    enum tanswer { whole, part, refused } answer = whole;
    uint64_t first = 0, last = 0;  // the bytes sent, both included (a part)
};

// `header` is the Range header's value (empty: none); `size` the file's. One
// range of bytes, "a-b", "a-" or the last n "-n", is a part, cut at the end of
// the file; a range past the end, several ranges, or anything else is
// refused: a phone playing a clip never asks for those.
tbyterange AnswerRange(std::string_view header, uint64_t size);

// The Content-Range header's value for the answer: "bytes a-b/size", or
// "bytes */size" for a refusal.
std::string ContentRange(const tbyterange& r, uint64_t size);
