// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/service.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "phones/messages.h"
#include "phones/page.h"
#include "phones/token.h"
#include "phones/wire.h"
#include "platform/clock.h"
#include "platform/cp1250.h"

namespace {
// Runs the phones' connections without touching a socket: the caller hands in new links, received
// bytes, sent counts and the time, and sends what gathers in each link's out. Receive collects a
// request head, Route answers it with the page, a clip or a WebSocket upgrade, and an upgraded
// link goes on through ReadFrames and Said. The links share the seats and the last view; roster
// changes leave through Ask, and SendState keeps the pages up to date. A dropped link stays listed
// as Gone until TakeGone removes it.
std::string CssColour(uint32_t canvas) {
    char buf[8];
    // The lowest byte is red: 0x0000FF gives #ff0000. With the hash and the closing zero that
    // fills the 8 bytes.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", canvas & 0xFF, (canvas >> 8) & 0xFF, (canvas >> 16) & 0xFF);
    return buf;
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        // Unsigned, so the bytes of a UTF-8 letter, 128 and up, pass through instead of counting
        // as below 32 where char is signed.
        const uint8_t b = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* ScreenName(PhoneScreen s) {
    switch (s) {
    case PhoneScreen::Setup: return "setup";
    case PhoneScreen::Match: return "match";
    case PhoneScreen::Results: return "results";
    default: return "menus";
    }
}

bool Expired(uint32_t now, uint32_t since, uint32_t limit) { return TickDiff(now, since) >= int32_t(limit); }
}  // namespace

// A field missing here would not reach the phones when it changes alone: PublishPhoneView and
// SetView both drop a view that compares equal.
bool SameView(const tphoneview& a, const tphoneview& b) {
    return a.screen == b.screen && a.sides == b.sides && a.use.padHeld.item == b.use.padHeld.item &&
           a.use.switchedOn.item == b.use.switchedOn.item && a.active.item == b.active.item &&
           a.side.item == b.side.item &&
           a.down.item == b.down.item && a.out.item == b.out.item && a.name.item == b.name.item;
}

tphoneservice::tphoneservice(std::string t, std::string o) : token(std::move(t)), origin(std::move(o)) {
    makeKey = [] { return MakeToken(); };
    readFile = [](const std::string& file, uint64_t at, size_t size, std::string& out) {
        // By name each time: O_NOFOLLOW, and only a regular file.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        out.resize(size);
        size_t got = 0;
        while (ok && got < size) {
            const ssize_t n = ::pread(fd, out.data() + got, size - got, off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            // The file ending early is a failure too: the length has already been promised to the
            // phone, so a shorter chunk must not pass for a full one.
            if (n <= 0) ok = false;
            else got += size_t(n);
        }
        ::close(fd);
        return ok;
    };
}

// Gone links are found as well. The pointer must not be kept across Accept or TakeGone, which
// change the list.
tlink* tphoneservice::Find(int id) {
    for (tlink& l : links)
        if (l.id == id) return &l;
    return nullptr;
}

// A socket whose close frame is still on its way out does not count against MaxPhoneConnections.
int tphoneservice::Sockets() const {
    int n = 0;
    for (const tlink& l : links) n += l.stage == LinkStage::Socket && !l.closing;
    return n;
}

// A new link is taken in even when MaxWaitingLinks are busy with their request or answer: the
// oldest of those is dropped for it. Open sockets are not touched, but a clip being sent is in the
// Answer stage and counts.
int tphoneservice::Accept(uint32_t now, const std::string& address) {
    int waiting = 0;
    tlink* oldest = nullptr;
    for (tlink& l : links) {
        if (l.stage != LinkStage::Head && l.stage != LinkStage::Answer) continue;
        ++waiting;
        // A positive difference means that l was opened before the oldest found so far.
        if (!oldest || TickDiff(oldest->openedAt, l.openedAt) > 0) oldest = &l;
    }
    if (waiting >= MaxWaitingLinks && oldest) Drop(*oldest, now);
    tlink l;
    l.id = nextId++;
    if (nextId <= 0) nextId = 1;
    l.openedAt = l.heardAt = l.movedAt = now;
    l.address = address;
    links.push_back(std::move(l));
    return links.back().id;
}

// Ends a link at once; what was still queued is lost. The seat is only marked as dropped, so the
// phone can come back to it within its grace. The link is not erased here, because callers may be
// walking links or holding a reference to this one. A second call returns early, so Away is not
// asked twice.
void tphoneservice::Drop(tlink& l, uint32_t now) {
    if (l.stage == LinkStage::Gone) return;
    if (l.stage == LinkStage::Socket && l.slot != 0) {
        DropSeat(seats, l.slot, now);
        Ask({PhoneAsk::Away, l.slot, {}});
    }
    l.stage = LinkStage::Gone;
    l.slot = 0;
    l.in.clear();
    l.out.clear();
    l.fileLeft = 0;
}

void tphoneservice::Hangup(int id, uint32_t now) {
    if (tlink* l = Find(id)) Drop(*l, now);
}

// Each id is reported once, since its link is erased with it; the caller then closes the socket
// that belongs to it.
std::vector<int> tphoneservice::TakeGone() {
    std::vector<int> gone;
    // The index stays put after an erase, because the next link has moved into that place.
    for (size_t i = 0; i < links.size();) {
        if (links[i].stage == LinkStage::Gone) {
            gone.push_back(links[i].id);
            links.erase(links.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    return gone;
}

void tphoneservice::Ask(const tphoneask& a) {
    if (onAsk) onAsk(a);
}

// A phone that does not read is dropped once its backlog would pass MaxSendBacklog, so memory
// stays bounded. The link may therefore be Gone after a call.
void tphoneservice::Queue(tlink& l, const std::string& bytes, uint32_t now) {
    if (l.stage == LinkStage::Gone) return;
    if (l.out.size() + bytes.size() > MaxSendBacklog) {
        Drop(l, now);
        return;
    }
    // The stall clock starts with the first waiting byte. Left at its old time, a link that had
    // been quiet for long would look stalled to the next Tick.
    if (l.out.empty()) l.movedAt = now;
    l.out += bytes;
}

void tphoneservice::Sent(int id, size_t size, uint32_t now) {
    tlink* l = Find(id);
    if (!l || size == 0) return;
    l->out.erase(0, size);
    l->movedAt = now;
    Refill(*l, now);
    // Tested after Refill: between two chunks of a clip out is empty for a moment, and the link
    // would be dropped with the file half sent.
    if (l->out.empty() && l->closing) Drop(*l, now);
}

void tphoneservice::Refill(tlink& l, uint32_t now) {
    // A chunk at a time, so a clip never sits in memory whole.
    constexpr size_t Chunk = 64 * 1024;
    std::string chunk;
    // Reads on until a chunk or more is waiting. With 65535 bytes left in out one more chunk is
    // added, so at most 131071 bytes are held.
    while (l.fileLeft > 0 && l.out.size() < Chunk && l.stage != LinkStage::Gone) {
        const size_t n = size_t(std::min<uint64_t>(Chunk, l.fileLeft));
        // The head has already named the full length, so a failed read can only end the
        // connection; no error answer can follow.
        if (!readFile || !readFile(l.file, l.fileAt, n, chunk)) {
            Drop(l, now);
            return;
        }
        if (l.out.empty()) l.movedAt = now;
        l.out += chunk;
        l.fileAt += n;
        l.fileLeft -= n;
    }
}

// AnswerClipRequest decides, given how many clips this address is already taking; here its reply
// becomes a head and, for a file, the position Refill reads from.
void tphoneservice::ServeClip(tlink& l, const trequest& r, uint32_t now) {
    int downloads = 0;
    for (const tlink& o : links)
        downloads += o.download && o.stage != LinkStage::Gone && o.address == l.address;
    const tclipreply a = AnswerClipRequest(r.method, r.path, r.range, token, clips ? clips() : tcliplist{}, downloads);
    if (a.status != 200 && a.status != 206 && a.status != 416) return Refuse(l, a.status, a.reason, now);
    // A 200 that names no file is the list of clips, sent as JSON.
    const bool list = a.file.empty() && a.status == 200;
    const uint64_t length = list ? a.json.size() : a.length;
    const std::string range = a.contentRange.empty() ? "" : "Content-Range: " + a.contentRange + "\r\n";
    char head[512];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %llu\r\n%s%sCache-Control: no-store\r\n"
                  "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n",
                  a.status, a.reason, list ? "application/json" : a.status == 416 ? "text/plain" : "video/mp4",
                  (unsigned long long)(a.status == 416 ? 0 : length), list ? "" : "Accept-Ranges: bytes\r\n",
                  range.c_str());
    l.stage = LinkStage::Answer;
    l.closing = true;
    l.in.clear();
    const bool body = r.method == "GET";
    // HEAD gets the same head as GET, with the length of the body it leaves out.
    Queue(l, list && body ? head + a.json : std::string(head), now);
    if (!body || list || a.status == 416) return;
    // Set only when a file follows: the mark counts towards this address's downloads and exempts
    // the link from the AnswerMs limit in Tick.
    l.download = true;
    l.file = a.file;
    l.fileAt = a.first;
    l.fileLeft = a.length;
    Refill(l, now);
}

// Setting closing makes Sent drop the link once the answer is out, and makes Receive ignore
// whatever else arrives.
void tphoneservice::Refuse(tlink& l, int status, const char* reason, uint32_t now) {
    char head[256];
    // The body is the reason and a newline, hence the + 1: "Forbidden" gives a length of 10.
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\n\r\n%s\n",
                  status, reason, std::strlen(reason) + 1, reason);
    l.stage = LinkStage::Answer;
    l.closing = true;
    l.in.clear();
    Queue(l, head, now);
}

// Bytes may come in any pieces; they gather in l.in until a request head or a frame is complete.
void tphoneservice::Receive(int id, const char* data, size_t size, uint32_t now) {
    tlink* found = Find(id);
    if (!found || found->closing || found->stage == LinkStage::Gone || found->stage == LinkStage::Answer) return;
    tlink& l = *found;
    l.in.append(data, size);
    if (l.stage == LinkStage::Socket) {
        ReadFrames(l, now);
        return;
    }
    trequest r;
    size_t used = 0;
    switch (ReadRequestHead(l.in, r, &used)) {
    case HeadRead::Incomplete: return;
    case HeadRead::Bad: Refuse(l, 400, "Bad Request", now); return;
    case HeadRead::Complete: break;
    }
    // A browser sends nothing more before it has its answer; whatever it did
    // send is the socket's first frames.
    l.in.erase(0, used);
    Route(l, r, now);
}

// For the socket and the page the token is checked first, so a request without it gets 403
// whatever else is wrong with it.
void tphoneservice::Route(tlink& l, const trequest& r, uint32_t now) {
    if (ClipPath(r.path)) return ServeClip(l, r, now);
    if (r.path == "/ws") {
        std::string given;
        if (!QueryValue(r.query.c_str(), "t", TokenChars, given) || !TokenMatches(token, given))
            return Refuse(l, 403, "Forbidden", now);
        if (r.method != "GET") return Refuse(l, 405, "Method Not Allowed", now);
        if (!r.upgrade || r.wsVersion != "13" || !WebSocketKeyShaped(r.wsKey))
            return Refuse(l, 400, "Bad Request", now);
        if (Sockets() >= MaxPhoneConnections) return Refuse(l, 503, "Service Unavailable", now);
        std::string key;
        // A missing or misshapen key is no error: the phone is then treated as a new one.
        if (!QueryValue(r.query.c_str(), "k", TokenChars, key) || !TokenShaped(key)) key.clear();
        Queue(l,
              "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Accept: " + WebSocketAccept(r.wsKey) + "\r\n\r\n",
              now);
        // Must be set before Ready, because TrySeat and SendState do nothing for a link in another
        // stage. The handshake is queued already, so it goes out ahead of the first frame.
        l.stage = LinkStage::Socket;
        l.heardAt = now;
        Ready(l, key, now);
        // Frames that came in with the request would otherwise lie there until the phone sends
        // more.
        if (!l.in.empty()) ReadFrames(l, now);
        return;
    }
    // The path is a slash and the token, nothing else. Checking the length first also keeps substr
    // away from an empty path.
    if (r.path.size() != TokenChars + 1 || !TokenMatches(token, r.path.substr(1)))
        return Refuse(l, 403, "Forbidden", now);
    if (r.method != "GET" && r.method != "HEAD") return Refuse(l, 405, "Method Not Allowed", now);
    const std::string& page = PhonePageHtml();
    // snprintf cuts off what does not fit, so a longer policy needs a larger buffer. The policy
    // allows inline script and style, connections to origin and this server, and media from this
    // server.
    char head[1024];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
                  "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
                  "X-Frame-Options: DENY\r\n"
                  "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
                  "style-src 'unsafe-inline'; connect-src %s 'self'; media-src 'self'; base-uri 'none'; form-action 'none'; "
                  "frame-ancestors 'none'\r\nConnection: close\r\n\r\n",
                  page.size(), origin.c_str());
    l.stage = LinkStage::Answer;
    l.closing = true;
    l.in.clear();
    Queue(l, r.method == "GET" ? head + page : std::string(head), now);
}

// Tries the old seat first, then a new one, then sends the state. TrySeat leaves a link alone that
// already has its slot. A phone that gets none stays connected with slot 0.
void tphoneservice::Ready(tlink& l, const std::string& key, uint32_t now) {
    if (!key.empty()) {
        if (int slot = ReturnToSeat(seats, key)) {
            // The old connection may not be noticed gone yet: the slot is the newcomer's now.
            for (tlink& other : links)
                if (&other != &l && other.stage == LinkStage::Socket && other.slot == slot) {
                    // Cleared before the close, or CloseSocket would drop the seat just given back
                    // and report the newcomer as Away.
                    other.slot = 0;
                    CloseSocket(other, 1000, now);
                }
            l.slot = slot;
            Ask({PhoneAsk::Join, slot, {}, true});
        }
    }
    TrySeat(l);
    SendState(l, now);
}

// The orderly end of a socket: the seat is dropped, a close frame is queued, and Sent drops the
// link once that frame is out. If it does not get out, the stall limit in Tick ends the link.
void tphoneservice::CloseSocket(tlink& l, uint16_t code, uint32_t now) {
    if (l.stage != LinkStage::Socket || l.closing) return;
    if (l.slot != 0) {
        DropSeat(seats, l.slot, now);
        Ask({PhoneAsk::Away, l.slot, {}});
    }
    // With the slot cleared, a later Drop, even one from the Queue call below, does not drop the
    // seat or ask Away again.
    l.slot = 0;
    l.in.clear();
    l.closing = true;
    std::string payload;
    // High byte first, as WebSocket wants it: 1000 is 0x03E8 and goes out as 03 E8.
    payload += char(code >> 8);
    payload += char(code & 0xFF);
    Queue(l, ServerFrame(WsClose, payload), now);
}

// Handles the complete frames in l.in and leaves a partial one for the next Receive. Handling a
// frame can close or drop the link, so its state is tested again each round.
void tphoneservice::ReadFrames(tlink& l, uint32_t now) {
    while (l.stage == LinkStage::Socket && !l.closing) {
        tframe f;
        const auto* bytes = reinterpret_cast<const uint8_t*>(l.in.data());
        const FrameRead r = ReadFrameHead(bytes, l.in.size(), f);
        if (r == FrameRead::Incomplete) return;
        if (r == FrameRead::Bad) return CloseSocket(l, 1002, now);
        // Judged from the head, before the payload is held: no frame of
        // the page is longer.
        if (f.length > MaxPhoneMessage) return CloseSocket(l, 1009, now);
        if (l.in.size() < f.headSize + f.length) return;
        // Taken out before the erase, since bytes points into l.in.
        const std::string payload = FramePayload(bytes, f);
        l.in.erase(0, f.headSize + size_t(f.length));
        // Only a complete frame counts as a sign of life for the idle limit in Tick.
        l.heardAt = now;
        switch (f.opcode) {
        case WsText:
            // The page sends short whole text frames only.
            if (!f.fin) return CloseSocket(l, 1003, now);
            Said(l, payload, now);
            break;
        case WsPing: Queue(l, ServerFrame(WsPong, payload), now); break;
        case WsPong: break;
        // The phone's close is answered with 1000, whatever code it gave.
        case WsClose: CloseSocket(l, 1000, now); return;
        default: return CloseSocket(l, 1003, now);
        }
    }
}

// Acts on one message; a text that cannot be read closes the socket with 1008. Slot 0 means a
// phone without a seat, whose presses and wishes are passed over.
void tphoneservice::Said(tlink& l, const std::string& text, uint32_t now) {
    tphonemsg msg;
    if (!ReadPhoneMessage(text.data(), text.size(), msg)) return CloseSocket(l, 1008, now);
    const int slot = l.slot;
    switch (msg.what) {
    case PhoneSays::KeepAlive:
        // Answered, so the phone's radio hears from us as often as it speaks.
        SendText(l, "k", now);
        break;
    case PhoneSays::Press:
        if (slot == 0) break;
        // The first press 1000 ms or more after the window began opens a new one. Presses beyond
        // MaxPressesPerSecond are left out, and the phone is not told.
        if (TickDiff(now, l.pressWindowAt) >= 1000) {
            l.pressWindowAt = now;
            l.pressesInWindow = 0;
        }
        // Counted before the screen is looked at, so presses outside a match use up the window
        // too.
        if (++l.pressesInWindow > MaxPressesPerSecond) break;
        // Only in a match: on the set-up the slot's key would switch it off.
        if (view.screen != PhoneScreen::Match) break;
        if (onPress) onPress(slot, msg.touchMs);
        break;
    case PhoneSays::Hold:
        if (slot != 0 && view.screen == PhoneScreen::Match && onHold) onHold(slot);
        break;
    case PhoneSays::Name:
        // Only where the line-up is being made: a name sent on the results
        // would rewrite the match just finished.
        if (slot != 0 && !msg.name.empty() && view.screen == PhoneScreen::Setup) {
            // A name sent from a slot switched off at the keyboard is a
            // player who wants to play: the slot comes back on.
            if (!view.active[slot]) Ask({PhoneAsk::Join, slot, {}, true});
            Ask({PhoneAsk::Name, slot, msg.name});
        }
        // The state takes its name from the view, so the new name shows only once the main loop
        // has published it.
        SendState(l, now);
        break;
    case PhoneSays::Join:
        if (slot != 0 && view.screen == PhoneScreen::Setup && !view.active[slot])
            Ask({PhoneAsk::Join, slot, {}, true});
        break;
    case PhoneSays::Pick:
        // MoveSeat changes the seats, and l.slot must follow or the link would speak for a slot it
        // no longer holds. Leave goes out before Join, and the queue keeps that order. The view
        // still has the name under the old slot.
        if (slot != 0 && view.screen == PhoneScreen::Setup && MoveSeat(seats, view.use, slot, msg.slot)) {
            l.slot = msg.slot;
            Ask({PhoneAsk::Leave, slot, {}});
            // The player moves with his name; a default one stays the slot's.
            const bool ownName = !IsDefaultName(view.name[slot]);
            Ask({PhoneAsk::Join, msg.slot, ownName ? view.name[slot] : std::string()});
        }
        SendState(l, now);
        break;
    case PhoneSays::Side:
        if (slot != 0 && view.sides) Ask({PhoneAsk::Side, slot, {}});
        break;
    }
}

void tphoneservice::SendText(tlink& l, const std::string& text, uint32_t now) {
    if (l.stage != LinkStage::Socket || l.closing) return;
    Queue(l, ServerFrame(WsText, text), now);
}

// Gives a link without a slot a free one. When none is free the link stays open, and each Tick
// tries again.
void tphoneservice::TrySeat(tlink& l) {
    // New phones join only on the set-up: elsewhere the line-up belongs to
    // the match being played or just finished.
    if (l.stage != LinkStage::Socket || l.closing || l.slot != 0 || view.screen != PhoneScreen::Setup) return;
    // A new key for each attempt; once seated, the phone learns it from its state message and can
    // return with it.
    const std::string key = makeKey ? makeKey() : std::string();
    const int slot = TakeSeat(seats, view.use, key, 0);
    if (slot == 0) return;
    l.slot = slot;
    Ask({PhoneAsk::Join, slot, {}});
}

// Builds the whole state each time, so a page needs no earlier message to understand this one.
std::string tphoneservice::StateMessage(const tlink& l) const {
    const tphoneview& v = view;
    std::string m = "{\"screen\":\"";
    m += ScreenName(v.screen);
    m += "\",\"slot\":" + std::to_string(l.slot);
    if (l.slot >= 1 && l.slot <= SlotCount) {
        m += ",\"colour\":\"" + CssColour(PlayerColours[l.slot]) + "\"";
        m += ",\"name\":" + JsonString(ToUtf8(v.name[l.slot]));
        m += ",\"side\":" + std::to_string(v.side[l.slot]);
        m += std::string(",\"sides\":") + (v.sides ? "true" : "false");
        m += std::string(",\"on\":") + (v.active[l.slot] ? "true" : "false");
        m += std::string(",\"down\":") + (v.down[l.slot] ? "true" : "false");
        m += std::string(",\"out\":") + (v.out[l.slot] ? "true" : "false");
        // Sent only to the phone holding the slot; the free list below goes to all.
        m += ",\"key\":\"" + seats[l.slot].key + "\"";
    }
    m += ",\"free\":[";
    bool first = true;
    for (int i = 1; i <= SlotCount; ++i) {
        // This list depends on everyone's seats, so one phone joining or leaving changes the state
        // of the others as well.
        if (!SeatFree(seats, v.use, i)) continue;
        if (!first) m += ",";
        m += "[" + std::to_string(i) + ",\"" + CssColour(PlayerColours[i]) + "\"]";
        first = false;
    }
    return m + "]}";
}

void tphoneservice::SendState(tlink& l, uint32_t now) {
    if (l.stage != LinkStage::Socket || l.closing) return;
    std::string state = StateMessage(l);
    // A state equal to the last one sent is held back, which is why Tick can call this for every
    // link each time.
    if (state == l.sent) return;
    l.sent = state;
    SendText(l, state, now);
}

void tphoneservice::SetView(const tphoneview& v, uint32_t now) {
    if (SameView(view, v)) return;
    view = v;
    // All links are seated before any is told. In a single loop the first phones would get a free
    // list that the seats given after them had already made out of date.
    for (tlink& l : links) TrySeat(l);
    for (tlink& l : links) SendState(l, now);
}

// Goes to whoever holds the slot now; with no open socket on it the answer is lost.
void tphoneservice::Answer(const tanswer& a, uint32_t now) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{\"fired\":%.3f,\"touch\":%.3f,\"shots\":%d}", a.firedMs, a.touchMs, a.shots);
    for (tlink& l : links)
        if (l.stage == LinkStage::Socket && !l.closing && l.slot == a.slot) SendText(l, buf, now);
}

void tphoneservice::CloseAll(uint32_t now) {
    for (tlink& l : links) {
        if (l.stage != LinkStage::Socket || l.closing) continue;
        // Must come before CloseSocket, after which SendText sends nothing more to this link.
        SendText(l, "{\"closed\":true}", now);
        // Seats are kept by the game across the closing: nobody is Away.
        l.slot = 0;
        CloseSocket(l, 1001, now);
    }
}

// Restored seats count as dropped now, so the phones have their full grace from this opening,
// however long the server was closed. A seat already held here is left as it is.
void tphoneservice::KeepSeats(const tseats& kept, uint32_t now) {
    for (int s = 1; s <= SlotCount; ++s) {
        if (!kept[s].held || seats[s].held) continue;
        seats[s] = kept[s];
        seats[s].connected = false;
        seats[s].droppedAt = now;
    }
}

// Has to be called regularly: time limits are enforced and lapsed seats freed only here.
void tphoneservice::Tick(uint32_t now) {
    for (tlink& l : links) {
        if (l.stage == LinkStage::Gone) continue;
        // Comes first and holds for every stage, so a clip whose bytes stop moving is ended here
        // although it has no limit on its total time.
        if (!l.out.empty() && Expired(now, l.movedAt, SendStallMs)) Drop(l, now);
        else if (l.stage == LinkStage::Head && Expired(now, l.openedAt, RequestHeadMs)) Drop(l, now);
        // A clip takes as long as the phone's Wi-Fi needs, as long as it moves.
        else if (l.stage == LinkStage::Answer && !l.download && Expired(now, l.openedAt, AnswerMs)) Drop(l, now);
        else if (l.stage == LinkStage::Socket && Expired(now, l.heardAt, PhoneIdleMs)) Drop(l, now);
    }
    // Runs before TrySeat, so a slot freed now can go to a waiting phone in the same call, with
    // Leave asked ahead of the new Join.
    const tslotflags freed = ExpireSeats(seats, now);
    for (int i = 1; i <= SlotCount; ++i)
        if (freed[i]) Ask({PhoneAsk::Leave, i, {}});
    for (tlink& l : links) TrySeat(l);
    for (tlink& l : links) SendState(l, now);
}
