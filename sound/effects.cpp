/*
 * Passes each sound request to the installed hook, if there is one; starting and stopping do
 * nothing.
 */
#include "sound/sound.h"

namespace {
std::function<void(const std::string&, int)> playHook;
}

void SetPlaySoundHook(std::function<void(const std::string&, int)> hook) { playHook = std::move(hook); }

void PlaySound(const std::string& Name, int Volume) {
    if (playHook) playHook(Name, Volume);
}

void StartSoundSystem() {}
void StopSoundSystem() {}
