// SPDX-License-Identifier: GPL-3.0-or-later
// Messages read back as they were written, and anything out of place fails
// the whole message.
#include <gtest/gtest.h>

#include "net/protocol.h"

TEST(NetProtocol, MessagesReadBackAsWritten) {
    thello h{"1.4.0", 0x1122334455667788ull, "ACD47KMNPQ", "Pavlovo PC"};
    auto hr = ReadHello(WriteHello(h));
    ASSERT_TRUE(hr);
    EXPECT_EQ(hr->version, h.version);
    EXPECT_EQ(hr->dataHash, h.dataHash);
    EXPECT_EQ(hr->code, h.code);
    EXPECT_EQ(hr->pcName, h.pcName);

    tlineup l;
    l.mode = 11;
    l.room = 3;
    l.slots[0] = {true, 0, 1, "Pepa"};
    l.slots[9] = {true, 9, 2, "\x8a\x9a"};  // Š š in Windows-1250
    auto lr = ReadLineup(WriteLineup(l));
    ASSERT_TRUE(lr);
    EXPECT_EQ(lr->mode, 11);
    EXPECT_EQ(lr->room, 3);
    EXPECT_EQ(lr->slots[9].name, "\x8a\x9a");
    EXPECT_EQ(lr->slots[9].peer, 9);
    EXPECT_EQ(lr->slots[9].side, 2);

    tinputs m;
    m.sendTime = 77;
    m.echoTime = 55;
    m.echoDelay = 3;
    m.senderTic = 1000;
    m.checkTic = 996;
    m.checks = {~0u, 1};
    m.acks = {{0, 999}, {3, 1003}};
    m.gone = {{2, 500}};
    tnetinput in;
    in.steps = 2;
    in.abort = true;
    in.count = 2;
    in.slots = {4, 7};
    const tnetinput hostUsual{1};
    m.blocks = {{3, 990, {in, tnetinput{}, tnetinput{}, in}}, {0, 998, {hostUsual, hostUsual, tnetinput{}}}};
    m.quietSources = 0b1000000010;
    m.quietUpTo = 999;
    m.hints = {{4, 1001, 2, {5, 6}}};
    auto mr = ReadInputs(WriteInputs(m));
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->echoTime, 55u);
    EXPECT_EQ(mr->checkTic, 996);
    EXPECT_EQ(mr->checks, m.checks);
    EXPECT_EQ(mr->acks, m.acks);
    EXPECT_EQ(mr->gone, m.gone);
    EXPECT_EQ(mr->quietSources, m.quietSources);
    EXPECT_EQ(mr->quietUpTo, 999);
    ASSERT_EQ(mr->blocks.size(), 2u);
    EXPECT_EQ(mr->blocks[0].first, 990);
    ASSERT_EQ(mr->blocks[0].inputs.size(), 4u);
    EXPECT_TRUE(mr->blocks[0].inputs[0] == in);
    EXPECT_TRUE(mr->blocks[0].inputs[1] == tnetinput{});
    EXPECT_TRUE(mr->blocks[0].inputs[3] == in);
    ASSERT_EQ(mr->blocks[1].inputs.size(), 3u);
    EXPECT_TRUE(mr->blocks[1].inputs[1] == hostUsual) << "the host's usual input is one step";
    EXPECT_TRUE(mr->blocks[1].inputs[2] == tnetinput{});
    ASSERT_EQ(mr->hints.size(), 1u);
    EXPECT_EQ(mr->hints[0].tic, 1001);
    EXPECT_EQ(mr->hints[0].count, 2);
    EXPECT_EQ(mr->hints[0].slots[1], 6);
    // "Nothing pressed" from the host and a PC, and where it stands: a few bytes.
    tinputs quiet;
    quiet.sendTime = 4001;
    quiet.senderTic = 20000;
    quiet.echoTime = 3999;
    quiet.echoDelay = 20;
    quiet.acks = {{3, 20001}};
    quiet.quietSources = 0b111;
    quiet.quietUpTo = 19999;
    EXPECT_LE(WriteInputs(quiet).size(), 16u);

    trefuse r{trefusal::version, "1.3.9"};
    auto rr = ReadRefuse(WriteRefuse(r));
    ASSERT_TRUE(rr);
    EXPECT_EQ(rr->hostVersion, "1.3.9");
    EXPECT_EQ(WriteRefuse({trefusal::wrongCode, ""}).size(), 2u) << "a refused code costs two bytes";
}

TEST(NetProtocol, AnythingOutOfPlaceFailsTheMessage) {
    auto hello = WriteHello({"1.4.0", 1, "ACD47KMNPQ", "pc"});
    auto lineup = WriteLineup(tlineup{});
    tnetinput in;
    in.count = 1;
    in.slots[0] = 3;
    tinputs one;
    one.sendTime = 1;
    one.senderTic = 5;
    one.blocks = {{1, 5, {in}}};
    auto inputs = WriteInputs(one);
    struct tcase {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t at;  // byte to change, or the length to cut to when value is -1
        int value;
    };
    const tcase cases[] = {
        {"hello cut short", hello, hello.size() - 1, -1},
        {"hello of another protocol", hello, 5, 99},
        {"hello with a name too long", hello, hello.size() - 3, 200},
        {"lineup with mode 14", lineup, 1, 14},
        {"lineup with room 0", lineup, 2, 0},
        {"lineup slot of peer 10", lineup, 4, 10},
        {"lineup side 3", lineup, 5, 3},
        {"inputs press of slot 11", inputs, inputs.size() - 1, 11},
        {"inputs press of slot 0", inputs, inputs.size() - 1, 0},
        {"inputs with 17 tics in a block", inputs, inputs.size() - 3, 17},
        {"inputs from source 10", inputs, inputs.size() - 5, 10},
        {"inputs with 17 presses", inputs, inputs.size() - 2, 17},
        {"inputs with a run longer than its block", inputs, inputs.size() - 2, 0xC1},
        {"inputs with nothing pressed written out", inputs, inputs.size() - 2, 0},
        {"inputs with an unknown part", inputs, 1, 0x90},
        {"inputs cut short", inputs, inputs.size() - 1, -1},
    };
    for (const tcase& c : cases) {
        std::vector<uint8_t> b = c.bytes;
        if (c.value < 0)
            b.resize(c.at);
        else
            b[c.at] = uint8_t(c.value);
        bool read = ReadHello(b) || ReadLineup(b) || ReadInputs(b);
        EXPECT_FALSE(read) << c.what;
    }
    // One byte too many is as bad as one too few.
    hello.push_back(0);
    EXPECT_FALSE(ReadHello(hello));
    // A name with "+" or a control byte, as players.cfg refuses it.
    tlineup bad;
    bad.slots[2].name = "a+b";
    EXPECT_FALSE(ReadLineup(WriteLineup(bad)));
    bad.slots[2].name = "a\nb";
    EXPECT_FALSE(ReadLineup(WriteLineup(bad)));
    EXPECT_FALSE(MessageKind(std::vector<uint8_t>(MaxMessageBytes + 1, 1)));
    EXPECT_FALSE(MessageKind(std::vector<uint8_t>{0}));

    // Every message has one way of being written: a reader that took
    // another would let two different byte strings mean the same.
    tinputs runs;
    runs.sendTime = 1;
    runs.senderTic = 5;
    runs.blocks = {{1, 4, {tnetinput{}, tnetinput{}}}};
    std::vector<uint8_t> b = WriteInputs(runs);
    ASSERT_EQ(b.back(), 0xC1);
    b.back() = 0xC0;
    b.push_back(0xC0);
    EXPECT_FALSE(ReadInputs(b)) << "two runs where one would do";
    b = WriteInputs(runs);
    ASSERT_EQ(b[4], 5);
    b[4] = 0x85;
    b.insert(b.begin() + 5, 0);
    EXPECT_FALSE(ReadInputs(b)) << "a number with an empty last byte";
    runs.echoTime = 7;
    b = WriteInputs(runs);
    ASSERT_TRUE(ReadInputs(b));
    b[5] = b[6] = 0;
    EXPECT_FALSE(ReadInputs(b)) << "an echo of time 0, which means none";
}

// A count out of range must not size anything: found by the fuzzer, a
// press count of 132 once wrote past the presses of one timer event.
TEST(NetProtocol, ABadCountStopsTheReaderBeforeItIsUsed) {
    tnetinput in;
    in.count = 1;
    in.slots[0] = 2;
    tinputs one;
    one.sendTime = 1;
    one.senderTic = 5;
    one.blocks = {{1, 5, {in}}};
    auto bytes = WriteInputs(one);
    bytes[bytes.size() - 2] = 31;
    EXPECT_FALSE(ReadInputs(bytes));
}
