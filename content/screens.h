#pragma once
// The screen flags: exactly one is true at any time. The screen flow owns
// them; the world and the screens switch them where they hand over.
#include <cstdint>

inline bool ScrLoading = true;
inline bool ScrMainMenu = false;
inline bool ScrFadeOut = false;
inline bool ScrFadeIn = false;
inline bool ScrHelp = false;
inline bool ScrModeIntro = false;
inline bool ScrNameEntry = false;
inline bool ScrPlayerSetup = false;
inline bool ScrRoomChoice = false;
inline bool ScrMatch = false;
inline bool ScrResults = false;

inline int32_t CurrentMenu = 1;   // 1 main, 2 training, 3 co-operation, 4 versus
inline int32_t NextMenu = 0;      // 0: the program is to end
inline uint32_t FadeDeadline = 0;
inline int32_t MenuResult = 0;
inline int32_t HelpPage = 1;
