// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Effects by name: fire and forget, never a visible failure.
#include <functional>
#include <string>

#include "platform/random.h"

// Plays "Sounds/" + Name + ".wav"; a name ending in "?N" picks one of N variants.
void PlaySound(const std::string& Name, int Volume);
// The name with its "?N" (if any) replaced by a variant 1..N drawn from the
// shared random generator: one draw per call that has a variant.
std::string ResolveSoundName(const std::string& Name);
// The same with the draw taken from another generator (the match's own).
std::string ResolveSoundName(const std::string& Name, trandom& gen);
// Tests and the runner record requests instead of playing them.
void SetPlaySoundHook(std::function<void(const std::string& resolvedName, int volume)> hook);

// Start-up (before the window) and shutdown (last). Without a sound device
// the game simply runs silent.
void StartSoundSystem();
void StopSoundSystem();
