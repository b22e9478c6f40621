#include "gfx/scene.h"

void DrawScene() {}
