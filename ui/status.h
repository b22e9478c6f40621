#pragma once
// The status lines and player panel of a running match. (Staged: the match-graphics issue fills this in.)
void DrawStatus();
