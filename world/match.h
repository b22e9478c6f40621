#pragma once
// Match control and clock. (Staged: the world issue fills this in.)
#include <cstdint>

inline int32_t GameMode = 1;
inline int32_t RoomNo = 1;
inline bool TourBothRooms = false;

void StartMatch(bool ContinueTour);
void AdvanceMatch();
void EndMatch();
void MatchKey(uint16_t Key);
