// SPDX-License-Identifier: GPL-3.0-or-later
// The phones' server as strangers and phones would drive it: a program of
// operations, each a byte and its arguments, on up to eight connections at
// once (a connection opened, a request or frames or raw bytes sent in
// pieces, a part of the answers taken, a hang-up, time passing, the game's
// screen changing, a press answered). What the game relies on, checked after
// every operation: every buffer within its bound, nothing said before a
// request is whole, no connection past its stage's time limit, the counts of
// sockets and waiting connections bounded, no two phones in one slot, and
// joins, names and presses only where the screen allows them.
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "phones/messages.h"
#include "phones/service.h"
#include "phones/token.h"
#include "phones/wire.h"
#include "platform/clock.h"

namespace {
const std::string Token = "0123456789ABCDEFGHJKMNPQ";

struct treader {
    const uint8_t* data;
    size_t size, at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Bytes(size_t n) {
        n = std::min(n, size - at);
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
};

std::string WsRequest(const std::string& query) {
    return "GET /ws?" + query + " HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

struct tfuzz {
    tphoneservice svc{Token, "ws://127.0.0.1:1"};
    uint32_t now = 0xFFFF0000u;  // the tick counter wraps during a run
    int keys = 0;
    int ids[8]{};

    tfuzz() {
        svc.makeKey = [this] {
            std::string k = "KEY";
            k += std::to_string(keys++);
            k.resize(TokenChars, 'Z');
            return k;
        };
        svc.onAsk = [this](const tphoneask& a) {
            FUZZ_CHECK(a.slot >= 1 && a.slot <= SlotCount);
            // A phone coming back to its own slot does so on any screen.
            if ((a.what == PhoneAsk::Join && !a.returning) || a.what == PhoneAsk::Name)
                FUZZ_CHECK(svc.View().screen == PhoneScreen::Setup);
            if (a.what == PhoneAsk::Name) FUZZ_CHECK(!a.name.empty() && a.name.size() <= size_t(MaxNameLength));
            if (a.what == PhoneAsk::Side) FUZZ_CHECK(svc.View().sides);
        };
        svc.onPress = [this](int slot, double) {
            FUZZ_CHECK(svc.View().screen == PhoneScreen::Match);
            FUZZ_CHECK(slot >= 1 && slot <= SlotCount);
        };
    }

    void Send(int id, const std::string& bytes, uint8_t piece) {
        const size_t step = piece == 0 ? bytes.size() : piece;
        for (size_t at = 0; at < bytes.size(); at += step) {
            const std::string part = bytes.substr(at, step);
            svc.Receive(id, part.data(), part.size(), now);
        }
    }

    void Check(bool ticked) {
        int sockets = 0, waiting = 0;
        for (const tlink& l : svc.Links()) {
            if (l.stage == LinkStage::Gone) continue;
            FUZZ_CHECK(l.out.size() <= MaxSendBacklog);
            if (l.stage == LinkStage::Head) {
                FUZZ_CHECK(l.in.size() < MaxRequestHead);
                FUZZ_CHECK(l.out.empty());
                ++waiting;
                if (ticked) FUZZ_CHECK(TickDiff(now, l.openedAt) < int32_t(RequestHeadMs));
            } else if (l.stage == LinkStage::Answer) {
                FUZZ_CHECK(l.in.empty() && l.closing);
                ++waiting;
                if (ticked) FUZZ_CHECK(TickDiff(now, l.openedAt) < int32_t(AnswerMs));
            } else {
                FUZZ_CHECK(l.in.size() < 14 + MaxPhoneMessage);
                if (!l.closing) ++sockets;
                if (ticked) FUZZ_CHECK(TickDiff(now, l.heardAt) < int32_t(PhoneIdleMs));
                if (l.slot != 0) {
                    FUZZ_CHECK(!l.closing);
                    FUZZ_CHECK(svc.Seats()[l.slot].held && svc.Seats()[l.slot].connected);
                    for (const tlink& o : svc.Links())
                        if (&o != &l && o.stage == LinkStage::Socket) FUZZ_CHECK(o.slot != l.slot);
                }
            }
            if (ticked && !l.out.empty()) FUZZ_CHECK(TickDiff(now, l.movedAt) < int32_t(SendStallMs));
        }
        FUZZ_CHECK(sockets <= MaxPhoneConnections);
        FUZZ_CHECK(waiting <= MaxWaitingLinks);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tfuzz f;
    treader r{data, size};
    while (r.More()) {
        const uint8_t op = r.Byte();
        int& id = f.ids[op >> 5 & 7];
        bool ticked = false;
        switch (op & 15) {
        case 0: id = f.svc.Accept(f.now); break;
        case 1: {
            const uint8_t which = r.Byte(), piece = r.Byte();
            std::string key;
            const int seat = 1 + which / 8 % SlotCount;
            if (f.svc.Seats()[seat].held) key = "&k=" + f.svc.Seats()[seat].key;
            static const std::string requests[8] = {
                WsRequest("t=" + Token), WsRequest("t=" + Token), "GET /" + Token + " HTTP/1.1\r\n\r\n",
                "HEAD /" + Token + " HTTP/1.1\r\n\r\n", WsRequest("t=" + std::string(24, 'A')),
                "GET /ws?t=" + Token + " HTTP/1.1\r\n\r\n", "POST /" + Token + " HTTP/1.1\r\n\r\n", "GET /"};
            std::string req = requests[which % 8];
            if (which % 8 == 1) req = WsRequest("t=" + Token + key);
            f.Send(id, req, piece);
            break;
        }
        case 2: {
            const uint8_t len = r.Byte(), flags = r.Byte();
            const std::string payload = r.Bytes(len);
            const uint8_t opcode = (flags & 3) == 0 ? 0x9 : (flags & 3) == 1 ? 0x8 : WsText;
            f.Send(id, ClientFrame(opcode, payload, 0x5A5A0F0Fu * flags, !(flags & 4)), uint8_t(flags >> 3));
            break;
        }
        case 3: {
            const uint8_t len = r.Byte();
            f.Send(id, r.Bytes(len), 0);
            break;
        }
        case 4: {
            // A head that declares more than any message.
            const uint8_t len = r.Byte();
            f.Send(id, ClientFrame(WsText, std::string(size_t(len) + MaxPhoneMessage, 'p'), 1).substr(0, 8), 0);
            break;
        }
        case 5:
            if (const tlink* l = f.svc.Find(id)) f.svc.Sent(id, std::min(l->out.size(), size_t(r.Byte()) * 37), f.now);
            break;
        case 6: f.svc.Hangup(id, f.now); break;
        case 7: {
            const uint8_t b = r.Byte();
            f.now += b < 200 ? uint32_t(b) * 50 : uint32_t(b - 199) * 20000;
            f.svc.Tick(f.now);
            ticked = true;
            break;
        }
        case 8: {
            const uint8_t b = r.Byte(), c = r.Byte();
            tphoneview v = f.svc.View();
            v.screen = PhoneScreen(b % 4);
            v.sides = b & 4;
            if (b & 8) v.use.padHeld[1 + c % SlotCount] = !v.use.padHeld[1 + c % SlotCount];
            if (b & 16) v.use.switchedOn[1 + c % SlotCount] = !v.use.switchedOn[1 + c % SlotCount];
            if (b & 32) v.active[1 + c % SlotCount] = !v.active[1 + c % SlotCount];
            f.svc.SetView(v, f.now);
            break;
        }
        case 9: f.svc.Answer({int(r.Byte() % 12), 1.0, 2.0, 1}, f.now); break;
        default: {
            // Every open link drained, as a socket that keeps up would.
            for (const tlink& l : f.svc.Links())
                if (l.stage != LinkStage::Gone) f.svc.Sent(l.id, l.out.size(), f.now);
            break;
        }
        }
        f.Check(ticked);
        f.svc.TakeGone();
    }
    return 0;
}
