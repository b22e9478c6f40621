// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/modes.h"

// The ids are the English texts; po/ holds every language's, Czech the game's own.
const ttexttable<ModeCount> ModeNames{{{
    TrMark("Unsteady Steps"),
    TrMark("Moving in a Crowd"),
    TrMark("Keeping Order"),
    TrMark("The Raid"),
    TrMark("Fight for Your Life"),
    TrMark("Law against Crime"),
    TrMark("Everybody for Himself"),
    TrMark("Work Duties"),
    TrMark("King of the Bar"),
    TrMark("Last Man Standing"),
    TrMark("Keeping Order - Together"),
    TrMark("The Raid - Together"),
    TrMark("Fight for Your Life - Together"),
}}};

// The rows stand in the order of ModeRules: operator[] takes a mode from 1 and reads entry mode -
// 1, so a text moved here describes the wrong mode. Numbers in the prose repeat the rules and must
// change with them: mode 2's hitPenalty of 90 ticks at 18 a second is the 5 seconds named here,
// and its downPenalty of 360 the 20 more. In mode 7 a knock-down's three points are 1 for the hit
// plus 2 for the felling. The closing true turns every \n into a CR, so \n\n ends a paragraph.
const ttexttable<ModeCount> ModeTexts{{{
    TrMarkC("mode 1",
            "Learn to walk when your legs won't obey you. Aim where you do not want to go "
            "and fire: the recoil carries you the opposite way.\n\nBottles appear in the room "
            "one after another. Collect them all as fast as you can."),
    TrMarkC("mode 2",
            "You collect bottles again, but this time in a crowd of colleagues who could not "
            "care less about any bottle.\n\nDo not shoot at them! Every policeman you hit "
            "costs you 5 penalty seconds, and every one you knock down for good 20 "
            "more.\n\nThe best time counts."),
    TrMarkC("mode 3",
            "A gang of drunks is running riot in the room. Restore order and knock every "
            "last one of them down.\n\nThe time it takes you counts."),
    TrMarkC("mode 4",
            "A gang is celebrating here and you are to break it up: knock all its members "
            "down. Careful, these ones shoot back!\n\nBottles you come across on the way heal "
            "you.\n\nThe time counts."),
    TrMarkC("mode 5",
            "This time you play a crook who has burst into a police party. The policemen "
            "call for reinforcements, and there will be more and more of them.\n\nKnock down "
            "as many policemen as you can before they get you."),
    TrMarkC("mode 6",
            "Two teams: the police against the crooks. No points are counted; all that "
            "matters is knocking down the other side.\n\nWhoever falls gets up again, but "
            "after his third fall he is out of the game."),
    TrMarkC("mode 7",
            "Everybody for himself. Hitting an opponent scores one point, knocking him down "
            "three. The one knocked down loses three points, but he is back in the game at "
            "once.\n\nWhen the time runs out, whoever has the most points wins."),
    // this mode was never finished, and no menu offers it
    TrMarkC("mode 8",
            "a description will go here..."),
    TrMarkC("mode 9",
            "The king of the bar holds the beer tap! For every second in which he, and "
            "nobody else, stands behind the tap in the pub, a player scores a point.\n\nWhen "
            "the time runs out, whoever has the most points wins."),
    TrMarkC("mode 10",
            "Everybody has just one life.\n\nThe last one left standing on his feet wins."),
    TrMarkC("mode 11",
            "Keeping Order for several players at once: a gang of drunks is running riot, "
            "and together you knock every last one of them down.\n\nThe time counts."),
    TrMarkC("mode 12",
            "The Raid for several players at once: together you break up the celebrating "
            "gang, who shoot back. Bottles heal you.\n\nThe time counts."),
    TrMarkC("mode 13",
            "Fight for Your Life for several players at once: you all play crooks who have "
            "burst into a police party.\n\nKnock down as many policemen as you can before they "
            "get you."),
}}, true};

// Entry 1 is the gym, 2 the pub and 3 both in one match; RoomTexts below uses the same order, so
// the two tables must be reordered together. Surplus entries fail to compile, but std::array can
// accept too few, which would leave the last answers without a text. The names are single lines,
// so crBreaks stays at its default of false and a line break in a translation would come through
// as \n, not as the CR that the long texts use.
const ttexttable<RoomAnswerCount> RoomNames{{{
    TrMark("Gym"),
    TrMark("Pub"),
    TrMark("Give Me Everything"),
}}};

// Read with the same number as RoomNames: RoomTexts[3] describes RoomNames[3], the gym followed by
// the pub. None of the English texts holds a line break, yet the closing true still matters,
// because operator[] converts the text after Tr has returned it. A translation that breaks its
// lines therefore gets CRs like the other long texts. The numbers start at 1, and 0 or 4 stops at
// the assert in a debug build.
const ttexttable<RoomAnswerCount> RoomTexts{{{
    TrMark("A simple room for basic training. A few pieces of gym equipment and no other "
           "obstacles."),
    TrMark("An ordinary pub with a billiard table, hot meals and draught beer, and above "
           "all with Kordalka."),
    TrMark("The harder one: first the gym, then straight on to the pub, one after the other."),
}}, true};

// Page 1 comes back from operator[] with {game} still in it, since the table only translates and
// converts line breaks; the code that shows the page has to fill it in, and translations must keep
// the placeholder as it is spelt. Pages 2 to 7 open with a short title set off by an empty line,
// while page 1 starts with its greeting. Page 5's ten people and two mouse buttons repeat
// SlotCount and the last two PlayerKeys, so a change there must reach this text too.
const ttexttable<HelpPageCount> HelpTexts{{{
    TrMarkC("help page 1",
            "Welcome to {game}!\n\nThe whole game is played with a single key. With "
            "it you will chase your constable around the gym, weave between the tables in "
            "the pub, collect flying bottles, catch criminals, fight your colleagues, and in "
            "the end you will even play for the other side."),
    TrMarkC("help page 2",
            "A game of one key\n\nYour constable is drunk and cannot be steered. His only help "
            "is his pistol: it points ahead of him, and when you fire, the recoil pushes him "
            "the opposite way.\n\nSo fire at the moment when the place you want to reach is "
            "behind your back."),
    TrMarkC("help page 3",
            "Training\n\nIn the Training menu you will find the games for one player. You can "
            "play each of them in the pub or in the gym.\n\nAny key plays, except Esc, which "
            "ends the game."),
    TrMarkC("help page 4",
            "Together\n\nThe Together menu offers the harder training missions for several "
            "players at once. Everybody's results count together."),
    TrMarkC("help page 5",
            "Against Each Other\n\nUp to ten people can fight it out at one computer. In the "
            "Against Each Other menu you will find the games in which one plays against "
            "another.\n\nBoth mouse buttons serve as the keys of two more players."),
    TrMarkC("help page 6",
            "A word about the weapons\n\nThe coloured ball that leaves the pistol is a big "
            "rubber bullet. Rubber bullets bounce off the walls, and nobody in the game "
            "comes to any serious harm."),
    TrMarkC("help page 7",
            "And who made all this for you?\n\nA band of seven around one key: the one who "
            "laid the foundations and the window, the one who set the drunk legs moving, the "
            "one who drew the gym and the pub, the one who made the pistols sound, the one "
            "who thought up the menus, the one who puts it all on the screen, and the one "
            "who put the whole thing together.\n\nThanks to everyone who tried the game and "
            "fell about laughing."),
}}, true};
