// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/netjoin.h"

#include <algorithm>
#include <cctype>

#include "content/lang.h"
#include "content/screens.h"
#include "net/joincode.h"
#include "net/protocol.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "sound/sound.h"
#include "ui/text.h"

namespace {
// Longer than any name a person types for a host (a name of the domain
// system may be longer, but nobody types one of 250 letters into a game).
constexpr size_t MaxAddressTyped = 63;

// Held while the join screen is open: BeginNetJoin fills it and EndNetJoin closes it. It is null
// when there is no OpenLanScan to call or that returns nothing, so each use tests it first.
std::unique_ptr<tlanscan> scan;

// False for an empty string, which refuses "host:" and keeps std::stoi from being called on
// nothing.
bool Digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name of the domain system or a dotted IPv4 address; a row of numbers
// that is not one of the latter is a typing slip, not a name to look up.
bool PlainHost(const std::string& host) {
    // 253 here and 63 below are the domain system's limits for a whole name and for one label.
    if (host.empty() || host.size() > 253) return false;
    // Starts with one empty label, and each dot opens another; "a..b" or a dot at the end
    // therefore leaves an empty label, refused below.
    std::vector<std::string> labels(1);
    for (char c : host) {
        if (c == '.')
            labels.emplace_back();
        else if (std::isalnum(uint8_t(c)) || c == '-')
            labels.back() += c;
        else
            return false;
    }
    bool numeric = true;
    for (const std::string& l : labels) {
        if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-') return false;
        // Stays true only while every label so far is all digits; one label with a letter or
        // hyphen makes it a name.
        numeric = numeric && Digits(l);
    }
    if (!numeric) return true;
    if (labels.size() != 4) return false;
    for (const std::string& l : labels)
        if (l.size() > 3 || std::stoi(l) > 255) return false;
    return true;
}

// With nothing listed this is the row just above the list, so Down stops there and no row counts
// as a listed game.
int32_t LastRow() { return NetJoinFirstListed + int32_t(NetJoin.listed.size()) - 1; }

// What was asked is changed: a joining under way for the old one is given up.
void Edited() {
    // Cleared before the early return: the complaint is about the old text whether or not a
    // joining was under way.
    NetJoin.problem.clear();
    if (!NetJoin.joining) return;
    NetJoin.joining = false;
    if (CancelNetworkJoin) CancelNetworkJoin();
}

void Pick(const tlanhost& host) {
    Edited();
    // The default port is left out, as ParseJoinAddress puts it back; any other is written after a
    // colon, the form that function reads.
    NetJoin.address = host.port == NetDefaultPort ? host.address : host.address + ":" + std::to_string(host.port);
    NetJoin.row = NetJoinCodeRow;
}

// Checks the address, then the code, then whether joining is possible at all. The first failure
// sets the problem text and returns; a bad address or code also moves the cursor to its field.
void Join() {
    const std::optional<tjoinaddress> to = ParseJoinAddress(NetJoin.address);
    if (!to) {
        NetJoin.problem = NetJoin.address.empty() ? Tr("Type the host's address.")
                                                  : Fill(Tr("This is not an address. Type it as, for example, "
                                                            "192.168.1.20 or 192.168.1.20:{port}."),
                                                         {{"port", std::to_string(NetDefaultPort)}});
        NetJoin.row = NetJoinAddressRow;
        return;
    }
    // From the address, Enter goes on to the code first.
    if (NetJoin.row == NetJoinAddressRow && NetJoin.code.empty()) {
        NetJoin.row = NetJoinCodeRow;
        return;
    }
    // Reached from the address row too, once a code has been typed, so a second game needs just
    // one Enter.
    if (!ParseJoinCode(NetJoin.code)) {
        NetJoin.problem = Tr("The join code has ten letters and digits, as the host's screen shows it.");
        NetJoin.row = NetJoinCodeRow;
        return;
    }
    if (!JoinNetworkGame) {
        NetJoin.problem = Tr("Joining a network game is not available in this version of the game.");
        return;
    }
    // Enter again (after a refusal, say) starts afresh.
    if (NetJoin.joining && CancelNetworkJoin) CancelNetworkJoin();
    NetJoin.problem.clear();
    // Stays true until an edit, Esc, or NetJoinPoll finding that NetJoinProgress has nothing more
    // to say.
    NetJoin.joining = true;
    JoinNetworkGame(to->host, to->port, NetJoin.code);
}

// The test for ASCII comes before isalnum's answer counts, so accented letters are refused
// whatever the locale. Rows of the list take no typing.
bool TakesChar(int32_t row, uint8_t ch) {
    if (row == NetJoinAddressRow)
        return NetJoin.address.size() < MaxAddressTyped && ch < 0x80 && (std::isalnum(ch) || ch == '.' || ch == '-' || ch == ':');
    if (row == NetJoinCodeRow)
        return NetJoin.code.size() < MaxCodeBytes && ch < 0x80 && (std::isalnum(ch) || ch == ' ' || ch == '-');
    return false;
}
}  // namespace

std::optional<tjoinaddress> ParseJoinAddress(const std::string& typed) {
    const size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    // Spaces around the address are dropped. The second search must succeed, because the first has
    // found a character that is not a space.
    const std::string s = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    tjoinaddress a{s, NetDefaultPort};
    // The first colon divides host and port. A second one would be part of the port and fail the
    // digit test, so an IPv6 address is refused.
    const size_t colon = s.find(':');
    if (colon != std::string::npos) {
        const std::string port = s.substr(colon + 1);
        // Five digits at most keep std::stoi within an int; the range check then refuses 0 and,
        // for example, 70000.
        if (!Digits(port) || port.size() > 5) return std::nullopt;
        const int n = std::stoi(port);
        if (n < 1 || n > 65535) return std::nullopt;
        a.host = s.substr(0, colon);
        a.port = uint16_t(n);
    }
    if (!PlainHost(a.host)) return std::nullopt;
    return a;
}

// Merges new answers into the list, then drops games not heard of lately. listed and heard are
// parallel: entry i of one belongs to entry i of the other, so each is added to and erased from
// together.
void NetJoinHeard(const std::vector<tlanhost>& answers, uint32_t now) {
    tnetjoinscreen& j = NetJoin;
    for (const tlanhost& h : answers) {
        // Address and port make a game the same one. A changed name or number of free places
        // updates its row, and two games on one machine keep separate rows.
        auto same = [&](const tlanhost& o) { return o.address == h.address && o.port == h.port; };
        auto it = std::find_if(j.listed.begin(), j.listed.end(), same);
        if (it == j.listed.end()) {
            // New games go to the end, so the rows above, and the cursor on them, do not shift.
            j.listed.push_back(h);
            j.heard.push_back(now);
        } else {
            *it = h;
            j.heard[size_t(it - j.listed.begin())] = now;
        }
    }
    // Runs backwards because an erase moves only the entries after it, which have been checked
    // already.
    for (size_t i = j.listed.size(); i-- > 0;) {
        if (TickDiff(now, j.heard[i]) <= int32_t(NetJoinForgetMs)) continue;
        j.listed.erase(j.listed.begin() + std::ptrdiff_t(i));
        j.heard.erase(j.heard.begin() + std::ptrdiff_t(i));
        // The choice stays on the game it was on, or the next one up.
        const int32_t row = NetJoinFirstListed + int32_t(i);
        // LastRow already counts without the erased game. With three listed and the cursor on the
        // second, losing the second leaves the row as it is, now on the former third; losing the
        // third with the cursor on it moves the cursor up one.
        if (j.row > row || (j.row == row && j.row > LastRow())) --j.row;
    }
}

void BeginNetJoin() {
    // What was typed stays for the next time (a friend's game is joined
    // again for the next match); what was under way does not.
    NetJoin.row = NetJoin.address.empty() || NetJoin.code.empty() ? NetJoinAddressRow : NetJoinCodeRow;
    // Cleared as a pair, since NetJoinHeard indexes both alike.
    NetJoin.listed.clear();
    NetJoin.heard.clear();
    NetJoin.problem.clear();
    NetJoin.joining = false;
    scan = OpenLanScan ? OpenLanScan(NetDefaultPort) : nullptr;
    // The first query goes out at once; lastQuery, set next, makes the poll wait a full interval
    // before the second.
    if (scan) scan->Query();
    NetJoin.lastQuery = TickCount();
    Screen = ScrNetJoin;
}

void EndNetJoin() { scan.reset(); }

// To be called repeatedly while the screen is open: it notices the end of a joining, repeats the
// query and keeps the list current.
void NetJoinPoll() {
    const uint32_t now = TickCount();
    // A joining that says nothing any more has ended (refused, or no host
    // answered): Esc goes back to the menu again.
    if (NetJoin.joining && NetJoinProgress && NetJoinProgress().empty()) NetJoin.joining = false;
    if (scan) {
        if (TickDiff(now, NetJoin.lastQuery) >= int32_t(NetJoinQueryMs)) {
            scan->Query();
            NetJoin.lastQuery = now;
        }
        NetJoinHeard(scan->Answers(), now);
        // Only after the answers have been read into the list.
        scan->Forget();
    } else {
        // Even without a scan the call is made, with no answers, so that listed games still age
        // out.
        NetJoinHeard({}, now);
    }
}

void NetJoinKey(const tinput& in) {
    // Reset on every call; it becomes -1 only on Esc with no joining under way.
    MenuResult = 0;
    if (!IsPress(in)) return;
    tnetjoinscreen& j = NetJoin;
    switch (in.command) {
    case tcommand::Back:
        // Esc works in two steps: the first gives up the joining and stays on the screen, the next
        // one leaves.
        if (j.joining) {
            j.joining = false;
            if (CancelNetworkJoin) CancelNetworkJoin();
            return;
        }
        MenuResult = -1;
        return;
    case tcommand::Up:
        if (j.row > NetJoinAddressRow) --j.row;
        PlaySound("MenuUp", 0);
        return;
    case tcommand::Down:
        // The cursor stops at both ends instead of wrapping round, though the sound plays there
        // too.
        if (j.row < LastRow()) ++j.row;
        PlaySound("MenuDown", 0);
        return;
    case tcommand::Confirm:
        // Enter on a listed game only copies its address and goes to the code row; it takes
        // another Enter there to join.
        if (j.row >= NetJoinFirstListed && j.row <= LastRow())
            Pick(j.listed[size_t(j.row - NetJoinFirstListed)]);
        else
            Join();
        return;
    case tcommand::Erase: {
        // Null on a listed row, where there is no text to erase.
        std::string* field = j.row == NetJoinAddressRow ? &j.address : j.row == NetJoinCodeRow ? &j.code : nullptr;
        if (field && !field->empty()) {
            // One byte is one typed character, as TakesChar lets in ASCII alone.
            field->pop_back();
            Edited();
        }
        return;
    }
    default: return;
    }
}

void NetJoinChar(uint8_t ch) {
    // A refused character returns before Edited, so a stray key does not give up a joining under
    // way.
    if (!TakesChar(NetJoin.row, ch)) return;
    (NetJoin.row == NetJoinAddressRow ? NetJoin.address : NetJoin.code) += char(ch);
    Edited();
}

namespace {
const TColor Shadow = RGBHex(0x804000), Lit = RGBHex(0xFFFF80), Plain = RGBHex(0xC0C0A0), Value = RGBHex(0xC0FFA0),
             Grey = RGBHex(0x909080), Trouble = RGBHex(0xFF9070);

// Outlines the chosen row. The brush is cleared so that the rectangle has no fill, then set solid
// again for whatever is drawn next.
void Frame(TCanvas& canvas, int y, int height) {
    canvas.Pen.Width = 2;
    canvas.Pen.Color = RGBHex(0xE0E0A0);
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(40, y - 6, 760, y + height);
    canvas.Brush.Style = bsSolid;
}

// A typed field: its end stays in sight however long it grows.
void DrawField(TCanvas& canvas, int row, int y, const std::string& label, std::string value) {
    const bool chosen = NetJoin.row == row;
    if (chosen) Frame(canvas, y, 34);
    // 262 pixels from x = 60 end at 322, just short of the value at 330.
    DrawShadowText(60, y, FitText(label, 14, 262), 14, 2, 2, Shadow, chosen ? Lit : Plain);
    // The cursor mark is added before measuring, so it takes part in the width and stays visible
    // at the end.
    if (chosen) value += "_";
    constexpr int room = 740 - 330;
    canvas.Font.Size = 14;
    // Turns true with the first character dropped from the front; from then on the ellipsis is
    // measured along with the rest.
    bool cut = false;
    while (!value.empty() && canvas.TextWidth((cut ? "\xE2\x80\xA6" : "") + value) > room) value.erase(0, 1), cut = true;
    DrawShadowText(330, y, (cut ? "\xE2\x80\xA6" : "") + value, 14, 2, 2, Shadow, chosen ? Value : Plain);
}

void DrawWrapped(TCanvas& canvas, const std::string& text, int x, int y, int width, int size, int lineHeight,
                 TColor colour) {
    canvas.Font.Size = size;
    // The whole text is wrapped before the first line is drawn, so all measuring happens at the
    // size set above.
    for (const std::string& line : WrapText(text, width, [&canvas](const std::string& s) { return canvas.TextWidth(s); })) {
        DrawShadowText(x, y, line, size, 1, 1, Shadow, colour);
        y += lineHeight;
        canvas.Font.Size = size;
    }
}

// Six rows of 36 pixels from 344 end at 560, which leaves the foot of the screen to the hint line.
constexpr int ListTop = 344, ListRowHeight = 36, ListRows = 6;
}  // namespace

void DrawNetJoin(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    // Set ahead of all measuring, since the widths of fields and wrapped lines depend on the
    // weight.
    canvas.Font.Bold = true;
    // The helpers draw through this shared pointer; it still points at this canvas after the
    // return.
    TextCanvas = &canvas;
    const tnetjoinscreen& j = NetJoin;
    DrawTextBox(TrC("screen", "Join a network game"), 48, 50, 0, 700, 90, 24, 2, 2, Shadow, Lit);
    DrawWrapped(canvas,
                Fill(Tr("Type the address and the code that the host's screen shows, or pick a game found on the local "
                        "network. A port other than {port} goes after the address and a colon."),
                     {{"port", std::to_string(NetDefaultPort)}}),
                60, 80, 680, 11, 18, Plain);
    DrawField(canvas, NetJoinAddressRow, 158, TrC("join", "Host's address"), j.address);
    std::string code = j.code;
    // Upper case for display only; j.code keeps what was typed.
    for (char& c : code) c = char(std::toupper(uint8_t(c)));
    DrawField(canvas, NetJoinCodeRow, 202, TrC("join", "Join code"), code);

    // Under the fields, the one line that says how it stands.
    std::string line;
    TColor colour = Value;
    // A problem goes before the progress of a joining, and the notice that joining is unavailable
    // shows only when neither applies.
    if (!j.problem.empty()) {
        line = j.problem, colour = Trouble;
    } else if (j.joining && NetJoinProgress) {
        line = NetJoinProgress();
    } else if (!JoinNetworkGame) {
        line = Tr("Joining a network game is not available in this version of the game."), colour = Trouble;
    }
    if (!line.empty()) DrawWrapped(canvas, line, 60, 248, 680, 13, 22, colour);

    DrawShadowText(60, 306, TrC("join", "Games on the local network"), 14, 2, 2, Shadow, Plain);
    if (j.listed.empty()) {
        DrawShadowText(80, ListTop, Tr("Looking for games on the local network..."), 12, 1, 1, Shadow, Grey);
    } else {
        // The chosen game stays in sight when more are listed than fit.
        const int chosen = j.row - NetJoinFirstListed;
        // Scrolls just far enough to show the chosen game last. With eight listed, index 7 gives
        // first = 2 and index 3 gives -2, clamped to 0; on the two fields `chosen` is negative and
        // the list shows from its start.
        const int first = std::clamp(chosen - ListRows + 1, 0, std::max(0, int(j.listed.size()) - ListRows));
        for (int k = first; k < std::min(int(j.listed.size()), first + ListRows); ++k) {
            const tlanhost& h = j.listed[size_t(k)];
            const int y = ListTop + (k - first) * ListRowHeight;
            const bool lit = k == chosen;
            if (lit) Frame(canvas, y, 30);
            const TColor c = lit ? Lit : Plain;
            // The name is converted because text is drawn as UTF-8. The columns end at 310, 530
            // and 750, each short of the next column or the frame's edge.
            DrawShadowText(60, y, FitText(ToUtf8(h.name), 14, 250), 14, 2, 2, Shadow, c);
            DrawShadowText(320, y, FitText(h.address + ":" + std::to_string(h.port), 14, 210), 14, 2, 2, Shadow, c);
            DrawShadowText(540, y,
                           FitText(Fill(TrN("{count} free place", "{count} free places", h.freeSlots),
                                        {{"count", std::to_string(h.freeSlots)}}),
                                   14, 210),
                           14, 2, 2, Shadow, lit ? Value : c);
        }
    }
    // The wording for Esc follows its two steps in NetJoinKey.
    DrawHintLine(canvas, j.joining ? Tr("ARROWS choose      ENTER confirms     ESC give up joining")
                                   : Tr("ARROWS choose      ENTER confirms     ESC previous menu"));
}
