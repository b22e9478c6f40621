#pragma once
// The rules of the modes: when a match is won or lost, and what the players'
// keys do during a match.
#include <cstdint>

// The mode's rules, once per timer event before the world steps.
void ApplyModeRules();
// A key-down during a match: Esc ends it; in training any other key fires
// the one figure, in the other modes a player's own key fires his.
void MatchKey(uint16_t Key);

// Whether a side (1 police, 2 crooks) still has a player standing or one who
// will get up again.
bool SideInFight(int32_t side);
