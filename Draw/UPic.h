#pragma once
// Sprite sets, palettes and the frame decoder. (Staged: the match-graphics issue fills this in.)

// Loads the twelve figure files and the thing pictures; throws DataFileError
// naming the file that is missing or damaged.
void LoadSprites();
