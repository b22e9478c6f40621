#pragma once
// The mode rules applied on every world step, and what they ask of the figures.
#include <cstdint>

// Whether a side (1 police, 2 crooks) still has a player standing or one who
// will get up again.
bool SideInFight(int32_t side);
