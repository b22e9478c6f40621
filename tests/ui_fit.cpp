// SPDX-License-Identifier: GPL-3.0-or-later
// Every text fits its place in every language, measured with the game's
// real font: the width (and the lines) each screen gives it. A help page
// running off its box, a hint in two lines or a key name cut with an
// ellipsis is a fault of the catalogue, found here rather than by a player.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/lang.h"
#include "content/modes.h"
#include "content/roster.h"
#include "gfx/surface.h"
#include "platform/cp1250.h"
#include "platform/glyphs.h"
#include "ui/phonecode.h"
#include "ui/text.h"

namespace {

struct tplace {
    std::string what;
    std::function<std::string()> text;
    int size, width, lines;
};

// The places, as the screens draw them (sizes in points, widths in pixels).
std::vector<tplace> Places() {
    std::vector<tplace> p;
    auto add = [&](std::string what, std::function<std::string()> text, int size, int width, int lines) {
        p.push_back({std::move(what), std::move(text), size, width, lines});
    };
    auto hint = [&](const char* id) { add(std::string("hint: ") + id, [id] { return Tr(id); }, 8, 700, 1); };
    // The hint lines: one line of the 700 pixels at the foot of the screen.
    for (const char* id : {"ARROWS choose      ENTER confirms     ESC quits the game",
                           "ARROWS choose      ENTER confirms     ESC previous menu", "any key - go on      ESC previous menu",
                           "any key - next page       Esc back to the game",
                           "<- previous page        any other key - back to the game",
                           "<- previous page        any key - next page       Esc back to the game",
                           "<- previous      -> next      ENTER choose     ESC cancel", "any key - back to the menu",
                           "R - watch again      any other key - back to the menu",
                           "ENTER confirms      ESC leaves it unchanged",
                           "REPLAY - paused      P go on      F 4x faster      ESC back",
                           "REPLAY 4x      F normal speed      P pause      ESC back",
                           "REPLAY      F 4x faster      P pause      ESC back"})
        hint(id);
    // The set-up's hint at its longest: a slot chosen in a versus mode, ready,
    // phones open. Its box has room for three lines; it should need two at most.
    add("set-up hint", [] {
        return Tr("Another key - another player") + "      " + Tr("Pressing again - switch off") + "      " + Tr("J - name") +
               "      " + Tr("P - side") + "      " + Tr("ENTER - done") + "      " + Tr("T - close the phones");
    }, 8, 700, 2);
    // The mode descriptions end above the hint line: 13 lines of 36 pixels.
    for (int m = 1; m <= ModeCount; ++m) add("mode " + std::to_string(m), [m] { return ModeTexts[m]; }, 18, 700, 13);
    // The help pages' box is 500 pixels high, 24 a line.
    for (int h = 1; h <= HelpPageCount; ++h) add("help " + std::to_string(h), [h] { return HelpTexts[h]; }, 15, 700, 20);
    for (int r = 1; r <= RoomAnswerCount; ++r) {
        add("room " + std::to_string(r), [r] { return RoomNames[r]; }, 24, 700, 1);
        add("room text " + std::to_string(r), [r] { return RoomTexts[r]; }, 18, 700, 2);
    }
    add("room heading, one", [] { return TrC("one player", "Choose a room"); }, 24, 700, 1);
    add("room heading, several", [] { return TrC("several players", "Choose a room"); }, 24, 700, 1);
    // The set-up: heading and explanation beside the phones' code too.
    const int besideCode = PhoneCodeLeft - 60;
    add("set-up heading", [] { return Tr("Choose your keys"); }, 24, besideCode, 1);
    const char* setupText = "Every player may choose the key with which he will control the game, and enter his name. "
                            "Do not forget to switch off the figures nobody controls...";
    // Three lines of 36 pixels overhang the box of 100 a little, as the Czech does.
    add("set-up text", [setupText] { return Tr(setupText); }, 18, 700, 3);
    add("set-up text beside the code", [setupText] { return Tr(setupText); }, 13, besideCode, 3);
    for (const char* id : {"(To start, you must switch on at least two players...)",
                           "(To start, you must split into two teams. A player changes his side with the P key. So far "
                           "you are all crooks...)",
                           "(To start, you must split into two teams. A player changes his side with the P key. So far "
                           "you are all policemen...)"})
        add(std::string("set-up problem: ") + id, [id] { return Tr(id); }, 10, besideCode, 5);
    for (const char* id : {"Enter a name:", "Enter your name", "Change your name or confirm it with ENTER"})
        add(std::string("name box: ") + id, [id] { return Tr(id); }, 12, 400, 2);
    // A slot's lines under the figure: 72 pixels at size 8.
    for (int s = 1; s <= SlotCount; ++s)
        for (int k = 0; k < 2; ++k)
            add("key " + std::to_string(s) + "/" + std::to_string(k), [s, k] { return KeyNames[s][size_t(k)]; }, 8, 72, 1);
    add("side: policeman", [] { return TrC("side", "policeman"); }, 8, 72, 1);
    add("side: crook", [] { return TrC("side", "crook"); }, 8, 72, 1);
    add("phone", [] { return Tr("Phone"); }, 8, 72, 1);
    add("pad", [] { return Fill(Tr("Pad {number}"), {{"number", "10"}}); }, 8, 72, 1);
    // A default name needs no shortening in its slot's two lines (size 10).
    add("default name", [] { return ToUtf8(DefaultSlotName(SlotCount)); }, 10, 72, 2);
    // The status lines may move left to x = 400 at the longest values.
    add("status: time", [] { return Fill(Tr("Time: {time}"), {{"time", "59:59.94"}}); }, 18, 398, 1);
    add("status: penalty", [] { return Fill(Tr("Penalty: +{time}"), {{"time", "59:59.94"}}); }, 18, 398, 1);
    add("status: collected", [] { return Fill(Tr("Collected: {count}"), {{"count", "99/99"}}); }, 18, 398, 1);
    add("status: downed", [] { return Fill(Tr("Downed: {count}"), {{"count", "100/100"}}); }, 18, 398, 1);
    add("status: dealt with", [] { return Fill(Tr("Dealt with: {count}"), {{"count", "100"}}); }, 18, 398, 1);
    add("status: left", [] { return Fill(Tr("Left: {time}"), {{"time", "9:59"}}); }, 18, 398, 1);
    // The results: the header over the 750 pixels from x = 50, at its longest.
    for (int m = 1; m <= ModeCount; ++m)
        add("results header " + std::to_string(m), [m] {
            return Fill(TrN("{mode}, both rooms, {count} player:", "{mode}, both rooms, {count} players:", 10),
                        {{"mode", ModeNames[m]}, {"count", "10"}});
        }, 18, 749, 1);
    add("no results", [] { return Tr("No results yet"); }, 14, 700, 1);
    add("your result", [] { return Tr("Your result:"); }, 14, 420 - 80 - 8, 1);
    // The versus lines keep clear of the player panels.
    const int versus = 2 * (710 - 8 - 400) - 2;
    for (const char* id : {"N O B O D Y   W O N", "WINNERS:", "LOSERS:"})
        add(std::string("versus: ") + id, [id] { return Tr(id); }, 18, versus, 1);
    add("versus: winner", [] { return Fill(Tr("The winner is: {name}"), {{"name", "Bartoloměj Kříž"}}); }, 18, versus, 1);
    add("versus: place", [] {
        return Fill(Tr("Place {place}:    {names}   ({score})"), {{"place", "10"}, {"names", "Eva"}, {"score", "100"}});
    }, 18, versus, 1);
    // The settings screen: labels and values in their columns.
    for (const char* id : {"Effects' volume", "Screen", "Pictures a second", "Names over the figures",
                           "Numbers over the figures", "Colours for colour-blind players", "Pause when a phone drops",
                           "Address for the phones", "Port for the phones", "Language"})
        add(std::string("setting: ") + id, [id] { return TrC("setting", id); }, 14, 360, 1);
    for (const char* id : {"silence", "full screen", "window", "as the display", "the first three seconds", "always",
                           "never", "found by the game", "any free one", "yes", "no", "as the system"})
        add(std::string("setting value: ") + id, [id] { return TrC("setting", id); }, 14, 320, 1);
    add("settings heading", [] { return TrC("screen", "Settings"); }, 24, 700, 1);
    hint("ARROWS up and down choose      ARROWS left and right or ENTER change      ESC previous menu");
    // The join screen: heading, explanation, the fields' labels, the line under them, the listing.
    add("join heading", [] { return TrC("screen", "Join a network game"); }, 24, 700, 1);
    add("join explanation", [] {
        return Fill(Tr("Type the address and the code that the host's screen shows, or pick a game found on the local "
                       "network. A port other than {port} goes after the address and a colon."),
                    {{"port", "27960"}});
    }, 11, 680, 3);
    for (const char* id : {"Host's address", "Join code"})
        add(std::string("join label: ") + id, [id] { return TrC("join", id); }, 14, 262, 1);
    add("join listing", [] { return TrC("join", "Games on the local network"); }, 14, 700, 1);
    add("join looking", [] { return Tr("Looking for games on the local network..."); }, 12, 680, 1);
    for (int n : {0, 1, 2, 5, 10})
        add("join free places " + std::to_string(n), [n] {
            return Fill(TrN("{count} free place", "{count} free places", n), {{"count", std::to_string(n)}});
        }, 14, 210, 1);
    for (const char* id : {"Type the host's address.", "The join code has ten letters and digits, as the host's screen shows it.",
                           "Joining a network game is not available in this version of the game."})
        add(std::string("join line: ") + id, [id] { return Tr(id); }, 13, 680, 2);
    add("join line: not an address", [] {
        return Fill(Tr("This is not an address. Type it as, for example, 192.168.1.20 or 192.168.1.20:{port}."), {{"port", "27960"}});
    }, 13, 680, 2);
    hint("ARROWS choose      ENTER confirms     ESC give up joining");
    // The pause and the quit question.
    add("paused", [] { return Tr("PAUSED"); }, 36, 400, 1);
    add("pause: go on", [] { return Tr("P, PAUSE or ENTER - go on"); }, 12, 400, 1);
    add("pause: end", [] { return Tr("ESC - end the match"); }, 12, 400, 1);
    add("pause: phone", [] { return Fill(Tr("Waiting for the phone of player {slots}"), {{"slots", "10"}}); }, 11, 400, 1);
    add("pause: network host", [] { return Tr("Held on every PC."); }, 11, 400, 1);
    add("pause: network guest", [] { return Tr("The host ends it; ESC leaves the network game."); }, 11, 400, 1);
    add("set-up: from", [] { return Tr("this PC"); }, 8, 72, 1);
    add("set-up: from host", [] { return Tr("host"); }, 8, 72, 1);
    add("quit question", [] { return Tr("Really quit?"); }, 18, 360, 1);
    add("quit keys", [] { return Tr("ESC - quit the game      anything else - stay"); }, 10, 360, 1);
    // The set-up's key mode.
    add("key mode: press", [] {
        return Fill(Tr("Player {slot}: press the key, mouse button or pad button you want to play with."), {{"slot", "10"}});
    }, 12, 700, 2);
    add("key mode: kept", [] {
        return Tr("The game keeps this key for itself: Esc, F11, Enter, the left and right arrows, Backspace, J, K, P, T and Pause");
    }, 10, 700, 2);
    add("key mode: taken", [] {
        return Fill(Tr("Player {slot} ({name}) has this key already"), {{"slot", "10"}, {"name", "Bartoloměj Kříž"}});
    }, 10, 700, 1);
    hint("Key and ENTER - take it      ARROWS - another player      BACKSPACE - own key      ESC - back");
    add("keypad line", [] { return TrC("keypad key", "Keypad"); }, 8, 72, 1);
    add("pad button", [] { return Fill(TrC("pad", "Button {name}"), {{"name", "10"}}); }, 8, 72, 1);
    for (const char* id : {"Up", "Left", "Right"})
        add(std::string("arrow: ") + id, [id] { return TrC("key", id); }, 8, 72, 1);
    // The help's page of controls: its labels in their column.
    for (const char* id : {"Players 1 to 10", "Game pad", "Phones", "Player set-up", "Pistol", "After a match", "Replay",
                           "In a match", "Window"})
        add(std::string("controls: ") + id, [id] { return TrC("controls", id); }, 11, 170, 1);
    add("set-up: the phones' explanation", [] {
        return Tr("Phones: point the phone's camera at the code on the right and open the link. The phone must be on the "
                  "same Wi-Fi as this computer.");
    }, 10, 450, 3);
    // The button of the message box the game draws itself: 110 pixels.
    add("message box button", [] { return TrC("key", "Enter"); }, 12, 100, 1);
    add("banner: victory", [] { return Tr("Victory!"); }, 24, 800, 1);
    add("banner: defeat", [] { return Tr("Defeat!"); }, 24, 800, 1);
    return p;
}

TEST(Fit, EveryTextFitsItsPlaceInEveryLanguage) {
    std::string error;
    ASSERT_TRUE(GlyphsAvailable(&error)) << error;
    std::vector<std::string> problems;
    LoadCatalogues(std::string(SOURCE_DIR) + "/po", &problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(LanguagesAvailable().size(), 7u);
    TBitmap bmp(800, 600, pf16bit);
    TCanvas& c = bmp.Canvas();
    c.Font.Bold = true;
    const std::vector<tplace> places = Places();
    for (const std::string& language : LanguagesAvailable()) {
        SetLanguage(language);
        for (const tplace& p : places) {
            c.Font.Size = p.size;
            const std::string text = p.text();
            const std::vector<std::string> lines =
                WrapText(text, p.width, [&c](const std::string& s) { return c.TextWidth(s); });
            EXPECT_LE(int(lines.size()), p.lines)
                << language << ", " << p.what << ": " << lines.size() << " lines where there is room for " << p.lines
                << ": " << text;
            for (const std::string& line : lines)
                EXPECT_LE(c.TextWidth(line), p.width) << language << ", " << p.what << ": a word too wide: " << line;
        }
    }
    SetLanguage("cs");
}

}  // namespace
