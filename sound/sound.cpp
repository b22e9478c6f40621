// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/random.h"
#include "sound/system.h"

namespace {
// While this holds a function, PlaySound hands it the resolved name and stops there, so neither
// the disk nor SoundSystem is touched.
std::function<void(const std::string&, int)> playHook;
}

void SetPlaySoundHook(std::function<void(const std::string&, int)> hook) { playHook = std::move(hook); }

std::string ResolveSoundName(const std::string& Name, trandom& gen) {
    std::string name = Name;
    size_t mark = name.find('?');
    // Only a digit right after the first '?' counts; any other name passes unchanged. With
    // "hit?3", a draw of 1 gives k = 2 and the name "hit2".
    if (mark != std::string::npos && mark + 1 < name.size() && name[mark + 1] >= '0' && name[mark + 1] <= '9') {
        int32_t k = gen.Random(name[mark + 1] - '0') + 1;
        name.replace(mark, 2, std::to_string(k));
    }
    return name;
}

std::string ResolveSoundName(const std::string& Name) {
    trandom gen{RandSeed};
    std::string name = ResolveSoundName(Name, gen);
    // The advanced seed goes back, or the next call would repeat this draw.
    RandSeed = gen.seed;
    return name;
}

void PlaySound(const std::string& Name, int Volume) {
    // Resolved before the hook and the file check, so RandSeed advances the same whether or not
    // anything is heard.
    std::string name = ResolveSoundName(Name);
    if (playHook) {
        playHook(name, Volume);
        return;
    }
    std::string path = DataPath("Sounds/" + name + ".wav");
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    if (SoundSystem) SoundSystem->QueueSound(path, Volume);
}

void StartSoundSystem() {
    SoundSystem = std::make_unique<TSoundSystem>();
    SoundSystem->Open();
    SoundSystem->SetMasterVolume(1000);
    SoundSystem->SetRunning(true);
}

void StopSoundSystem() { SoundSystem.reset(); }
