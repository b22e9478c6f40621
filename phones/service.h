// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the phones' server decides, without a socket: which bytes a
// connection is answered, when it is dropped, which phone holds which slot,
// what each page is told. The network thread (phones/server.cpp) only moves
// bytes between the sockets and this record and tells it the time; tests
// and the fuzzer drive it the same way with connections of their own.
//
// Nothing a connection does can hold up another: nothing here blocks, every
// buffer has a bound, and every stage a connection can sit in has a time
// limit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "phones/clipanswer.h"
#include "phones/queue.h"
#include "phones/seats.h"

// At most one socket per slot, and a few more that wait for a slot (or for
// the match to end) or that are reconnecting before their old connection is
// noticed gone.
constexpr int MaxPhoneConnections = SlotCount + 4;
// Connections that have not become a phone's socket yet (a request on its
// way, an answer being sent). Beyond this the oldest of them goes: a crowd
// of strangers that never finish a request cannot keep a phone out.
constexpr int MaxWaitingLinks = 64;
// A request head arrives in one packet from a browser; this long is plenty
// even on a poor Wi-Fi.
constexpr uint32_t RequestHeadMs = 3000;
// The whole answer to a plain request, the page included.
constexpr uint32_t AnswerMs = 10000;
// A connection that takes none of what it is sent for this long is dropped.
constexpr uint32_t SendStallMs = 2000;
// What may wait to be sent to one phone; a page's states and answers are a
// few hundred bytes each, so a phone this far behind is not reading.
constexpr size_t MaxSendBacklog = 64 * 1024;
// A phone tapping faster than this is not a thumb; the rest is dropped.
constexpr int MaxPressesPerSecond = 20;
// A page sends a keep-alive every few seconds at least; a socket silent this
// long is gone.
constexpr uint32_t PhoneIdleMs = 30000;

enum class PhoneScreen : uint8_t { Menus, Setup, Match, Results };

// What the game shows the phones, published by the main loop.
struct tphoneview {
    PhoneScreen screen = PhoneScreen::Menus;
    bool sides = false;              // the players may change side (set-up of a mode with sides)
    tslotuse use;                    // pads and slots switched on
    tslotflags active;               // the slot plays, whoever holds it (a phone's own slot too)
    OneBased<uint8_t, SlotCount> side{};
    tslotflags down;                 // in a match: the slot's figure lies, and will get up
    tslotflags out;                  // in a match: the slot's figures are out for good
    OneBased<std::string, SlotCount> name;  // Windows-1250
};
bool SameView(const tphoneview& a, const tphoneview& b);

// A press carried out, to be told to the phone of `slot`.
struct tanswer {
    int slot;
    double touchMs, firedMs;
    int shots;
};

enum class LinkStage : uint8_t {
    Head,    // reading a request's head
    Answer,  // a plain request answered; closed once the answer is sent
    Socket,  // a phone's WebSocket
    Gone,    // to be closed by the network thread
};

struct tlink {
    int id = 0;
    LinkStage stage = LinkStage::Head;
    bool closing = false;        // closed once `out` is sent; nothing more is read
    std::string in, out;         // received and not yet read; to be sent
    uint32_t openedAt = 0;
    uint32_t heardAt = 0;        // a socket's last whole frame
    uint32_t movedAt = 0;        // `out` last taken from, or filled when it was empty
    // A phone's socket:
    int slot = 0;                // 0 while waiting for a seat
    uint32_t pressWindowAt = 0;  // start of the current second of presses
    int pressesInWindow = 0;
    std::string sent;            // the last state sent, so only changes go out
    // A clip being sent: the bytes of `file` from `fileAt` still to go after `out`.
    std::string address;         // of the phone, which a limit of downloads is counted by
    bool download = false;
    std::string file;
    uint64_t fileAt = 0, fileLeft = 0;
};

class tphoneservice {
public:
    // `token` is the secret of the address, `origin` the "ws://host:port"
    // the page's sockets connect to.
    tphoneservice(std::string token, std::string origin);

    // What the service hands on: a phone's request for the roster, and a press
    // (with the page's time of the touch) to become the game's input.
    std::function<void(const tphoneask&)> onAsk;
    std::function<void(int slot, double touchMs)> onPress;
    // The phone of `slot` holds the match, or lets it go on.
    std::function<void(int slot)> onHold;
    // The secret a seated phone keeps to come back; fresh random by default.
    std::function<std::string()> makeKey;
    // The clips of this run's matches the phones may take (none when empty).
    std::function<tcliplist()> clips;
    // `size` bytes of `file` from `at` into `out`; false when they are not
    // all there. Reads the file by default.
    std::function<bool(const std::string& file, uint64_t at, size_t size, std::string& out)> readFile;

    // A new connection, from `address`; returns its id.
    int Accept(uint32_t now, const std::string& address = {});
    // Bytes from a connection; ignored for a connection that is closing.
    void Receive(int id, const char* data, size_t size, uint32_t now);
    // The network thread sent the first `size` bytes of the link's `out`.
    void Sent(int id, size_t size, uint32_t now);
    // The connection ended from the other side, or failed.
    void Hangup(int id, uint32_t now);
    // Time limits, seats given and expired, and what every page shows now.
    void Tick(uint32_t now);
    void SetView(const tphoneview& view, uint32_t now);
    void Answer(const tanswer& a, uint32_t now);
    // The phones are being closed: every page is told so (it stops trying to
    // come back to this address) and its socket closed.
    void CloseAll(uint32_t now);
    // Seats kept from the phones closed before this opening: their phones
    // get them back when they come with their keys within SeatGraceMs.
    void KeepSeats(const tseats& kept, uint32_t now);

    tlink* Find(int id);
    std::vector<tlink>& Links() { return links; }
    const std::vector<tlink>& Links() const { return links; }
    // The ids of the connections that ended, for their sockets to be closed;
    // they are forgotten here.
    std::vector<int> TakeGone();
    const tseats& Seats() const { return seats; }
    const tphoneview& View() const { return view; }

private:
    void Route(tlink& l, const struct trequest& r, uint32_t now);
    void Refuse(tlink& l, int status, const char* reason, uint32_t now);
    void ServeClip(tlink& l, const struct trequest& r, uint32_t now);
    void Refill(tlink& l, uint32_t now);
    void Ready(tlink& l, const std::string& key, uint32_t now);
    void ReadFrames(tlink& l, uint32_t now);
    void Said(tlink& l, const std::string& text, uint32_t now);
    void Queue(tlink& l, const std::string& bytes, uint32_t now);
    void SendText(tlink& l, const std::string& text, uint32_t now);
    void SendState(tlink& l, uint32_t now);
    void TrySeat(tlink& l);
    void CloseSocket(tlink& l, uint16_t code, uint32_t now);
    void Drop(tlink& l, uint32_t now);
    void Ask(const tphoneask& a);
    std::string StateMessage(const tlink& l) const;
    int Sockets() const;

    std::string token, origin;
    std::vector<tlink> links;
    tseats seats;
    tphoneview view;
    int nextId = 1;
};
