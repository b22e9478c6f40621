// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol.h"

#include "content/roster.h"
#include "net/wire.h"

namespace {
// Turns each message struct into a datagram and back. A writer starts with Begin, which puts the
// kind byte first, then appends the fields in a fixed order; its reader starts with Open, takes
// the same fields in the same order and range-checks them, so a change to one side needs the same
// change to the other. Bad fields clear the reader's ok flag, and Done turns the result into an
// empty optional unless the message was used up exactly. The Write functions test no limits
// themselves, so callers must stay within what the readers accept. Inputs messages use a denser
// coding, with distances from the sender's timer event and runs of usual input.
twirewriter Begin(tnetmsg kind) {
    twirewriter w;
    w.U8(uint8_t(kind));
    return w;
}

// A reader past the message's kind byte, or a failed one for another kind.
twirereader Open(std::span<const uint8_t> bytes, tnetmsg kind) {
    // The size is tested first, so an oversized datagram fails without its kind byte being read.
    // The result is a reader and not an optional: callers go on reading fields and learn of the
    // failure at the end.
    twirereader r(bytes);
    if (bytes.size() > MaxMessageBytes || r.U8() != uint8_t(kind)) r.ok = false;
    return r;
}

// Callers pass std::move(m), since T is deduced as the bare struct only from an rvalue. AtEnd is
// the only test made here, so the readers depend on it being false after ok was cleared as well as
// when bytes are left over.
template <class T>
std::optional<T> Done(const twirereader& r, T&& m) {
    if (!r.AtEnd()) return std::nullopt;
    return std::move(m);
}

// A timer event's number: 1 and up, far below where it could wrap.
constexpr uint32_t MaxTic = 1u << 30;
// Returns the number even when it is out of range, so the caller must not act on it before ok has
// been checked. The limit of 1 << 30 keeps a good value positive as an int32_t. The caller picks
// the lowest value: 0 where "before the first event" makes sense, 1 where a real event is needed.
int32_t Tic(twirereader& r, uint32_t lowest) {
    uint32_t v = r.U32();
    if (v < lowest || v > MaxTic) r.ok = false;
    return int32_t(v);
}

bool GoodName(const std::string& s) { return s.size() <= MaxNameBytes && PlainName(s); }
}  // namespace

// The kinds lie in three blocks, 1 to 9, 10 to 14 and 20 to 23, so 0, 15 to 19 and 24 up give
// none. A kind added after the end of a block stays unknown until the bound here moves with it.
// Only the first byte and the total size are looked at; the body may still be bad.
std::optional<tnetmsg> MessageKind(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > MaxMessageBytes) return std::nullopt;
    uint8_t k = bytes[0];
    if (k >= uint8_t(tnetmsg::hello) && k <= uint8_t(tnetmsg::leave)) return tnetmsg(k);
    if (k >= uint8_t(tnetmsg::view) && k <= uint8_t(tnetmsg::peerGreet)) return tnetmsg(k);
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
    // w.bytes is a member of a local, which a plain return would copy; the move hands the buffer
    // over.
    return std::move(w.bytes);
}

std::optional<thello> ReadHello(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::hello);
    // Magic and protocol are compared before any text is taken, so a hello laid out for another
    // protocol is never parsed with this layout. The || keeps the two reads in wire order.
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
    // The text is there for this one reason only, and ReadRefuse decides by the same test. Writing
    // it for another reason would leave bytes over and fail the message.
    if (m.reason == trefusal::version) w.Text(m.hostVersion);
    return std::move(w.bytes);
}

std::optional<trefuse> ReadRefuse(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::refuse);
    trefuse m;
    // The bounds are the first and last trefusal, so a reason added after matchRunning is refused
    // until the upper one is moved.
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
    // Accepts 1 to 19: 1 to 9 play and 10 to 19 watch. 0 is the host, which is never a welcomed
    // peer.
    m.peer = uint8_t(r.U8In(1, MaxPeers + MaxWatchers - 1));
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteLineup(const tlineup& m) {
    twirewriter w = Begin(tnetmsg::lineup);
    w.U8(m.mode);
    w.U8(m.room);
    // No count is sent: all NetSlots entries go out, inactive ones too, and a slot's number is its
    // position.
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
    // ReadStart and ReadView hold mode and room to the same ranges; the three have to change
    // together.
    m.mode = uint8_t(r.U8In(1, 13));
    m.room = uint8_t(r.U8In(1, 3));
    for (tlineslot& s : m.slots) {
        s.active = r.U8In(0, 1) != 0;
        // Only peers that play can own a slot, so the range stops short of the watchers' numbers.
        // Inactive slots must pass these checks too.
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
    // 0 is allowed here and not for localKey, because it is the answer "no free slot".
    m.slot = uint8_t(r.U8In(0, NetSlots));
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteStart(const tstart& m) {
    twirewriter w = Begin(tnetmsg::start);
    w.U32(m.seed);
    w.U8(m.mode);
    w.U8(m.room);
    w.U8(m.colourBlind);
    return std::move(w.bytes);
}

std::optional<tstart> ReadStart(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::start);
    tstart m;
    m.seed = r.U32();
    m.mode = uint8_t(r.U8In(1, 13));
    m.room = uint8_t(r.U8In(1, 3));
    m.colourBlind = r.U8In(0, 1) != 0;
    return Done(r, std::move(m));
}

namespace {
// One bit for each optional part of an inputs message, and the parts follow one another in the
// order of the bits. All seven together make 127, which is why ReadInputs refuses a flags byte of
// 128 or more.
enum : uint32_t {
    HasEcho = 1,
    HasChecks = 2,
    HasAcks = 4,
    HasGone = 8,
    HasBlocks = 16,
    HasQuiet = 32,
    HasHints = 64,
};
// Runs of a source's usual input (no press; the host's one step) take one byte.
constexpr uint32_t RunMark = 0xC0, LongestRun = 64;

// Only steps is given; abort, count and slots keep their defaults. The comparison looks at slots
// up to count, so leftovers beyond it do not make an input unusual.
bool Usual(uint8_t source, const tnetinput& in) { return in == tnetinput{uint8_t(source == 0 ? 1 : 0)}; }

// Numbers as 7 bits a byte, the last byte without its top bit; signed ones
// folded so that small distances either way stay short.
void Var(twirewriter& w, uint32_t v) {
    // The lowest 7 bits go first. For example 300 becomes AC 02 in hex: 300 & 127 is 44, sent with
    // the top bit set, and 300 >> 7 is 2.
    for (; v >= 0x80; v >>= 7) w.U8(v | 0x80);
    w.U8(v);
}
// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so -64 to 63 fit in one byte. The shift is done unsigned
// because a negative or large value must not overflow; v >> 31 is all ones for a negative v and
// flips the bits.
void Signed(twirewriter& w, int32_t v) { Var(w, uint32_t(v) << 1 ^ uint32_t(v >> 31)); }
uint32_t Var(twirereader& r) {
    uint32_t v = 0;
    // Five bytes at most, at shifts 0 to 28. In the fifth only the 4 low bits are left of the 32,
    // so anything above 15 fails, a continuation bit included. Refusing a zero last byte gives
    // each number one spelling: 80 00 in hex would otherwise be a second way to write 0. A failed
    // reader yields 0.
    for (int shift = 0; shift < 35 && r.ok; shift += 7) {
        uint32_t b = r.U8();
        // Written only as short as it goes: no empty last byte, no bits past 32.
        if ((shift > 0 && b == 0) || (shift == 28 && b > 15)) r.ok = false;
        v |= (b & 0x7F) << shift;
        if (b < 0x80) return r.ok ? v : 0;
    }
    r.ok = false;
    return 0;
}
int32_t Signed(twirereader& r) {
    uint32_t v = Var(r);
    // Undoes the folding: the low bit tells the sign. 3 gives 1 with all bits flipped, which is
    // -2.
    return int32_t(v >> 1 ^ (0u - (v & 1)));
}
// A timer event given as its distance from the sender's.
int32_t TicFrom(twirereader& r, int32_t base, int32_t lowest) {
    // Added in 64 bits, since a distance from the network can be any int32_t and would overflow on
    // top of a base near MaxTic. After a failure the result is the lowest allowed value, so
    // callers never hold an event out of range.
    int64_t v = int64_t(base) + Signed(r);
    if (v < lowest || v > int64_t(MaxTic)) r.ok = false;
    return r.ok ? int32_t(v) : lowest;
}

// The mask says which sources are present and the distances follow without their source, so the
// list must be ascending with each source once. Sources 0 and 3 give mask 9 and two distances. A
// repeated source would set one bit but write two distances, and everything after it would be
// misread.
void WritePerSource(twirewriter& w, const tpersource& list, int32_t base) {
    uint32_t mask = 0;
    for (auto [source, tic] : list) mask |= 1u << source;
    w.U16(mask);
    for (auto [source, tic] : list) Signed(w, tic - base);
}
tpersource ReadPerSource(twirereader& r, int32_t base, int32_t lowest) {
    tpersource list;
    uint32_t mask = r.U16();
    // An empty list is told by the missing flag, so mask 0 is refused, as are bits at MaxPeers and
    // above.
    if (mask == 0 || mask >> MaxPeers != 0) r.ok = false;
    for (uint8_t source = 0; source < MaxPeers && r.ok; ++source)
        if (mask >> source & 1) list.emplace_back(source, TicFrom(r, base, lowest));
    return list;
}
}  // namespace

std::vector<uint8_t> WriteInputs(const tinputs& m) {
    twirewriter w = Begin(tnetmsg::inputs);
    // The flags come from the contents alone. Fields that belong to an absent part are dropped
    // without notice: checkTic when checks is empty, quietUpTo when quietSources is 0, echoDelay
    // when echoTime is 0.
    const uint32_t flags = (m.echoTime != 0 ? uint32_t(HasEcho) : 0u) | (!m.checks.empty() ? uint32_t(HasChecks) : 0u) |
                           (!m.acks.empty() ? uint32_t(HasAcks) : 0u) | (!m.gone.empty() ? uint32_t(HasGone) : 0u) |
                           (!m.blocks.empty() ? uint32_t(HasBlocks) : 0u) | (m.quietSources != 0 ? uint32_t(HasQuiet) : 0u) |
                           (!m.hints.empty() ? uint32_t(HasHints) : 0u);
    w.U8(flags);
    w.U16(m.sendTime);
    // Goes before all the parts because each event in them is a distance from it. With the sender
    // at 1000, an acked event 997 is -3, folded to 5, one byte instead of two.
    Var(w, uint32_t(m.senderTic));
    const int32_t base = m.senderTic;
    if (flags & HasEcho) {
        w.U16(m.echoTime);
        w.U8(m.echoDelay);
    }
    if (flags & HasChecks) {
        Signed(w, m.checkTic - base);
        w.U8(uint32_t(m.checks.size()));
        for (uint32_t sum : m.checks) w.U32(sum);
    }
    if (flags & HasAcks) WritePerSource(w, m.acks, base);
    if (flags & HasGone) WritePerSource(w, m.gone, base);
    if (flags & HasBlocks) {
        w.U8(uint32_t(m.blocks.size()));
        for (const tinputblock& b : m.blocks) {
            w.U8(b.source);
            Signed(w, b.first - base);
            w.U8(uint32_t(b.inputs.size()));
            // i moves on inside the body, by a whole run or by one input.
            for (size_t i = 0; i < b.inputs.size();) {
                const tnetinput& in = b.inputs[i];
                if (Usual(b.source, in)) {
                    // Takes as many usual inputs as it can up to LongestRun, because the reader
                    // refuses two runs in a row where one would do. Sixteen idle events of a guest
                    // become the single byte CF in hex, C0 | 15.
                    uint32_t run = 0;
                    while (i < b.inputs.size() && run < LongestRun && Usual(b.source, b.inputs[i])) ++run, ++i;
                    w.U8(RunMark | (run - 1));
                    continue;
                }
                // The head byte holds count in bits 0 to 4, abort in bit 5 and steps in bits 6 and
                // 7. Steps of 2 or more are coded as 2 with the real number in the next byte, so
                // the code 3 never occurs and is free to mark a run. One step and two presses give
                // 42 in hex, followed by the two slots.
                uint32_t steps = in.steps <= 1 ? in.steps : 2;
                w.U8(in.count | uint32_t(in.abort) << 5 | steps << 6);
                if (steps == 2) w.U8(in.steps);
                for (int k = 0; k < in.count; ++k) w.U8(in.slots[size_t(k)]);
                ++i;
            }
        }
    }
    if (flags & HasQuiet) {
        w.U16(m.quietSources);
        Signed(w, m.quietUpTo - base);
    }
    if (flags & HasHints) {
        w.U8(uint32_t(m.hints.size()));
        for (const tinputhint& h : m.hints) {
            w.U8(h.source);
            Signed(w, h.tic - base);
            w.U8(h.count);
            for (int k = 0; k < h.count; ++k) w.U8(h.slots[size_t(k)]);
        }
    }
    return std::move(w.bytes);
}

// Takes the parts in the order WriteInputs puts them, and refuses several spellings the writer
// would not produce, such as an empty part or a usual input outside a run.
std::optional<tinputs> ReadInputs(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::inputs);
    tinputs m;
    const uint32_t flags = r.U8();
    if (flags >= 128) r.ok = false;
    m.sendTime = r.U16();
    uint32_t tic = Var(r);
    if (tic > MaxTic) r.ok = false;
    // A failed reader gets base 0, so the distances below are never added to an event out of
    // range.
    m.senderTic = int32_t(r.ok ? tic : 0);
    const int32_t base = m.senderTic;
    if (flags & HasEcho) {
        m.echoTime = r.U16();
        m.echoDelay = uint16_t(r.U8());
        if (m.echoTime == 0) r.ok = false;  // 0 is "no echo", written without one
    }
    if (flags & HasChecks) {
        m.checkTic = TicFrom(r, base, 1);
        uint32_t n = r.U8In(1, MaxChecks);
        for (uint32_t i = 0; i < n && r.ok; ++i) m.checks.push_back(r.U32());
    }
    // Event 0 is allowed here, for a source of which nothing has arrived yet; checks, blocks,
    // quiet and hints name real events and start at 1.
    if (flags & HasAcks) m.acks = ReadPerSource(r, base, 0);
    if (flags & HasGone) m.gone = ReadPerSource(r, base, 0);
    if (flags & HasBlocks) {
        uint32_t blocks = r.U8In(1, MaxPeers);
        for (uint32_t k = 0; k < blocks && r.ok; ++k) {
            tinputblock& b = m.blocks.emplace_back();
            b.source = uint8_t(r.U8In(0, MaxPeers - 1));
            b.first = TicFrom(r, base, 1);
            // Bounds what one block can make the receiver store, and the loop below ends at
            // exactly n inputs.
            uint32_t n = r.U8In(1, RedundantTics);
            uint32_t lastRun = 0;  // the run just before, if the last thing read was one
            while (b.inputs.size() < n && r.ok) {
                uint32_t head = r.U8();
                if (head >= RunMark) {
                    // The low 6 bits are the length less one, so C0 in hex is a run of 1. A run
                    // that would go past n fails before anything is added.
                    uint32_t run = (head & 63) + 1;
                    // A run as long as it could be, never two where one would do.
                    if (run > n - b.inputs.size() || (lastRun != 0 && lastRun < LongestRun)) r.ok = false;
                    // Must build the same value that Usual accepts, or runs would decode to
                    // something other than what was written.
                    for (uint32_t i = 0; i < run && r.ok; ++i) b.inputs.push_back(tnetinput{uint8_t(b.source == 0 ? 1 : 0)});
                    lastRun = run;
                    continue;
                }
                // A full input in between ends the run, so another short run may follow it.
                lastRun = 0;
                tnetinput& in = b.inputs.emplace_back();
                // Five bits can say up to 31, but slots holds MaxPressesPerTic. The count is
                // stored as 0 once the reader has failed, which keeps the loop below and the
                // comparison in Usual inside the array. steps is at most 2 here, as 3 was taken as
                // a run above.
                uint32_t count = head & 31, steps = head >> 6;
                if (count > MaxPressesPerTic) r.ok = false;
                in.abort = (head >> 5 & 1) != 0;
                // A byte of its own only for more than one step: fewer would not be written so.
                in.steps = uint8_t(steps == 2 ? r.U8In(2, 255) : steps);
                in.count = uint8_t(r.ok ? count : 0);
                for (int j = 0; j < in.count; ++j) in.slots[size_t(j)] = uint8_t(r.U8In(1, NetSlots));
                if (Usual(b.source, in)) r.ok = false;  // that is a run
            }
        }
    }
    if (flags & HasQuiet) {
        m.quietSources = r.U16();
        if (m.quietSources == 0 || m.quietSources >> MaxPeers != 0) r.ok = false;
        m.quietUpTo = TicFrom(r, base, 1);
    }
    if (flags & HasHints) {
        uint32_t n = r.U8In(1, MaxPeers);
        for (uint32_t k = 0; k < n && r.ok; ++k) {
            tinputhint& h = m.hints.emplace_back();
            h.source = uint8_t(r.U8In(0, MaxPeers - 1));
            h.tic = TicFrom(r, base, 1);
            // A hint without presses would say nothing, so the count starts at 1. The loop tests
            // ok as well, so a refused count is not used as an index limit.
            h.count = uint8_t(r.U8In(1, MaxPressesPerTic));
            for (int j = 0; j < h.count && r.ok; ++j) h.slots[size_t(j)] = uint8_t(r.U8In(1, NetSlots));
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
    // Any reason byte is accepted; its meaning is left to the caller.
    m.reason = uint8_t(r.U8());
    return Done(r, std::move(m));
}

std::vector<uint8_t> WriteWatchBegin(const twatchbegin& m) {
    twirewriter w = Begin(tnetmsg::watchBegin);
    w.U16(m.match);
    w.U32(uint32_t(m.tic));
    w.U32(m.bytes);
    w.U64(m.checksum);
    w.U8(m.colourBlind);
    return std::move(w.bytes);
}

std::optional<twatchbegin> ReadWatchBegin(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::watchBegin);
    twatchbegin m;
    m.match = uint16_t(r.U16());
    m.tic = Tic(r, 0);
    m.bytes = r.U32();
    // The announced length is checked before anyone can act on it: at least one byte and at most 1
    // MiB.
    if (m.bytes == 0 || m.bytes > MaxWatchValueBytes) r.ok = false;
    m.checksum = r.U64();
    m.colourBlind = r.U8In(0, 1) != 0;
    return Done(r, std::move(m));
}

// No length is sent, the piece being whatever follows the offset. With 5 bytes of kind and offset,
// a full piece of 1184 makes a message of 1189, under the limit of 1200.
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
    // Done is not used, as the reader never consumes the piece itself. n is 0 after any failure,
    // which also keeps the subtraction from wrapping. Since at is already below the maximum, at +
    // n cannot overflow: at offset 1048575 one byte still fits and two are refused.
    const size_t n = r.ok ? bytes.size() - r.at : 0;
    if (n == 0 || n > WatchPieceBytes || m.at + n > MaxWatchValueBytes) return std::nullopt;
    m.bytes.assign(bytes.begin() + long(r.at), bytes.end());
    return m;
}

// The 3 are the bytes for steps, abort and the number of presses. Keep it in step with the loop in
// WriteWatchCommands. The message's own head takes 14 bytes more, for kind, first event, checksum
// and count.
size_t WatchCommandBytes(const twatchcommand& c) { return 3 + c.presses.size(); }

std::vector<uint8_t> WriteWatchCommands(const twatchcommands& m) {
    twirewriter w = Begin(tnetmsg::watchCommands);
    w.U32(uint32_t(m.first));
    w.U64(m.checksum);
    // The count is one byte and the reader wants at least 1, so a caller sends 1 to 255 commands
    // in a message and splits longer lists.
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
    // The commands cover first to first + n - 1, so this keeps even the event after the last one
    // within MaxTic.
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
    // 0 is accepted: the match may end before its first event.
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
    // Mode and room are checked whatever the screen is, so they must hold valid numbers even in
    // the menus; the defaults of tview do.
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

// Wraps a finished inputs message, kind byte included. The wrapper adds 3 bytes, so the inner one
// may be at most 1197 long or ReadMatchInputs refuses the whole.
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
    // The copy begins at the inner kind byte, which ReadInputs needs in order to open it.
    m.inputs.assign(bytes.begin() + long(r.at), bytes.end());
    return m;
}

std::vector<uint8_t> WritePeerLinks(const tpeerlinks& m) {
    twirewriter w = Begin(tnetmsg::peerLinks);
    w.U64(m.token);
    w.U8(uint32_t(m.peers.size()));
    // Peers must be in ascending order without repeats, or the reader refuses the list. The packed
    // address is split into its upper 32 bits, the host, and its lower 16, the port.
    for (auto [peer, address] : m.peers) {
        w.U8(peer);
        w.U32(uint32_t(address >> 16));
        w.U16(uint32_t(address & 0xFFFF));
    }
    return std::move(w.bytes);
}

std::optional<tpeerlinks> ReadPeerLinks(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::peerLinks);
    tpeerlinks m;
    m.token = r.U64();
    const uint32_t n = r.U8In(0, MaxPeers - 1);
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        // Starts at 1, since the host is not among the listed peers.
        const uint8_t peer = uint8_t(r.U8In(1, MaxPeers - 1));
        const uint64_t host = r.U32(), port = r.U16();
        // Each PC once, in order; nobody at port 0.
        if (port == 0 || (!m.peers.empty() && peer <= m.peers.back().first)) r.ok = false;
        m.peers.emplace_back(peer, host << 16 | port);
    }
    return Done(r, std::move(m));
}

std::vector<uint8_t> WritePeerGreet(const tpeergreet& m) {
    twirewriter w = Begin(tnetmsg::peerGreet);
    w.U64(m.token);
    w.U8(m.peer);
    return std::move(w.bytes);
}

std::optional<tpeergreet> ReadPeerGreet(std::span<const uint8_t> bytes) {
    twirereader r = Open(bytes, tnetmsg::peerGreet);
    tpeergreet m;
    // The token is only carried here and compared with nothing; matching it against the one from
    // peerLinks is up to the caller.
    m.token = r.U64();
    m.peer = uint8_t(r.U8In(1, MaxPeers - 1));
    return Done(r, std::move(m));
}
