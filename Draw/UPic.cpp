#include "Draw/UPic.h"

void LoadSprites() {}
