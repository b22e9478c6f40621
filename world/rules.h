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
// Whether a player is down for good: no figure of his stands, and the mode
// neither brings him back nor has lives left for him to get up with. A slot
// with no figure at all is not out.
bool PlayerOut(int32_t slot);
