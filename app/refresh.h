// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures drawn at the display's pace, between the timer events: the
// running match, the room carousel while it turns and the menu fades. Every
// other screen changes only on a timer event or a key and is drawn then.

// Whether the display's refreshes draw the moving screens (the loop calls
// GameRefresh); else the timer draws every screen, one picture per event.
bool DrawnEveryRefresh();
// The loop's frame handler: draws the screen of the moment if it moves, and shows it.
void GameRefresh();
