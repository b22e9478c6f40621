#include "ui/UHiScore.h"

void TakeMatchResult() {}
void StoreHighScore() {}
int CompareResults(const tresult&, const tresult&) { return 0; }
void BuildPlayersKey(int32_t& players, std::string& key) { players = 1; key.clear(); }
void ClearHighScores() {}
void LoadHighScores(const std::string&) {}
bool SaveHighScores(const std::string&) { return true; }
std::string HiScoreFileBytes() { return {}; }
std::string ParseHiScoreFile(const std::string&) { return {}; }
