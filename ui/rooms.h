// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The room carousel: the rooms a mode can be played in turn like a wheel
// and the player picks one.
#include <cstdint>
#include <string>

#include "content/modes.h"
#include "gfx/surface.h"
#include "platform/input.h"
#include "platform/onebased.h"

inline OneBased<OneBased<int32_t, RoomAnswerCount>, ModeCount> RoomList;  // room choices per mode: 1 gym, 2 pub, 3 tour
inline OneBased<int32_t, ModeCount> RoomListCount;
inline OneBased<int32_t, ModeCount> RoomShown;  // position of the room in front
// 0 still; 1..17 turning to the previous room; -1..-17 turning to the next.
inline int32_t CarouselPhase = 0;
inline bool CarouselBack = false;  // the running turn is being undone

void StepRoomCarousel();
void DrawRoomChoice(TCanvas& canvas);
// The carousel a fraction f (0 to 1) of a timer event on from its last step,
// turning on between the steps; and the picture at such a phase.
double CarouselPhaseBetween(double f);
void DrawRoomChoiceAt(TCanvas& canvas, double phase);
// Leaves MenuResult 1 with RoomNo set to the choice, -1 to cancel, or 0.
void RoomChoiceKey(const tinput& in);
// The hint line under the carousel when not its own (empty: its own); a
// network game's guest watches the host choose.
inline std::string (*RoomChoiceHint)() = nullptr;
