// SPDX-License-Identifier: GPL-3.0-or-later
// The phones' server without sockets: what every request is answered, the
// frames read and refused, the time limits of every stage, strangers that
// never finish a request, a phone that stops reading beside one that plays,
// and where phones may join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phones/messages.h"
#include "phones/service.h"
#include "phones/wire.h"
#include "platform/cp1250.h"

namespace {
// Twenty-four characters, the length the table of requests relies on when it sends 24 times 'A' as
// a wrong token: that one differs in its characters, not in its length.
const std::string Token = "0123456789ABCDEFGHJKMNPQ";
// Each socket request here carries this same key, so one fixed accept value can be checked
// wherever a handshake is answered with 101.
const std::string WsKey = "dGhlIHNhbXBsZSBub25jZQ==";

// `extra` lands before the blank line that ends the head, so it has to be whole header lines, each
// with its own CRLF.
std::string WsRequest(const std::string& query, const std::string& extra = "") {
    return "GET /ws?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: " + WsKey + "\r\nSec-WebSocket-Version: 13\r\n" + extra + "\r\n";
}

// An empty answer gives an empty status line, and one without a CRLF is returned whole, so a
// comparison with a status fails instead of throwing.
std::string StatusLine(const std::string& out) { return out.substr(0, out.find("\r\n")); }

// The text frames the server queued for a link, as a page would read them.
std::vector<std::string> Texts(const std::string& out) {
    // The string must start on a frame boundary, so the handshake's answer has to be drained
    // before. Server frames are unmasked, hence the payload directly follows the length.
    std::vector<std::string> texts;
    size_t at = 0;
    while (at + 2 <= out.size()) {
        const uint8_t op = uint8_t(out[at]) & 0x0F;
        size_t len = uint8_t(out[at + 1]) & 0x7F, head = 2;
        // A 7-bit length of 126 means that the real one follows in two bytes, high byte first:
        // 0x01 0x2C is 300, and the payload starts 4 bytes in.
        if (len == 126) len = size_t(uint8_t(out[at + 2])) << 8 | uint8_t(out[at + 3]), head = 4;
        if (op == WsText) texts.push_back(out.substr(at + head, len));
        // Frames of another kind, a close for instance, are stepped over by their length too, so
        // the texts behind them are still found.
        at += head + len;
    }
    return texts;
}

// A service with a clock that moves only when a test moves it, so a time limit can be hit to the
// millisecond without waiting. What the service asks of the game is collected in `asks` and
// `presses`. The callbacks hold `this`, so an instance must not be copied or moved.
struct tphones {
    tphoneservice svc{Token, "ws://127.0.0.1:1"};
    uint32_t now = 1000;
    int keys = 0;
    std::vector<tphoneask> asks;
    std::vector<int> presses;

    tphones() {
        // Keys are 24 characters long and predictable: 23 times 'K' and a digit, from 0 to 9 and
        // then from 0 again. A test that needs a key no slot holds uses other characters.
        svc.makeKey = [this] { return std::string(23, 'K') + char('0' + keys++ % 10); };
        svc.onAsk = [this](const tphoneask& a) { asks.push_back(a); };
        svc.onPress = [this](int slot, double) { presses.push_back(slot); };
        // Phones get a slot as they connect only while the set-up shows, so the tests start there
        // and change the screen later.
        Show(PhoneScreen::Setup);
    }
    void Show(PhoneScreen screen) {
        // Starts from the view the service has now, so a change of screen leaves the slots'
        // switches and the rest as they were.
        tphoneview v = svc.View();
        v.screen = screen;
        svc.SetView(v, now);
    }
    tlink& Link(int id) {
        tlink* l = svc.Find(id);
        // A missing link fails the test but does not end it, so the caller still needs something
        // to refer to. The blank link is static because a reference to a local one would dangle.
        EXPECT_NE(l, nullptr) << "link " << id << " is gone";
        static tlink none;
        return l ? *l : none;
    }
    bool Open(int id) {
        const tlink* l = svc.Find(id);
        // A link may still be found after it has closed, so finding it is not enough: its stage
        // counts as well.
        return l && l->stage != LinkStage::Gone;
    }
    int Connect(const std::string& bytes) {
        const int id = svc.Accept(now);
        svc.Receive(id, bytes.data(), bytes.size(), now);
        return id;
    }
    // Everything queued for the link, taken as if the socket sent it all.
    std::string Drain(int id) {
        tlink* l = svc.Find(id);
        if (!l) return {};
        // Copied before Sent is told, because taking the last byte of an answer can close the link
        // and change what `l` points to.
        std::string out = l->out;
        svc.Sent(id, out.size(), now);
        return out;
    }
    // Connects a phone and takes its handshake together with whatever was queued behind it. What a
    // test drains afterwards therefore starts with a frame and can go straight to Texts.
    int Phone(const std::string& key = "") {
        const int id = Connect(WsRequest("t=" + Token + (key.empty() ? "" : "&k=" + key)));
        EXPECT_EQ(StatusLine(Drain(id)), "HTTP/1.1 101 Switching Protocols");
        return id;
    }
    // The whole masked frame arrives in one piece and the clock stands still. What the service
    // replies stays queued until the test drains it.
    void Say(int id, const std::string& text) {
        const std::string f = ClientFrame(WsText, text, 0x12345678);
        svc.Receive(id, f.data(), f.size(), now);
    }
    // One jump and one Tick at its end, however long the wait. A test that needs the service to
    // look in between has to wait in steps.
    void Wait(uint32_t ms) {
        now += ms;
        svc.Tick(now);
    }
};
}  // namespace

TEST(PhoneWire, TheHandshakesAcceptValue) {
    // The example of the protocol's own definition.
    EXPECT_EQ(WebSocketAccept(WsKey), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_TRUE(WebSocketKeyShaped(WsKey));
    // A key is 16 bytes in base64: 22 characters and two '='. The bad ones are empty, one '='
    // short, of the right length but with three '=', and with a character outside the alphabet.
    for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ=", "dGhlIHNhbXBsZSBub25jZ===", "dGhlIHNhbXBsZSBub25j!Q=="})
        EXPECT_FALSE(WebSocketKeyShaped(bad)) << bad;
}

// A head is complete once its length and mask are there, whether or not the payload is. The 16-bit
// case is cut to 2 + 2 + 4 = 8 bytes and the 64-bit one has 2 + 8 + 4 = 14, both without payload.
// Strings that contain zero bytes are given their size, as they would end at the first zero
// otherwise.
TEST(PhoneWire, FrameHeads) {
    struct tcase {
        const char* what;
        std::string bytes;
        FrameRead read;
        uint64_t length;
    } cases[] = {
        {"a short text", ClientFrame(WsText, "k", 1), FrameRead::Complete, 1},
        {"16-bit length", ClientFrame(WsText, std::string(300, 'x'), 1).substr(0, 8), FrameRead::Complete, 300},
        {"64-bit length", std::string("\x81\xff\0\0\0\0\x80\0\0\0mask", 14), FrameRead::Complete, 1ull << 31},
        {"half a head", std::string("\x81\xfe\x01", 3), FrameRead::Incomplete, 0},
        {"no mask yet", std::string("\x81\x81", 2), FrameRead::Incomplete, 0},
        {"unmasked", ServerFrame(WsText, "k"), FrameRead::Bad, 0},
        {"reserved bit", std::string("\xc1\x81mask", 6), FrameRead::Bad, 0},
        {"fragmented ping", std::string("\x09\x80mask", 6), FrameRead::Bad, 0},
        {"long ping", std::string("\x89\xfe\x00\x7emask", 8), FrameRead::Bad, 0},
    };
    // The refused heads each break one rule: a client must mask, reserved bits must be clear, and
    // a ping must be a single frame of at most 125 bytes (0x7e is 126).
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tframe f;
        EXPECT_EQ(ReadFrameHead(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), f), c.read);
        // The length is compared only for a complete head; the 0 in the other rows is a filler.
        if (c.read == FrameRead::Complete) {
            EXPECT_EQ(f.length, c.length);
        }
    }
    // The mask has four different bytes and the text runs through them four times, so unmasking a
    // character with the wrong one would not give the text back.
    const std::string f = ClientFrame(WsText, "p1734280000123.4", 0xA1B2C3D4);
    tframe head;
    ASSERT_EQ(ReadFrameHead(reinterpret_cast<const uint8_t*>(f.data()), f.size(), head), FrameRead::Complete);
    EXPECT_EQ(FramePayload(reinterpret_cast<const uint8_t*>(f.data()), head), "p1734280000123.4");
}

// The refused paths come close to the right one: the token with something below it, the token
// behind a "..", and the right token followed by itself. They show that the token is compared
// whole, not as a beginning or an ending.
TEST(PhoneServer, WhatEachRequestIsAnswered) {
    const std::string page = "/" + Token;
    struct tcase {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"the page", "GET " + page + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        {"the page's head", "HEAD " + page + " HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"the page, HTTP/1.0", "GET " + page + " HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
        {"a phone's socket", WsRequest("t=" + Token), "HTTP/1.1 101 Switching Protocols"},
        {"a socket with its key", WsRequest("t=" + Token + "&k=" + std::string(24, 'K')),
         "HTTP/1.1 101 Switching Protocols"},
        {"no token", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"a wrong token", "GET /" + std::string(24, 'A') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"below the page", "GET " + page + "/x HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"a path out", "GET /../" + Token + " HTTP/1.1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"a socket without token", WsRequest("k=1"), "HTTP/1.1 403 Forbidden"},
        {"a socket, wrong token", WsRequest("t=" + std::string(24, 'A')), "HTTP/1.1 403 Forbidden"},
        {"a socket, token twice as long", WsRequest("t=" + Token + Token), "HTTP/1.1 403 Forbidden"},
        {"posting the page", "POST " + page + " HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "HTTP/1.1 405 Method Not Allowed"},
        {"a socket not upgraded", "GET /ws?t=" + Token + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a socket, old version", WsRequest("t=" + Token).replace(WsRequest("t=" + Token).find(": 13"), 4, ": 8"),
         "HTTP/1.1 400 Bad Request"},
        {"not HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), "HTTP/1.1 400 Bad Request"},
        {"no path", "GET  HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a header without colon", "GET " + page + " HTTP/1.1\r\nHost\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a head too long", "GET " + page + " HTTP/1.1\r\nX: " + std::string(MaxRequestHead, 'a') + "\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh service for each request, so no link or seat of one case can affect the answer
        // to the next.
        tphones p;
        const int id = p.svc.Accept(p.now);
        // Byte by byte, as a slow network may hand it over.
        for (char b : c.request) p.svc.Receive(id, &b, 1, p.now);
        // The rest of a request keeps coming after it has been refused, such as the end of the
        // head that is too long. The refusal must still be the first thing in the queue.
        const std::string out = p.Drain(id);
        EXPECT_EQ(StatusLine(out), c.status);
        if (std::string(c.status).find(" 101 ") != std::string::npos) {
            // This value belongs to WsKey, which WsRequest sends in each case answered with 101.
            EXPECT_NE(out.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
            EXPECT_TRUE(p.Open(id)) << "a phone's socket stays";
        } else {
            EXPECT_NE(out.find("Connection: close\r\n"), std::string::npos);
            // The link closes when the answer has been taken, not when it is queued, so this holds
            // only after the Drain above.
            EXPECT_FALSE(p.Open(id)) << "closed once answered";
        }
        // rfind from position 0 asks whether the request starts with HEAD. Such an answer has the
        // status of the page but none of its body.
        if (std::string(c.request).rfind("HEAD", 0) == 0) {
            EXPECT_EQ(out.find("<html"), std::string::npos);
        }
    }
}

// Each limit is tried from both sides: one millisecond before it the link must be open, and at the
// limit it must be closed. Half a frame buys no more time than silence does.
TEST(PhoneServer, EveryStageHasATimeLimit) {
    struct tcase {
        const char* what;
        std::string sent;     // what the connection sent and then no more
        bool reads;           // takes what it is sent
        uint32_t stays, gone;  // still open after `stays` ms, closed after `gone`
    } cases[] = {
        {"nothing sent", "", true, RequestHeadMs - 1, RequestHeadMs},
        {"half a request", "GET /" + Token + " HTTP/1.1\r\nHo", true, RequestHeadMs - 1, RequestHeadMs},
        {"a silent phone", WsRequest("t=" + Token), true, PhoneIdleMs - 1, PhoneIdleMs},
        {"half a frame", WsRequest("t=" + Token) + ClientFrame(WsText, "k", 7).substr(0, 3), true,
         PhoneIdleMs - 1, PhoneIdleMs},
        {"a page never read", "GET /" + Token + " HTTP/1.1\r\n\r\n", false, SendStallMs - 1, SendStallMs},
        {"a handshake never read", WsRequest("t=" + Token), false, SendStallMs - 1, SendStallMs},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tphones p;
        const int id = p.Connect(c.sent);
        // Without this the answer stays queued, and the limit for a client that does not read
        // applies instead of the one for a client that does not speak.
        if (c.reads) p.Drain(id);
        p.Wait(c.stays);
        EXPECT_TRUE(p.Open(id));
        p.Wait(c.gone - c.stays);
        EXPECT_FALSE(p.Open(id));
        // The closed link is reported by its id, once and with no other beside it.
        EXPECT_EQ(p.svc.TakeGone(), std::vector<int>{id});
    }
}

TEST(PhoneServer, AnswersThatAPhoneTakesSlowlyDoNotCount) {
    // A reader that takes a byte at a time keeps its connection while it
    // takes them, but not past the whole answer's limit.
    tphones p;
    const int id = p.Connect("GET /" + Token + " HTTP/1.1\r\n\r\n");
    // Stops at the last whole second before the limit, so that the step after the loop reaches it.
    // With a limit of 30000, say, the loop ends at 29000 ms with the link open and the last second
    // closes it. Each step has to stay below the stall limit, or that one would close the link
    // first.
    for (uint32_t t = 0; t + 1000 < AnswerMs; t += 1000) {
        p.svc.Sent(id, 1, p.now);
        p.Wait(1000);
        ASSERT_TRUE(p.Open(id));
    }
    p.svc.Sent(id, 1, p.now);
    p.Wait(1000);
    EXPECT_FALSE(p.Open(id));
}

TEST(PhoneServer, KeepAlivesKeepAPhone) {
    tphones p;
    const int id = p.Phone();
    // Twenty halves make ten times the idle limit, so the phone survives only if each "k" starts
    // the time anew. Draining the echoed "k" keeps the stall limit out of it.
    for (int i = 0; i < 20; ++i) {
        p.Wait(PhoneIdleMs / 2);
        p.Say(id, "k");
        ASSERT_TRUE(p.Open(id));
        EXPECT_EQ(Texts(p.Drain(id)), std::vector<std::string>{"k"});
    }
}

TEST(PhoneServer, StrangersCannotKeepAPhoneOut) {
    tphones p;
    // Three hundred connections trickling a request that never ends.
    std::vector<int> strangers;
    for (int i = 0; i < 300; ++i) {
        strangers.push_back(p.Connect("GET /"));
        // Runs for i = 0, 50, 100 up to 250: six ticks and 60 ms in all, so the service gets to
        // tidy up while the strangers keep arriving.
        if (i % 50 == 0) p.Wait(10);
    }
    int waiting = 0;
    // Counts the links still in the middle of their request's head. Those beyond the bound must
    // have gone already, long before their time is up.
    for (const tlink& l : p.svc.Links()) waiting += l.stage == LinkStage::Head;
    EXPECT_LE(waiting, MaxWaitingLinks);
    // A phone arriving now is answered at once.
    const int page = p.Connect("GET /" + Token + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(p.Drain(page)), "HTTP/1.1 200 OK");
    const int phone = p.Phone();
    // Slot 0 means no slot; seats are numbered from 1.
    EXPECT_GT(p.Link(phone).slot, 0);
    // And the strangers go within the limit for a request.
    p.Wait(RequestHeadMs);
    for (int id : strangers) EXPECT_FALSE(p.Open(id));
    // The phone has been silent just as long as the strangers, but it is past its request, so the
    // longer limit for a phone applies to it.
    EXPECT_TRUE(p.Open(phone));
}

// The oversized frames are given as heads without their payload, so a refusal that waited for the
// payload would never come.
TEST(PhoneServer, AFrameTooLargeIsRefusedFromItsHead) {
    struct tcase {
        const char* what;
        std::string head;
        bool open;
    } cases[] = {
        {"the longest message", ClientFrame(WsText, std::string(MaxPhoneMessage, 'p'), 1), true},
        {"one byte more", ClientFrame(WsText, std::string(MaxPhoneMessage + 1, 'p'), 1).substr(0, 8), false},
        {"declares 2 GiB", std::string("\x81\xff\0\0\0\0\x80\0\0\0mask", 14), false},
        {"declares 1 GiB, 16 bit", std::string("\x81\xfe\xff\xffmask", 8), false},
        {"a binary frame", ClientFrame(0x2, "p", 1), false},
        {"a fragment", ClientFrame(WsText, "p", 1, false), false},
        {"unmasked", ServerFrame(WsText, "k"), false},
        {"not a message", ClientFrame(WsText, "x", 1), false},
        {"a ping", ClientFrame(WsPing, "hi", 1), true},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tphones p;
        const int id = p.Phone();
        p.svc.Receive(id, c.head.data(), c.head.size(), p.now);
        // Nothing of the payload is held, whatever the head declared.
        EXPECT_LE(p.Link(id).in.size(), c.head.size());
        // Looked at before the Drain: a refused link is first marked as closing with its close
        // frame queued, and goes once that has been taken.
        EXPECT_EQ(!p.Link(id).closing, c.open);
        const std::string out = p.Drain(id);
        if (!c.open) {
            // The handshake was drained in Phone, so the first byte queued is the close frame's:
            // the final-frame bit 0x80 together with the kind of frame.
            EXPECT_EQ(uint8_t(out[0]), 0x80 | WsClose) << "told why it is closed";
        }
        EXPECT_EQ(p.Open(id), c.open);
    }
}

TEST(PhoneServer, APhoneThatStopsReadingGoesAlone) {
    tphones p;
    const int stalled = p.Phone(), playing = p.Phone();
    ASSERT_EQ(p.Link(stalled).slot, 1);
    ASSERT_EQ(p.Link(playing).slot, 2);
    p.Drain(playing);
    p.Show(PhoneScreen::Match);
    // The stalled phone keeps speaking and never takes an answer.
    for (int ms = 0; ms < 5000; ms += 100) {
        p.Say(stalled, "k");
        p.Say(playing, "p");
        // The answer is for slot 2, the playing phone. Queued after the reply to its "p", it has
        // to be the last text in the drain below.
        p.svc.Answer({2, 1.0, 2.0, 1}, p.now);
        const std::vector<std::string> texts = Texts(p.Drain(playing));
        ASSERT_FALSE(texts.empty()) << "at " << ms << " ms";
        EXPECT_NE(texts.back().find("\"fired\""), std::string::npos);
        p.Wait(100);
    }
    EXPECT_FALSE(p.Open(stalled));
    EXPECT_TRUE(p.Open(playing));
    // Its slot waits for it as for any phone that dropped out.
    EXPECT_TRUE(p.svc.Seats()[1].held);
    EXPECT_FALSE(p.svc.Seats()[1].connected);
    // A phone sending faster than its socket drains goes too, at the backlog's bound.
    const int flood = p.Phone(p.svc.Seats()[1].key);
    EXPECT_EQ(p.Link(flood).slot, 1);
    // Each "k" queues a reply of at least one byte, so as many rounds as the backlog has bytes are
    // enough to fill it. The clock stands still here, so it must be the backlog and not the stall
    // limit that closes the link.
    for (size_t i = 0; i < MaxSendBacklog && p.Open(flood); ++i) p.Say(flood, "k");
    EXPECT_FALSE(p.Open(flood));
}

TEST(PhoneServer, PhonesJoinAndRenameOnlyOnTheSetUp) {
    struct tcase {
        PhoneScreen screen;
        bool seated, renamed;
    } cases[] = {
        {PhoneScreen::Menus, false, false},
        {PhoneScreen::Setup, true, true},
        {PhoneScreen::Match, false, false},
        {PhoneScreen::Results, false, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(int(c.screen));
        tphones p;
        // One phone seated on the set-up beforehand, one arriving now.
        const int before = p.Phone();
        // Drops the first phone's own join, which would otherwise be counted with those that
        // follow.
        p.asks.clear();
        p.Show(c.screen);
        const int now = p.Phone();
        EXPECT_EQ(p.Link(now).slot > 0, c.seated);
        p.Say(before, "nPepa");
        p.Say(now, "nJára");
        p.Say(before, "s5");
        int joins = 0, names = 0;
        for (const tphoneask& a : p.asks) {
            // (The view here has every slot switched off, so each name asks back in as well.)
            joins += a.what == PhoneAsk::Join && !a.returning;
            names += a.what == PhoneAsk::Name;
        }
        EXPECT_EQ(joins, c.seated ? 2 : 0);  // the newcomer, and the pick of slot 5
        EXPECT_EQ(names, c.renamed ? 2 : 0);
        // Coming back to one's own slot is not joining: it works anywhere.
        const std::string key = p.svc.Seats()[p.Link(before).slot].key;
        p.svc.Hangup(before, p.now);
        const int back = p.Phone(key);
        EXPECT_GT(p.Link(back).slot, 0);
        // The waiting phone is seated once the set-up shows.
        p.Show(PhoneScreen::Setup);
        // On the set-up it was seated at once; on the other screens it stayed connected without a
        // slot until now.
        EXPECT_GT(p.Link(now).slot, 0);
    }
}

TEST(PhoneServer, AReturningPhoneTakesItsSlotFromItsOldConnection) {
    tphones p;
    const int old = p.Phone();
    const std::string key = p.svc.Seats()[1].key;
    // The old connection is still open here, as when a phone changes networks before the server
    // notices. The key decides: slot 1 passes to the new link, and the old one is left without a
    // slot and closing.
    const int back = p.Phone(key);
    EXPECT_EQ(p.Link(back).slot, 1);
    EXPECT_EQ(p.Link(old).slot, 0);
    EXPECT_TRUE(p.Link(old).closing);
    // A key no slot holds is a new phone.
    const int stranger = p.Phone(std::string(24, 'Z'));
    EXPECT_EQ(p.Link(stranger).slot, 2);
}

TEST(PhoneServer, OnlySoManySockets) {
    tphones p;
    // More phones may connect than there are slots. Those beyond SlotCount stay connected without
    // a seat, while the one beyond MaxPhoneConnections is refused before its socket opens.
    for (int i = 0; i < MaxPhoneConnections; ++i) p.Phone();
    const int more = p.Connect(WsRequest("t=" + Token));
    EXPECT_EQ(StatusLine(p.Drain(more)), "HTTP/1.1 503 Service Unavailable");
    int seated = 0;
    for (const tlink& l : p.svc.Links()) seated += l.slot > 0;
    EXPECT_EQ(seated, SlotCount);
}

namespace {
// `returning` has to match as well: leaving it out looks for an ask with false, not for either
// kind.
bool Asked(const std::vector<tphoneask>& asks, PhoneAsk what, int slot, bool returning = false) {
    for (const tphoneask& a : asks)
        if (a.what == what && a.slot == slot && a.returning == returning) return true;
    return false;
}
}  // namespace

// A phone's page always shows whether its slot plays: switched off at the
// keyboard, it says so, and "j" (or a name) on the set-up asks it back in.
TEST(PhoneServer, APhoneSeesItsSlotSwitchedOffAndAsksBackIn) {
    struct tcase {
        const char* what;
        PhoneScreen screen;
        bool on;
        const char* says;
        bool rejoins;
    } cases[] = {
        {"on, on the set-up", PhoneScreen::Setup, true, "j", false},
        {"off, on the set-up", PhoneScreen::Setup, false, "j", true},
        {"off, a name on the set-up", PhoneScreen::Setup, false, "nPepa", true},
        {"off, in a match", PhoneScreen::Match, false, "j", false},
        {"off, on the results", PhoneScreen::Results, false, "j", false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tphones p;
        tphoneview v = p.svc.View();
        // The phone is seated with its slot switched on, so in the other cases the second SetView
        // is a real change from on to off.
        v.active[1] = true;
        p.svc.SetView(v, p.now);
        const int phone = p.Phone();
        ASSERT_EQ(p.Link(phone).slot, 1);
        p.Drain(phone);
        v.active[1] = c.on;
        v.screen = c.screen;
        p.svc.SetView(v, p.now);
        // Read from what the link has been sent, not from the queue: in the first case the second
        // view equals the first, so nothing new need be queued after the Drain.
        EXPECT_NE(p.Link(phone).sent.find(c.on ? "\"on\":true" : "\"on\":false"), std::string::npos)
            << p.Link(phone).sent;
        // Connecting asked for a join too, so the list is emptied before the phone speaks.
        p.asks.clear();
        p.Say(phone, c.says);
        EXPECT_EQ(Asked(p.asks, PhoneAsk::Join, 1, true), c.rejoins);
    }
}

// A phone whose connection goes is Away at once (the game stops naming it),
// and back in its slot when it returns with its key.
TEST(PhoneServer, AGonePhoneIsAwayUntilItComesBack) {
    tphones p;
    const int phone = p.Phone();
    const std::string key = p.svc.Seats()[1].key;
    p.asks.clear();
    // The clock does not move between hanging up and the check, so Away may not wait for a Tick or
    // for the seat's grace.
    p.svc.Hangup(phone, p.now);
    EXPECT_TRUE(Asked(p.asks, PhoneAsk::Away, 1));
    p.asks.clear();
    const int back = p.Phone(key);
    EXPECT_EQ(p.Link(back).slot, 1);
    EXPECT_TRUE(Asked(p.asks, PhoneAsk::Join, 1, true)) << "a return keeps the slot's name";
    // A new phone is no return: its slot gets the default name in the game.
    p.asks.clear();
    p.Phone();
    EXPECT_TRUE(Asked(p.asks, PhoneAsk::Join, 2, false));
}

// Closing the phones (T) tells every page so and closes its socket; opened
// again (T) with the seats kept, a phone coming with its key gets its slot
// back, a new one the lowest other, and a kept seat nobody claims runs out.
TEST(PhoneServer, ClosedAndOpenedAgainPhonesComeBackToTheirSlots) {
    // The seats outlive the first service, which is destroyed at the end of the block before the
    // second one is made.
    tseats kept;
    std::string firstKey, thirdKey;
    {
        tphones p;
        const int first = p.Phone(), second = p.Phone(), third = p.Phone();
        for (int id : {first, second, third}) p.Drain(id);
        p.svc.Hangup(second, p.now);  // already gone before the closing: it keeps its grace
        firstKey = p.svc.Seats()[1].key;
        thirdKey = p.svc.Seats()[3].key;
        p.asks.clear();
        p.svc.CloseAll(p.now);
        for (int id : {first, third}) {
            // Read without draining, because taking the last byte would end the link before its
            // closing mark can be checked.
            const std::string out = p.Link(id).out;
            const std::vector<std::string> texts = Texts(out);
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), "{\"closed\":true}");
            // The last frame is a close of 4 bytes, two of head and two of status code, so its
            // first byte is the fourth from the end.
            EXPECT_EQ(uint8_t(out[out.size() - 4]) & 0x0F, WsClose) << "then the socket is closed";
            EXPECT_TRUE(p.Link(id).closing);
        }
        EXPECT_TRUE(p.asks.empty()) << "a closing is no phone going away";
        kept = p.svc.Seats();
    }
    tphoneservice again{"NEWTOKEN0123456789ABCDEF", "ws://127.0.0.1:2"};
    std::vector<tphoneask> asks;
    again.onAsk = [&](const tphoneask& a) { asks.push_back(a); };
    int keys = 0;
    // These keys start with 'N' while the kept ones are made of 'K', so a newly made key cannot
    // match a kept seat by chance.
    again.makeKey = [&] { return std::string(23, 'N') + char('0' + keys++); };
    uint32_t now = 5000;
    // Handed over before a phone connects; otherwise the first one to arrive could be given a slot
    // that is being kept. The second service runs on its own clock, which starts at 5000.
    again.KeepSeats(kept, now);
    tphoneview v;
    v.screen = PhoneScreen::Setup;
    again.SetView(v, now);
    auto phone = [&](const std::string& key) {
        const int id = again.Accept(now);
        const std::string r = "GET /ws?t=NEWTOKEN0123456789ABCDEF" + (key.empty() ? std::string() : "&k=" + key) +
                              " HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: " + WsKey + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
        again.Receive(id, r.data(), r.size(), now);
        return again.Find(id)->slot;
    };
    EXPECT_EQ(phone(thirdKey), 3);
    EXPECT_TRUE(Asked(asks, PhoneAsk::Join, 3, true));
    // Slots 1 and 2 are held for phones that have not come back and 3 has just been claimed, so
    // the lowest one left is 4.
    EXPECT_EQ(phone(""), 4) << "the kept seats wait for their phones";
    EXPECT_TRUE(Asked(asks, PhoneAsk::Join, 4, false));
    asks.clear();
    // Exactly the grace later the two unclaimed seats run out in one Tick. Slot 3 does not, as its
    // phone came back.
    now += SeatGraceMs;
    again.Tick(now);
    EXPECT_TRUE(Asked(asks, PhoneAsk::Leave, 1));
    EXPECT_TRUE(Asked(asks, PhoneAsk::Leave, 2));
    EXPECT_FALSE(Asked(asks, PhoneAsk::Leave, 3));
    // The key no longer opens a seat, so this phone counts as new and gets the lowest free slot,
    // which happens to be its old one.
    EXPECT_EQ(phone(firstKey), 1) << "too late to come back, but the slot is free again: a new seat";
}

namespace {

// A clip of 200 000 bytes (byte k is k % 251) for the phones to take.
struct tclipphones : tphones {
    static constexpr uint64_t Size = 200000;
    std::string file = "/replays/x.last.mp4";
    int reads = 0;
    tclipphones() {
        // One match with two offers: the first is ready and is what last.mp4 serves, the second is
        // left blank, so whole.mp4 is not there to be had.
        svc.clips = [this] {
            tcliplist l;
            l.matches.push_back({tclipoffer{tclipoffer::ready, 100, file, Size}, tclipoffer{}});
            return l;
        };
        svc.readFile = [this](const std::string& f, uint64_t at, size_t n, std::string& out) {
            // Counted before the checks, so even an attempt to read something else would show in
            // the tests that expect no reading.
            ++reads;
            // A read past the end fails as a whole instead of coming back short, so the service
            // has to ask for no more than the clip has left.
            if (f != file || at + n > Size) return false;
            out.resize(n);
            // 251 is prime, so the pattern does not line up with chunks of a round size. Byte
            // 65536 is 25, not 0: a chunk of that size sent twice or out of place would be
            // noticed.
            for (size_t i = 0; i < n; ++i) out[i] = char((at + i) % 251);
            return true;
        };
    }
    int Ask(const std::string& path, const std::string& extra = "", const std::string& address = "10.0.0.2") {
        // The address is what tells one phone from another when downloads are counted; by default
        // the requests come from the same one.
        const int id = svc.Accept(now, address);
        const std::string r = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:1\r\n" + extra + "\r\n";
        svc.Receive(id, r.data(), r.size(), now);
        return id;
    }
    // Takes everything the link sends, as a phone that reads at once.
    std::string Fetch(int id) {
        std::string all;
        // A clip is queued piece by piece, and each Drain makes room for the next. The bound on
        // the rounds keeps a link that never closes from hanging the test.
        for (int i = 0; i < 10000 && Open(id); ++i) all += Drain(id);
        return all;
    }
};

std::string Body(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }
std::string Header(const std::string& answer, const std::string& name) {
    // The line break in front ties the name to the start of a line. It and the ": " behind the
    // name are the 4 characters skipped below. A header that is missing gives an empty string,
    // which the plain 200 case expects of Content-Range.
    const size_t at = answer.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 4;
    return answer.substr(from, answer.find("\r\n", from) - from);
}
std::string Expected(uint64_t first, uint64_t length) {
    std::string s(length, '\0');
    for (uint64_t i = 0; i < length; ++i) s[i] = char((first + i) % 251);
    return s;
}

// Both ends of a range count: 70000-139999 is 70000 bytes. "-1000" means the last thousand, from
// 200000 - 1000 = 199000. "200000-" starts one past the last byte and is refused, as are two Range
// headers in one request.
TEST(PhoneClips, AClipIsSentInTheRangeAsked) {
    tclipphones p;
    const std::string clip = "/" + Token + "/clips/1/last.mp4";
    const struct {
        std::string range;
        const char* status;
        uint64_t first, length;
        const char* contentRange;
    } cases[] = {
        {"", "HTTP/1.1 200 OK", 0, tclipphones::Size, ""},
        {"Range: bytes=0-1\r\n", "HTTP/1.1 206 Partial Content", 0, 2, "bytes 0-1/200000"},
        {"Range: bytes=70000-139999\r\n", "HTTP/1.1 206 Partial Content", 70000, 70000, "bytes 70000-139999/200000"},
        {"Range: bytes=-1000\r\n", "HTTP/1.1 206 Partial Content", 199000, 1000, "bytes 199000-199999/200000"},
        {"Range: bytes=200000-\r\n", "HTTP/1.1 416 Range Not Satisfiable", 0, 0, "bytes */200000"},
        {"Range: bytes=0-1\r\nRange: bytes=5-6\r\n", "HTTP/1.1 416 Range Not Satisfiable", 0, 0, "bytes */200000"},
    };
    for (const auto& c : cases) {
        // Each answer is fetched to its end before the next request, so the limit on downloads at
        // once does not come into play.
        const std::string got = p.Fetch(p.Ask(clip, c.range));
        EXPECT_EQ(StatusLine(got), c.status) << c.range;
        EXPECT_EQ(Header(got, "Content-Length"), std::to_string(c.length)) << c.range;
        EXPECT_EQ(Header(got, "Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(Body(got), Expected(c.first, c.length)) << c.range;
        if (c.length > 0) {
            EXPECT_EQ(Header(got, "Content-Type"), "video/mp4");
        }
    }
    // The whole clip went out in chunks, never all of it in memory at once.
    EXPECT_GT(p.reads, 4);
}

TEST(PhoneClips, RefusalsAreAllThereIs) {
    tclipphones p;
    // A hundred ranges in one header.
    std::string hundred = "Range: bytes=0-0";
    // Builds "0-0,10-15,20-25" and so on up to "990-995": each range lies within the clip, so it
    // is their number that is refused.
    for (int i = 1; i < 100; ++i) hundred += "," + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 5);
    // The wrong token differs from the right one in its last character only, and "%2e%2e%2f" is
    // "../" written in percent codes.
    const struct {
        std::string path, extra;
        const char* status;
    } cases[] = {
        {"/0123456789ABCDEFGHJKMNPX/clips/1/last.mp4", "", "HTTP/1.1 403 Forbidden"},
        {"/" + Token + "/clips/1/../../../etc/passwd", "", "HTTP/1.1 404 Not Found"},
        {"/" + Token + "/clips/%2e%2e%2fhsc.tab", "", "HTTP/1.1 404 Not Found"},
        {"/" + Token + "/clips/1/whole.mp4", "", "HTTP/1.1 404 Not Found"},
        {"/" + Token + "/clips/1/last.mp4", hundred + "\r\n", "HTTP/1.1 416 Range Not Satisfiable"},
    };
    for (const auto& c : cases) {
        const int reads = p.reads;
        const std::string got = p.Fetch(p.Ask(c.path, c.extra));
        EXPECT_EQ(StatusLine(got), c.status) << c.path;
        EXPECT_EQ(p.reads, reads) << "nothing of the clip is read for " << c.path;
        // The refusal must not give away where the clip lies on the disk.
        EXPECT_EQ(got.find(p.file), std::string::npos);
        EXPECT_LT(got.size(), 400u) << c.path;
    }
}

TEST(PhoneClips, APhoneHasAFewDownloadsAtOnce) {
    tclipphones p;
    const std::string clip = "/" + Token + "/clips/1/last.mp4";
    std::vector<int> running;
    for (int i = 0; i < MaxClipDownloadsPerPhone; ++i) running.push_back(p.Ask(clip));
    // Looked at without draining, so these downloads stay unfinished and go on counting against
    // the phone.
    for (int id : running) EXPECT_EQ(StatusLine(p.Link(id).out), "HTTP/1.1 200 OK");
    EXPECT_EQ(StatusLine(p.Fetch(p.Ask(clip))), "HTTP/1.1 429 Too Many Requests");
    // Another phone is not held up by this one's.
    EXPECT_EQ(StatusLine(p.Link(p.Ask(clip, "", "10.0.0.3")).out), "HTTP/1.1 200 OK");
    // A download finished makes room; one that stalls goes by the usual rule.
    p.Fetch(running[0]);
    EXPECT_EQ(StatusLine(p.Link(p.Ask(clip)).out), "HTTP/1.1 200 OK");
    // A download lasts as long as it moves, beyond the plain answer's limit.
    const int slow = running[1];
    // Takes at most 1000 bytes each half second, 2 bytes per millisecond. The clip must be larger
    // than twice AnswerMs + 5000, or the download would end inside the loop and the check after it
    // would fail.
    for (uint32_t t = 0; t < AnswerMs + 5000; t += 500) {
        // The clock is moved by hand instead of with Wait, so that the bytes are taken at the new
        // time and before the Tick that looks for stalled links.
        p.now += 500;
        tlink& l = p.Link(slow);
        // No more than what is queued may be reported as sent, hence the smaller of the two.
        p.svc.Sent(slow, std::min<size_t>(l.out.size(), 1000), p.now);
        p.svc.Tick(p.now);
    }
    EXPECT_TRUE(p.Open(slow));
    p.now += SendStallMs + 100;
    p.svc.Tick(p.now);
    EXPECT_FALSE(p.Open(slow));
}

TEST(PhoneClips, TheListOfClips) {
    tclipphones p;
    const std::string got = p.Fetch(p.Ask("/" + Token + "/clips"));
    EXPECT_EQ(StatusLine(got), "HTTP/1.1 200 OK");
    EXPECT_EQ(Header(got, "Content-Type"), "application/json");
    // The list is built anew on each call with the same content, so the body can be compared with
    // a second one.
    EXPECT_EQ(Body(got), ClipListJson(p.svc.clips()));
}

}  // namespace
