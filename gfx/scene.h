#pragma once
// Drawing one frame of a running match into BackBitmap. (Staged: the match-graphics issue fills this in.)
void DrawScene();
