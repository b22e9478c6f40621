// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/results.h"

#include <algorithm>

#include "content/modes.h"
#include "content/roster.h"
#include "gfx/colours.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "ui/UHiScore.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/chars.h"
#include "world/match.h"
#include "world/rules.h"

namespace {

// Gap kept between a shortened text and the column after it.
constexpr int ColumnGap = 8;
// A key (a name, or a team's names joined by "+") ends short of the count.
constexpr int KeyWidth = 420 - ColumnGap - 80 - 1;

bool CountShown(int m) { return ModeRule(m).counted != CountsNothing; }
bool TimeShown(int m) { return ModeRule(m).recordsTime; }

// The versus lines are centred on x = 400 over the last frame of the match;
// the player panels stand from x = 710 on, and no line may reach them.
constexpr int VersusSize = 18;
constexpr int BannerSize = 24;
constexpr int VersusLineWidth = 2 * (710 - ColumnGap - 400) - 2;

// A list of names as much of it fits on a versus line beside its fixed parts.
std::string FitNames(const std::string& before, const std::string& names, const std::string& after) {
    TCanvas* c = TextCanvas ? TextCanvas : BackCanvas;
    if (!c) return before + names + after;
    c->Font.Size = VersusSize;
    const int fixed = c->TextWidth(before) + c->TextWidth(after);
    return before + FitText(names, VersusSize, VersusLineWidth - fixed) + after;
}

// Names of the active slots on one side, in slot order.
std::string SideNames(int side) {
    std::string names;
    for (int i = 1; i <= SlotCount; ++i) {
        if (!PlayerDefs[i].active || PlayerDefs[i].side != side) continue;
        if (!names.empty()) names += ", ";
        names += PlayerDefs[i].name;
    }
    return names;
}

std::string Nobody() { return W("N I K D O   N E V Y H R Á L") + "\r"; }

std::string PlacesByScore() {
    std::string text;
    int32_t threshold = 1000000;
    for (int place = 1;; ++place) {
        int32_t best = -1;
        for (int i = 1; i <= SlotCount; ++i) {
            int32_t s = PlayerDefs[i].score;
            if (PlayerDefs[i].active && s > -1 && s < threshold && s > best) best = s;
        }
        if (best < 0) break;
        std::string names;
        for (int i = 1; i <= SlotCount; ++i) {
            if (!PlayerDefs[i].active || PlayerDefs[i].score != best) continue;
            if (!names.empty()) names += ", ";
            names += PlayerDefs[i].name;
        }
        text += FitNames(std::to_string(place) + W(". místo:    "), names, "   (" + std::to_string(best) + ")") + "\r";
        threshold = best;
    }
    return text;
}

}  // namespace

std::string ResultsHeader(int m, int r, int p) {
    std::string header = m >= 1 && m <= ModeCount ? ModeNames[m] : std::string();
    if (TourBothRooms && r == 2) header += W(", obě mapy");
    else if (r >= 1 && r <= RoomAnswerCount) header += ", " + RoomNames[r];
    if (p >= 2 && p <= 4) header += ", " + std::to_string(p) + W(" hráči");
    else if (p >= 5 && p <= 10) header += ", " + std::to_string(p) + W(" hráčů");
    return header + ":";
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
                if (isNew) listed = true;
                const tscoreentry& entry = HiScoreNames[size_t(e)];
                const tresult& res = entry.score.results[m][r];
                const int y = 100 + 40 * (k - 1) + o;
                canvas.Font.Color = colour;
                canvas.Font.Size = 14;
                // "10." is wider than the gap before the name; it moves left
                // just enough to stay clear of it, the other places stay put.
                const std::string place = std::to_string(k) + ".";
                const int placeX = std::min(50, 76 - canvas.TextWidth(place));
                canvas.TextOut(placeX + o, y, place);
                canvas.TextOut(80 + o, y, FitText(entry.key, 14, KeyWidth));
                if (CountShown(m)) canvas.TextOut(420 + o, y, std::to_string(res.count));
                if (TimeShown(m)) canvas.TextOut(540 + o, y, FormatTicks(res.time, true));
            }
        }
        if (MatchResult.count > 0 && !listed) {
            canvas.Font.Size = 14;
            canvas.Font.Color = colour;
            canvas.TextOut(80 + o, 530 + o, W("Tvůj výkon:"));
            if (CountShown(m)) canvas.TextOut(420 + o, 530 + o, std::to_string(MatchResult.count));
            if (TimeShown(m)) canvas.TextOut(540 + o, 530 + o, FormatTicks(MatchResult.time, true));
        }
    }
}

std::string VersusResultText() {
    switch (ModeRule(GameMode).outcome) {
        case OutcomeScores: return PlacesByScore();
        case OutcomeSides: {
            bool police = SideInFight(1), crooks = SideInFight(2);
            if (police == crooks) return Nobody();
            int winners = police ? 1 : 2;
            return W("VÍŤĚZOVÉ:") + "\r" + FitNames("      ", SideNames(winners), "") + "\r" + "\r" + W("PORAŽENÍ:") +
                   "\r" + FitNames("      ", SideNames(3 - winners), "") + "\r";
        }
        case OutcomeLastStanding: {
            int standing = 0, winner = 0;
            for (int c = 1; c <= charCount && c <= MaxChars; ++c)
                if (chars[c].player > 0 && chars[c].active) {
                    ++standing;
                    winner = chars[c].player;
                }
            if (standing == 1 && winner <= SlotCount) return FitNames(W("Vítězem je: "), PlayerDefs[winner].name, "") + "\r";
            return Nobody();
        }
        case OutcomeNone: break;
    }
    return {};
}

void DrawVersusResults(TCanvas& canvas) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    const std::string text = VersusResultText();
    if (text.empty()) return;
    DrawTextBox(text, 50, 50, 0, 700, 600, VersusSize, 2, 2, clBlack, RGBHex(0xFFFF00));
}

void DrawDecisionBanner(TCanvas& canvas, bool victory) {
    TextCanvas = &canvas;
    canvas.Font.Bold = true;
    const std::string text = victory ? W("Vítězství!") : W("Prohra!");
    canvas.Font.Size = BannerSize;
    const int x = (800 - canvas.TextWidth(text)) / 2;
    const int y = (600 - canvas.TextHeight(text)) / 2;
    DrawShadowText(x, y, text, BannerSize, 2, 2, clBlack, RGBHex(0xFFFF00));
}
