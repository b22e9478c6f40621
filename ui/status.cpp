#include "ui/status.h"

void DrawStatus() {}
