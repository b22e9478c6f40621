// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol.h"

#include "content/roster.h"
#include "net/wire.h"

namespace {
twirewriter Begin(tnetmsg kind) {
    twirewriter w;
    w.U8(uint8_t(kind));
    return w;
}

// A reader past the message's kind byte, or a failed one for another kind.
twirereader Open(std::span<const uint8_t> bytes, tnetmsg kind) {
    twirereader r(bytes);
    if (bytes.size() > MaxMessageBytes || r.U8() != uint8_t(kind)) r.ok = false;
    return r;
}

template <class T>
std::optional<T> Done(const twirereader& r, T&& m) {
    if (!r.AtEnd()) return std::nullopt;
    return std::move(m);
}

// A timer event's number: 1 and up, far below where it could wrap.
constexpr uint32_t MaxTic = 1u << 30;
int32_t Tic(twirereader& r, uint32_t lowest) {
    uint32_t v = r.U32();
    if (v < lowest || v > MaxTic) r.ok = false;
    return int32_t(v);
}

bool GoodName(const std::string& s) { return s.size() <= MaxNameBytes && PlainName(s); }
}  // namespace

std::optional<tnetmsg> MessageKind(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > MaxMessageBytes) return std::nullopt;
    uint8_t k = bytes[0];
    if (k >= uint8_t(tnetmsg::hello) && k <= uint8_t(tnetmsg::leave)) return tnetmsg(k);
    if (k >= uint8_t(tnetmsg::view) && k <= uint8_t(tnetmsg::matchInputs)) return tnetmsg(k);
    if (k >= uint8_t(tnetmsg::watchBegin) && k <= uint8_t(tnetmsg::watchEnd)) return tnetmsg(k);
    return std::nullopt;
}

std::vector<uint8_t> WriteHello(const thello& m) {
    twirewriter w = Begin(tnetmsg::hello);
    w.U32(NetMagic);
    w.U8(NetProtocol);
    w.Text(m.version);
    w.U64(m.dataHash);
    w.Text(m.code);
    w.Text(m.pcName);
    return std::move(w.bytes);
}

std::optional<thello> ReadHello(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::hello);
    if (r.U32() != NetMagic || r.U8() != NetProtocol) return std::nullopt;
    thello m;
    m.version = r.Text(MaxVersionBytes);
    m.dataHash = r.U64();
    m.code = r.Text(MaxCodeBytes);
    m.pcName = r.Text(MaxPcNameBytes);
    if (!PlainName(m.pcName) || !PlainName(m.version) || !PlainName(m.code)) return std::nullopt;
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteRefuse(const trefuse& m) {
    twirewriter w = Begin(tnetmsg::refuse);
    w.U8(uint8_t(m.reason));
    if (m.reason == trefusal::version) w.Text(m.hostVersion);
    return std::move(w.bytes);
}

std::optional<trefuse> ReadRefuse(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::refuse);
    trefuse m;
    m.reason = trefusal(r.U8In(uint8_t(trefusal::wrongCode), uint8_t(trefusal::matchRunning)));
    if (m.reason == trefusal::version) {
        m.hostVersion = r.Text(MaxVersionBytes);
        if (!PlainName(m.hostVersion)) return std::nullopt;
    }
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteWelcome(const twelcome& m) {
    twirewriter w = Begin(tnetmsg::welcome);
    w.U8(m.peer);
    return std::move(w.bytes);
}

std::optional<twelcome> ReadWelcome(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::welcome);
    twelcome m;
    m.peer = uint8_t(r.U8In(1, MaxPeers + MaxWatchers - 1));
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteLineup(const tlineup& m) {
    twirewriter w = Begin(tnetmsg::lineup);
    w.U8(m.mode);
    w.U8(m.room);
    for (const tlineslot& s : m.slots) {
        w.U8(s.active);
        w.U8(s.peer);
        w.U8(s.side);
        w.Text(s.name);
    }
    return std::move(w.bytes);
}

std::optional<tlineup> ReadLineup(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::lineup);
    tlineup m;
    m.mode = uint8_t(r.U8In(1, 13));
    m.room = uint8_t(r.U8In(1, 3));
    for (tlineslot& s : m.slots) {
        s.active = r.U8In(0, 1) != 0;
        s.peer = uint8_t(r.U8In(0, MaxPeers - 1));
        s.side = uint8_t(r.U8In(1, 2));
        s.name = r.Text(MaxNameBytes);
        if (!GoodName(s.name)) return std::nullopt;
    }
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteClaim(const tclaim& m) {
    twirewriter w = Begin(tnetmsg::claim);
    w.U8(m.localKey);
    w.U8(m.take);
    w.U8(m.side);
    w.Text(m.name);
    return std::move(w.bytes);
}

std::optional<tclaim> ReadClaim(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::claim);
    tclaim m;
    m.localKey = uint8_t(r.U8In(1, NetSlots));
    m.take = r.U8In(0, 1) != 0;
    m.side = uint8_t(r.U8In(1, 2));
    m.name = r.Text(MaxNameBytes);
    if (!GoodName(m.name)) return std::nullopt;
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteSeat(const tseat& m) {
    twirewriter w = Begin(tnetmsg::seat);
    w.U8(m.localKey);
    w.U8(m.slot);
    return std::move(w.bytes);
}

std::optional<tseat> ReadSeat(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::seat);
    tseat m;
    m.localKey = uint8_t(r.U8In(1, NetSlots));
    m.slot = uint8_t(r.U8In(0, NetSlots));
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteStart(const tstart& m) {
    twirewriter w = Begin(tnetmsg::start);
    w.U32(m.seed);
    w.U8(m.mode);
    w.U8(m.room);
    return std::move(w.bytes);
}

std::optional<tstart> ReadStart(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::start);
    tstart m;
    m.seed = r.U32();
    m.mode = uint8_t(r.U8In(1, 13));
    m.room = uint8_t(r.U8In(1, 3));
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteInputs(const tinputs& m) {
    twirewriter w = Begin(tnetmsg::inputs);
    w.U32(m.sendTime);
    w.U32(m.echoTime);
    w.U16(m.echoDelay);
    w.U32(uint32_t(m.senderTic));
    w.U32(uint32_t(m.checkTic));
    w.U64(m.checksum);
    w.U8(uint32_t(m.acks.size()));
    for (auto [source, tic] : m.acks) {
        w.U8(source);
        w.U32(uint32_t(tic));
    }
    w.U8(uint32_t(m.gone.size()));
    for (auto [source, tic] : m.gone) {
        w.U8(source);
        w.U32(uint32_t(tic));
    }
    w.U8(uint32_t(m.blocks.size()));
    for (const tinputblock& b : m.blocks) {
        w.U8(b.source);
        w.U32(uint32_t(b.first));
        w.U8(uint32_t(b.inputs.size()));
        for (const tnetinput& in : b.inputs) {
            // Nearly every input is "nothing pressed" with no steps (a PC's)
            // or one step (the host's): one byte.
            uint32_t steps = in.steps <= 1 ? in.steps : 2;
            w.U8(in.count | uint32_t(in.abort) << 5 | steps << 6);
            if (steps == 2) w.U8(in.steps);
            for (int i = 0; i < in.count; ++i) w.U8(in.slots[size_t(i)]);
        }
    }
    return std::move(w.bytes);
}

std::optional<tinputs> ReadInputs(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::inputs);
    tinputs m;
    m.sendTime = r.U32();
    m.echoTime = r.U32();
    m.echoDelay = uint16_t(r.U16());
    m.senderTic = Tic(r, 0);
    m.checkTic = Tic(r, 0);
    m.checksum = r.U64();
    for (auto* list : {&m.acks, &m.gone}) {
        uint32_t n = r.U8In(0, MaxPeers);
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            uint8_t source = uint8_t(r.U8In(0, MaxPeers - 1));
            list->emplace_back(source, Tic(r, 0));
        }
    }
    uint32_t blocks = r.U8In(0, MaxPeers);
    for (uint32_t k = 0; k < blocks && r.ok; ++k) {
        tinputblock& b = m.blocks.emplace_back();
        b.source = uint8_t(r.U8In(0, MaxPeers - 1));
        b.first = Tic(r, 1);
        uint32_t n = r.U8In(1, RedundantTics);
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            tnetinput& in = b.inputs.emplace_back();
            uint32_t head = r.U8();
            uint32_t count = head & 31, steps = head >> 6;
            if (count > MaxPressesPerTic || steps == 3) r.ok = false;
            in.abort = (head >> 5 & 1) != 0;
            // A byte of its own only for more than one step: fewer would not be written so.
            in.steps = uint8_t(steps == 2 ? r.U8In(2, 255) : steps);
            in.count = uint8_t(r.ok ? count : 0);
            for (int j = 0; j < in.count; ++j) in.slots[size_t(j)] = uint8_t(r.U8In(1, NetSlots));
        }
    }
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteLeave(const tleave& m) {
    twirewriter w = Begin(tnetmsg::leave);
    w.U8(m.reason);
    return std::move(w.bytes);
}

std::optional<tleave> ReadLeave(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::leave);
    tleave m;
    m.reason = uint8_t(r.U8());
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteWatchBegin(const twatchbegin& m) {
    twirewriter w = Begin(tnetmsg::watchBegin);
    w.U16(m.match);
    w.U32(uint32_t(m.tic));
    w.U32(m.bytes);
    w.U64(m.checksum);
    return std::move(w.bytes);
}

std::optional<twatchbegin> ReadWatchBegin(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::watchBegin);
    twatchbegin m;
    m.match = uint16_t(r.U16());
    m.tic = Tic(r, 0);
    m.bytes = r.U32();
    if (m.bytes == 0 || m.bytes > MaxWatchValueBytes) r.ok = false;
    m.checksum = r.U64();
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteWatchPiece(const twatchpiece& m) {
    twirewriter w = Begin(tnetmsg::watchPiece);
    w.U32(m.at);
    for (uint8_t b : m.bytes) w.U8(b);
    return std::move(w.bytes);
}

std::optional<twatchpiece> ReadWatchPiece(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::watchPiece);
    twatchpiece m;
    m.at = r.U32();
    // The piece is the rest of the message.
    if (m.at >= MaxWatchValueBytes) r.ok = false;
    const size_t n = r.ok ? bytes.size() - r.at : 0;
    if (n == 0 || n > WatchPieceBytes || m.at + n > MaxWatchValueBytes) return std::nullopt;
    m.bytes.assign(bytes.begin() + long(r.at), bytes.end());
    return m;
}

size_t WatchCommandBytes(const twatchcommand& c) { return 3 + c.presses.size(); }

std::vector<uint8_t> WriteWatchCommands(const twatchcommands& m) {
    twirewriter w = Begin(tnetmsg::watchCommands);
    w.U32(uint32_t(m.first));
    w.U64(m.checksum);
    w.U8(uint32_t(m.commands.size()));
    for (const twatchcommand& c : m.commands) {
        w.U8(c.steps);
        w.U8(c.abort);
        w.U8(uint32_t(c.presses.size()));
        for (uint8_t slot : c.presses) w.U8(slot);
    }
    return std::move(w.bytes);
}

std::optional<twatchcommands> ReadWatchCommands(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::watchCommands);
    twatchcommands m;
    m.first = Tic(r, 1);
    m.checksum = r.U64();
    const uint32_t n = r.U8In(1, 255);
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        twatchcommand& c = m.commands.emplace_back();
        c.steps = uint8_t(r.U8());
        c.abort = r.U8In(0, 1) != 0;
        // Esc takes no steps: a command with both was never written.
        if (c.abort && c.steps != 0) r.ok = false;
        const uint32_t presses = r.U8In(0, uint32_t(MaxWatchPresses));
        for (uint32_t k = 0; k < presses && r.ok; ++k) c.presses.push_back(uint8_t(r.U8In(1, NetSlots)));
    }
    if (uint32_t(m.first) + n > MaxTic) r.ok = false;
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteWatchEnd(const twatchend& m) {
    twirewriter w = Begin(tnetmsg::watchEnd);
    w.U32(uint32_t(m.lastTic));
    w.U64(m.checksum);
    return std::move(w.bytes);
}

std::optional<twatchend> ReadWatchEnd(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::watchEnd);
    twatchend m;
    m.lastTic = Tic(r, 0);
    m.checksum = r.U64();
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteView(const tview& m) {
    twirewriter w = Begin(tnetmsg::view);
    w.U8(uint8_t(m.screen));
    w.U8(m.mode);
    w.U8(m.room);
    w.U8(m.paused);
    w.U16(m.match);
    return std::move(w.bytes);
}

std::optional<tview> ReadView(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::view);
    tview m;
    m.screen = tnetscreen(r.U8In(uint8_t(tnetscreen::menus), uint8_t(tnetscreen::results)));
    m.mode = uint8_t(r.U8In(1, 13));
    m.room = uint8_t(r.U8In(1, 3));
    m.paused = r.U8In(0, 1) != 0;
    m.match = uint16_t(r.U16());
    return Done(r, std::move(m));
}

std::vector<uint8_t> WritePauseAsk(const tpauseask& m) {
    twirewriter w = Begin(tnetmsg::pauseAsk);
    w.U8(m.hold);
    return std::move(w.bytes);
}

std::optional<tpauseask> ReadPauseAsk(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::pauseAsk);
    tpauseask m;
    m.hold = r.U8In(0, 1) != 0;
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteMatchInputs(uint16_t match, std::span<const uint8_t> inputs) {
    twirewriter w = Begin(tnetmsg::matchInputs);
    w.U16(match);
    for (uint8_t b : inputs) w.U8(b);
    return std::move(w.bytes);
}

std::optional<tmatchinputs> ReadMatchInputs(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::matchInputs);
    tmatchinputs m;
    m.match = uint16_t(r.U16());
    // What is inside must be an inputs message; its reader checks the rest.
    if (!r.ok || r.at >= bytes.size() || bytes[r.at] != uint8_t(tnetmsg::inputs)) return std::nullopt;
    m.inputs.assign(bytes.begin() + long(r.at), bytes.end());
    return m;
}
