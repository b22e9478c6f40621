#include "ui/UHiScore.h"

void LoadHighScores() {}
void SaveHighScores() {}
