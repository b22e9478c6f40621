// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/results.h"

#include <algorithm>
#include <memory>

#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "gfx/colours.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "ui/UHiScore.h"
#include "ui/names.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/rules.h"

namespace {

// Gap kept between a text and the column after it.
constexpr int ColumnGap = 8;
// A key (a name, or a team's names joined by "+") ends short of the count.
constexpr int KeyWidth = 420 - ColumnGap - 80 - 1;
// A key in more than one line stays within its place's 40 pixels: two
// lines at the most, never smaller than can be read from the sofa.
constexpr int KeyBlockHeight = 36;
constexpr int KeyMaxLines = 2;
constexpr int KeySizes[] = {14, 12, 11, 10};

bool CountShown(int m) { return ModeRule(m).counted != CountsNothing; }
bool TimeShown(int m) { return ModeRule(m).recordsTime; }

// The versus lines are centred on x = 400 over the last frame of the match;
// the player panels stand from x = 710 on, and no line may reach them.
constexpr int VersusSize = 18;
constexpr int BannerSize = 24;
constexpr int VersusLineWidth = 2 * (710 - ColumnGap - 400) - 2;
// Tied names and long sides take further lines; the block keeps clear of the
// hint line at the bottom, and only when it cannot do so at the usual size
// does it get smaller.
constexpr int VersusBlockHeight = 500;
struct tversussize {
    int size, lineHeight;
};
constexpr tversussize VersusSizes[] = {{18, 50}, {15, 40}, {12, 32}, {10, 26}, {8, 20}};

TCanvas* Measurer() { return TextCanvas ? TextCanvas : BackCanvas; }

int WidthAt(int size, const std::string& text) {
    TCanvas* c = Measurer();
    if (!c) return 0;
    c->Font.Size = size;
    return c->TextWidth(text);
}

int HeightAt(int size) {
    TCanvas* c = Measurer();
    if (!c) return 0;
    c->Font.Size = size;
    return c->TextHeight("Ag");
}

}  // namespace

tkeylines KeyLines(const std::string& key) {
    const std::vector<std::string> names = SplitKey(key);
    tkeylines k;
    for (int size : KeySizes) {
        k.size = size;
        k.lines = WrapItems(names, "+", KeyWidth, [size](const std::string& t) { return WidthAt(size, t); });
        const int n = int(k.lines.size());
        size_t shown = 0;
        for (const std::string& line : k.lines) shown += line.size();
        if (shown == key.size() && (n == 1 || (n <= KeyMaxLines && n * (HeightAt(size) - 3) <= KeyBlockHeight)))
            break;
    }
    k.shownNames = int(names.size());
    if (int(k.lines.size()) > KeyMaxLines) {
        // A big team: the first names whole, and how many more there are.
        // The team of the match just played is listed whole under the list.
        const int size = k.size;
        for (int m = int(names.size()) - 1; m >= 1; --m) {
            const std::vector<std::string> head(names.begin(), names.begin() + m);
            k.lines = WrapItems(head, "+", KeyWidth, [size](const std::string& t) { return WidthAt(size, t); }, {},
                                MoreNames(int(names.size()) - m));
            k.shownNames = m;
            if (int(k.lines.size()) <= KeyMaxLines) break;
        }
        if (int(k.lines.size()) > KeyMaxLines) k.lines.resize(KeyMaxLines);
    }
    const int n = int(k.lines.size());
    // Lines may close up a little, accents almost touching, before the
    // size goes down.
    k.pitch = std::max(1, std::min(HeightAt(k.size), KeyBlockHeight / n));
    // Centred on where the single line of the usual size stands.
    const int block = n == 1 ? HeightAt(k.size) : n * k.pitch;
    k.top = (HeightAt(KeySizes[0]) - block) / 2;
    return k;
}

std::string MoreNames(int n) { return Fill(Tr(" and {count} more"), {{"count", std::to_string(n)}}); }

namespace {

// A list of names on versus lines beside its fixed parts, every name whole.
std::string WrapNames(int size, const std::string& before, const std::vector<std::string>& names,
                      const std::string& after, const std::string& indent = {}) {
    std::vector<std::string> shown;
    for (const std::string& name : names) shown.push_back(ToUtf8(name));
    const std::vector<std::string> lines = WrapItems(
        shown, ", ", VersusLineWidth, [size](const std::string& t) { return WidthAt(size, t); }, before, after, indent);
    std::string text;
    for (const std::string& line : lines) text += line + "\r";
    return text;
}

// Names of the active slots on one side, in slot order.
std::vector<std::string> SideNames(int side) {
    std::vector<std::string> names;
    for (int i = 1; i <= SlotCount; ++i)
        if (PlayerDefs[i].active && PlayerDefs[i].side == side) names.push_back(PlayerDefs[i].name);
    return names;
}

void DrawKey(TCanvas& canvas, const std::string& key, int x, int y) {
    const tkeylines k = KeyLines(key);
    canvas.Font.Size = k.size;
    for (size_t i = 0; i < k.lines.size(); ++i) canvas.TextOut(x, y + k.top + int(i) * k.pitch, k.lines[i]);
}

// The team of the match just played, when its place could not name
// everybody: all of them, under the list.
constexpr int TeamSize = 10, TeamTop = 504, TeamLines = 2;
void DrawWholeTeam(TCanvas& canvas, const std::string& key, TColor colour, int o) {
    const tkeylines k = KeyLines(key);
    const std::vector<std::string> names = SplitKey(key);
    if (k.shownNames >= int(names.size())) return;
    std::vector<std::string> lines =
        WrapItems(names, ", ", 700, [](const std::string& t) { return WidthAt(TeamSize, t); }, Tr("Team: "));
    if (lines.size() > TeamLines) {
        // Names no roster allows (fifteen letters is the most) get here.
        lines.resize(TeamLines);
        lines.back() = FitWithEllipsis(lines.back() + "\u2026", 700,
                                       [](const std::string& t) { return WidthAt(TeamSize, t); });
    }
    canvas.Font.Size = TeamSize;
    canvas.Font.Color = colour;
    const int pitch = HeightAt(TeamSize);
    for (size_t i = 0; i < lines.size(); ++i) canvas.TextOut(50 + o, TeamTop + int(i) * pitch + o, lines[i]);
}

std::string Nobody() { return Tr("N O B O D Y   W O N") + "\r"; }

// A line of the catalogue whose names wrap: the text before "{names}" opens
// the list, the text after it closes it.
std::string WrapAround(int size, const std::string& line, const std::vector<std::string>& names) {
    const size_t at = line.find("{names}");
    if (at == std::string::npos) return WrapNames(size, line, names, "");
    return WrapNames(size, line.substr(0, at), names, line.substr(at + 7));
}

std::string PlacesByScore(int size) {
    std::string text;
    int32_t threshold = 1000000;
    for (int place = 1;; ++place) {
        int32_t best = -1;
        for (int i = 1; i <= SlotCount; ++i) {
            int32_t s = MatchSlots[i].score;
            if (PlayerDefs[i].active && s > -1 && s < threshold && s > best) best = s;
        }
        if (best < 0) break;
        std::vector<std::string> names;
        for (int i = 1; i <= SlotCount; ++i)
            if (PlayerDefs[i].active && MatchSlots[i].score == best) names.push_back(PlayerDefs[i].name);
        text += WrapAround(size,
                           Fill(Tr("Place {place}:    {names}   ({score})"),
                                {{"place", std::to_string(place)}, {"score", std::to_string(best)}}),
                           names);
        threshold = best;
    }
    return text;
}

}  // namespace

std::string ResultsHeader(int m, int r, int p) {
    const std::string mode = m >= 1 && m <= ModeCount ? ModeNames[m] : std::string();
    const std::string room = r >= 1 && r <= RoomAnswerCount ? RoomNames[r] : std::string();
    const bool tour = TourBothRooms && r == 2;
    // A single player's list needs no count of players.
    std::string header;
    if (p >= 2 && p <= SlotCount)
        header = tour ? TrN("{mode}, both rooms, {count} player:", "{mode}, both rooms, {count} players:", p)
                      : TrN("{mode}, {room}, {count} player:", "{mode}, {room}, {count} players:", p);
    else
        header = tour ? Tr("{mode}, both rooms:") : Tr("{mode}, {room}:");
    return Fill(header, {{"mode", mode}, {"room", room}, {"count", std::to_string(p)}});
}

void DrawResults(TCanvas& canvas, int m, int r, int p) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({0, 0, 800, 600});
    canvas.Font.Bold = true;
    TextCanvas = &canvas;
    const std::string header = ResultsHeader(m, r, p);
    const bool inTable = m >= 1 && m <= ModeCount && r >= 1 && r <= RoomAnswerCount && p >= 1 && p <= SlotCount;
    const bool blinkOn = TickCount() % 500 < 250;
    bool listed = false;
    for (int o = 1; o >= 0; --o) {
        bool anyPlace = false;
        std::string team;  // the match just played, as drawn (UTF-8)
        TColor teamColour = clBlack;
        const bool shadow = o == 1;
        TColor colour = shadow ? RGBHex(0x808020) : RGBHex(0xFFFF40);
        canvas.Font.Color = colour;
        canvas.TextOut(50 + o, 40 + o, FitText(header, 18, 800 - 1 - 50));
        if (inTable) {
            for (int k = 1; k <= TopPlaces; ++k) {
                int32_t word = HiScoreTable[m][r][p][k];
                // A damaged file may point past the list; such a place stays empty.
                if (word <= 0 || size_t(word) > HiScoreNames.size()) continue;
                const int32_t e = word - 1;
                const bool isNew = e == HiScoreIndex && NewBest;
                if (isNew && blinkOn) colour = shadow ? RGBHex(0x808080) : RGBHex(0xFFFFFF);
                else colour = shadow ? RgbColor(128, uint8_t(128 - 12 * k), 0) : RgbColor(255, uint8_t(255 - 25 * k), 0);
                const tscoreentry& entry = HiScoreNames[size_t(e)];
                if (isNew) {
                    listed = true;
                    team = ToUtf8(entry.key);
                    teamColour = colour;
                }
                anyPlace = true;
                const tresult& res = entry.score.results[m][r];
                const int y = 100 + 40 * (k - 1) + o;
                canvas.Font.Color = colour;
                canvas.Font.Size = 14;
                // "10." is wider than the gap before the name; it moves left
                // just enough to stay clear of it, the other places stay put.
                const std::string place = std::to_string(k) + ".";
                const int placeX = std::min(50, 76 - canvas.TextWidth(place));
                canvas.TextOut(placeX + o, y, place);
                DrawKey(canvas, ToUtf8(entry.key), 80 + o, y);
                canvas.Font.Size = 14;
                if (CountShown(m)) canvas.TextOut(420 + o, y, std::to_string(res.count));
                if (TimeShown(m)) canvas.TextOut(540 + o, y, FormatTicks(res.time, true));
            }
        }
        if (!team.empty()) DrawWholeTeam(canvas, team, teamColour, o);
        if (!anyPlace) {
            canvas.Font.Size = 14;
            canvas.TextOut(80 + o, 100 + o, Tr("No results yet"));
        }
        if (MatchResult.count > 0 && !listed) {
            canvas.Font.Size = 14;
            canvas.Font.Color = colour;
            canvas.TextOut(80 + o, 530 + o, Tr("Your result:"));
            if (CountShown(m)) canvas.TextOut(420 + o, 530 + o, std::to_string(MatchResult.count));
            if (TimeShown(m)) canvas.TextOut(540 + o, 530 + o, FormatTicks(MatchResult.time, true));
        }
    }
}

std::string VersusResultText() { return VersusResultText(VersusSize); }

std::string VersusResultText(int size) {
    switch (ModeRule(GameMode).outcome) {
        case OutcomeScores: return PlacesByScore(size);
        case OutcomeSides: {
            bool police = SideInFight(1), crooks = SideInFight(2);
            if (police == crooks) return Nobody();
            int winners = police ? 1 : 2;
            const std::string indent = "      ";
            return Tr("WINNERS:") + "\r" + WrapNames(size, indent, SideNames(winners), "", indent) + "\r" +
                   Tr("LOSERS:") + "\r" + WrapNames(size, indent, SideNames(3 - winners), "", indent);
        }
        case OutcomeLastStanding: {
            int standing = 0, winner = 0;
            for (int c = 1; c <= charCount && c <= MaxChars; ++c)
                if (chars[c].player > 0 && chars[c].active) {
                    ++standing;
                    winner = chars[c].player;
                }
            if (standing == 1 && winner <= SlotCount)
                return WrapAround(size, Fill(Tr("The winner is: {name}"), {{"name", "{names}"}}), {PlayerDefs[winner].name});
            return Nobody();
        }
        case OutcomeNone: break;
    }
    return {};
}

void DrawVersusResults(TCanvas& canvas) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    for (const tversussize& v : VersusSizes) {
        const std::string text = VersusResultText(v.size);
        if (text.empty()) return;
        const int lines = int(std::count(text.begin(), text.end(), '\r'));
        if (lines * v.lineHeight <= VersusBlockHeight || &v == &VersusSizes[std::size(VersusSizes) - 1]) {
            DrawTextBox(text, v.lineHeight, 50, 0, 700, 600, v.size, 2, 2, clBlack, RGBHex(0xFFFF00));
            return;
        }
    }
}

namespace {
std::unique_ptr<TBitmap> backdrop;

std::string ChoiceLabel(tresultchoice c) {
    return c == tresultchoice::Rematch      ? Tr("O - rematch")
           : c == tresultchoice::WatchAgain ? Tr("R - watch again")
                                            : Tr("Esc - back to the menu");
}

bool Offered(const tresultchoices& choices, tresultchoice c) {
    return c == tresultchoice::Menu || (c == tresultchoice::Rematch ? choices.rematch : choices.watchAgain);
}

constexpr tresultchoice AllChoices[] = {tresultchoice::Rematch, tresultchoice::WatchAgain, tresultchoice::Menu};
constexpr int ChoiceSize = 10, ChoiceGap = 40, ChoiceTop = 560, ChoicePad = 6;
}  // namespace

tresultchoice NextResultChoice(const tresultchoices& choices, int step) {
    int at = int(choices.chosen);
    for (int i = at + step; i >= 0 && i < int(std::size(AllChoices)); i += step)
        if (Offered(choices, AllChoices[i])) return AllChoices[i];
    return choices.chosen;
}

void DrawResultsChoices(TCanvas& canvas, const tresultchoices& choices) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    canvas.Font.Size = ChoiceSize;
    const std::string enter = Tr("ENTER - choose");
    int width = canvas.TextWidth(enter);
    for (tresultchoice c : AllChoices)
        if (Offered(choices, c)) width += ChoiceGap + canvas.TextWidth(ChoiceLabel(c));
    const int height = canvas.TextHeight("Ag");
    int x = (800 - width) / 2;
    // Over the last frame of a match the row needs ground of its own to be
    // read; on the black top ten the plate is not seen.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect({x - 2 * ChoicePad, ChoiceTop - 2 * ChoicePad, x + width + 2 * ChoicePad,
                     ChoiceTop + height + 2 * ChoicePad});
    for (tresultchoice c : AllChoices) {
        if (!Offered(choices, c)) continue;
        const std::string label = ChoiceLabel(c);
        const int w = canvas.TextWidth(label);
        const bool chosen = c == choices.chosen;
        if (chosen) {
            canvas.Pen.Color = RGBHex(0xE0E0A0);
            canvas.Pen.Width = 2;
            canvas.Brush.Style = bsClear;
            canvas.Rectangle(x - ChoicePad, ChoiceTop - ChoicePad + 1, x + w + ChoicePad, ChoiceTop + height + ChoicePad);
            canvas.Brush.Style = bsSolid;
        }
        DrawShadowText(x, ChoiceTop, label, ChoiceSize, 1, 1, RGBHex(0x404000),
                       chosen ? RGBHex(0xFFFF40) : RGBHex(0xA0A080));
        x += w + ChoiceGap;
    }
    DrawShadowText(x, ChoiceTop, enter, ChoiceSize, 1, 1, RGBHex(0x404000), RGBHex(0xA0A080));
}

void DimPicture(TBitmap& picture, int percent) {
    for (int y = 0; y < picture.Height(); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(picture.ScanLine(y));
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = row[x];
            const uint32_t r = ((p >> 11) & 31) * uint32_t(percent) / 100;
            const uint32_t g = ((p >> 5) & 63) * uint32_t(percent) / 100;
            const uint32_t b = (p & 31) * uint32_t(percent) / 100;
            row[x] = uint16_t(r << 11 | g << 5 | b);
        }
    }
}

void KeepResultsBackdrop(const TBitmap& lastFrame) {
    if (!backdrop || backdrop->Width() != lastFrame.Width() || backdrop->Height() != lastFrame.Height())
        backdrop = std::make_unique<TBitmap>(lastFrame.Width(), lastFrame.Height(), pf16bit);
    backdrop->Canvas().Draw(0, 0, lastFrame);
    DimPicture(*backdrop, ResultsBackdropPercent);
}

void DrawResultsBackdrop(TCanvas& canvas) {
    if (backdrop) canvas.Draw(0, 0, *backdrop);
}

void DrawDecisionBanner(TCanvas& canvas, bool victory) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    const std::string text = victory ? Tr("Victory!") : Tr("Defeat!");
    canvas.Font.Size = BannerSize;
    const int x = (800 - canvas.TextWidth(text)) / 2;
    const int y = (600 - canvas.TextHeight(text)) / 2;
    DrawShadowText(x, y, text, BannerSize, 2, 2, clBlack, RGBHex(0xFFFF00));
}
