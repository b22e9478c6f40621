#pragma once
// The high-score store and "hsc.tab". (Staged: the world issue fills this in.)
void LoadHighScores();
void SaveHighScores();
