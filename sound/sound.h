#pragma once
// Effects by name. (Staged: the sound issue fills this in.)
#include <functional>
#include <string>

// Plays "Sounds/" + Name + ".wav"; a name ending in "?N" picks one of N variants.
void PlaySound(const std::string& Name, int Volume);
// Tests and the runner record requests instead of playing them.
void SetPlaySoundHook(std::function<void(const std::string& resolvedName, int volume)> hook);

// Start-up (before the window) and shutdown (last).
void StartSoundSystem();
void StopSoundSystem();
