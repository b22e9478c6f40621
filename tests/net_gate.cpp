// SPDX-License-Identifier: GPL-3.0-or-later
// Join codes and the host's greeting: only the code gets in, guessing is
// slow, and a different game or data is refused by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "net/gate.h"
#include "net/joincode.h"

TEST(NetJoinCode, FreshCodesOfFortyBitsAndMoreWithoutLookAlikes) {
    // Each character adds log2 of the alphabet's size. With ten characters, as in the codes below,
    // 16 symbols give exactly 40 bits, so a smaller alphabet fails here.
    const double bits = JoinCodeLength * std::log2(double(std::strlen(JoinAlphabet)));
    EXPECT_GE(bits, 40);
    for (char c : std::string("0O1IL2Z5S8BUV")) EXPECT_EQ(std::strchr(JoinAlphabet, c), nullptr) << c;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        auto code = NewJoinCode();
        ASSERT_TRUE(code);
        EXPECT_TRUE(ParseJoinCode(*code));
        seen.insert(*code);
    }
    // The set drops duplicates, so a single repeated code would leave 199.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(NetJoinCode, TypedCodesAreForgivingOnlyAboutCaseAndSpaces) {
    struct tcase {
        const char* typed;
        const char* code;  // nullptr: not a code
    };
    // Spaces and a dash are skipped wherever they stand, but an underscore is not. Nine or eleven
    // characters fail, and so does a 0, which the alphabet leaves out.
    const tcase cases[] = {
        {"ACD47 KMNPQ", "ACD47KMNPQ"}, {"acd47-kmnpq", "ACD47KMNPQ"}, {" a c d 4 7 k m n p q ", "ACD47KMNPQ"},
        {"ACD47 KMNP", nullptr},       {"ACD47 KMNPQA", nullptr},     {"0CD47 KMNPQ", nullptr},
        {"ACD47_KMNPQ", nullptr},      {"", nullptr},
    };
    for (const tcase& c : cases) {
        auto got = ParseJoinCode(c.typed);
        if (c.code)
            EXPECT_EQ(got.value_or("-"), c.code) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
    EXPECT_EQ(ShowJoinCode("ACD47KMNPQ"), "ACD47 KMNPQ");
}

namespace {
// The defaults match the gates built below, so a test changes just the field it wants refused.
std::vector<uint8_t> Hello(const char* code, const char* version = "1.4.0", uint64_t data = 7) {
    return WriteHello({version, data, code, "pc"});
}
}  // namespace

TEST(NetGate, TheRightCodeComesInAndAWrongOneIsAnsweredLateAndSmall) {
    tgate gate("ACD47KMNPQ", "1.4.0", 7);
    tverdict v = gate.Greet(1, Hello("acd47 kmnpq"), 1000, true);
    EXPECT_TRUE(v.welcome);
    v = gate.Greet(2, Hello("ACD47KMNPR"), 2000, true);
    EXPECT_FALSE(v.welcome);
    // Greeted at 2000, the wrong code may not be answered before 3000, which slows guessing.
    EXPECT_GE(v.answerAtMs, 2000u + 1000u);
    // An answer no longer than its greeting keeps the host from amplifying traffic sent under a
    // forged address.
    EXPECT_LE(v.answer.size(), Hello("ACD47KMNPR").size());
    EXPECT_EQ(ReadRefuse(v.answer)->reason, trefusal::wrongCode);
    // Garbage is answered the same, and a one-byte greeting gets no answer at
    // all: there is nothing two bytes long to send that is not larger.
    v = gate.Greet(3, std::vector<uint8_t>{1}, 3000, true);
    EXPECT_FALSE(v.welcome);
    EXPECT_TRUE(v.answer.empty());
}

TEST(NetGate, AGuessingAddressIsShutOutAndGuessesAreSpaced) {
    tgaterules rules;
    tgate gate("ACD47KMNPQ", "1.4.0", 7, rules);
    uint32_t now = 10000;
    // Steps of 200 ms keep the spacing between checks out of the way, so these greetings use up
    // the address's tries.
    for (int i = 0; i < rules.triesPerAddress; ++i) EXPECT_FALSE(gate.Greet(5, Hello("ACD47KMNPR"), now += 200, true).welcome);
    tverdict v = gate.Greet(5, Hello("ACD47KMNPQ"), now += 200, true);
    EXPECT_FALSE(v.welcome) << "even the right code, once shut out";
    EXPECT_EQ(ReadRefuse(v.answer)->reason, trefusal::tooManyTries);
    EXPECT_TRUE(gate.Greet(6, Hello("ACD47KMNPQ"), now += 200, true).welcome) << "another address is not";
    // Address 7 has not greeted before, so the refusal comes from the 10 ms since address 6:
    // spacing is shared by all addresses.
    tverdict soon = gate.Greet(7, Hello("ACD47KMNPQ"), now += 10, true);
    EXPECT_FALSE(soon.welcome) << "checks are spaced";
    EXPECT_TRUE(soon.later);
    EXPECT_TRUE(gate.Greet(7, Hello("ACD47KMNPQ"), soon.answerAtMs, true).welcome);
    // The clock moves up to the last greeting, so the wait for address 5 is counted from after its
    // shut-out began.
    now = soon.answerAtMs;
    EXPECT_TRUE(gate.Greet(5, Hello("ACD47KMNPQ"), now + rules.shutOutMs + 1, true).welcome) << "and forgiven later";
}

TEST(NetGate, AnotherVersionOrOtherDataIsRefusedByName) {
    tgate gate("ACD47KMNPQ", "1.4.0", 7);
    tverdict v = gate.Greet(1, Hello("ACD47KMNPQ", "1.3.0"), 1000, true);
    ASSERT_FALSE(v.welcome);
    EXPECT_EQ(ReadRefuse(v.answer)->reason, trefusal::version);
    EXPECT_EQ(ReadRefuse(v.answer)->hostVersion, "1.4.0");
    v = gate.Greet(1, Hello("ACD47KMNPQ", "1.4.0", 8), 2000, true);
    EXPECT_EQ(ReadRefuse(v.answer)->reason, trefusal::data);
    // The code, version and data all match here; only the last argument, false for no room, is
    // left to refuse it.
    v = gate.Greet(1, Hello("ACD47KMNPQ"), 3000, false);
    EXPECT_EQ(ReadRefuse(v.answer)->reason, trefusal::full);
}
