#include "world/ai.h"

#include <cmath>

#include "platform/random.h"
#include "world/match.h"

void AiDecide(tchar& ch) {
    if (ch.ammo <= 0) return;
    // One draw per shot in the magazine: a full pistol itches more.
    bool urge = false;
    for (int i = 0; i < ch.ammo; ++i)
        if (Random(1000) < AiFireChance) urge = true;
    if (!urge) return;
    double friendMin = 0, targetMin = 0;
    EvaluateAim(ch, friendMin, targetMin);
    if (targetMin < 0.1 && targetMin < friendMin) {
        Fire(ch);
    } else if (targetMin > 1 && Random(100) < 2) {
        Fire(ch);  // nobody near the path: now and then a shot into the blue
    }
}

void MakeTrialBullet(const tchar& ch, tbullet& bullet) {
    bullet.active = true;
    bullet.spent = false;
    bullet.owner = ch.index;
    bullet.prevX = ch.centreX;
    bullet.prevY = ch.centreY;
    bullet.dir = ch.aim + Random(200) - 100;
    bullet.x = ch.hand.x;
    bullet.y = ch.hand.y;
    bullet.z = ch.hand.z;
    bullet.colour = ch.colour;
    bullet.speed = 800;
}

namespace {
double Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double dx = double(x1) - x2, dy = double(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// In a closed room a trial shot is stopped within a few dozen steps; this
// only guards the loop against geometry that never stops it.
constexpr int MaxTrialSteps = 10000;
}  // namespace

void EvaluateAim(tchar& ch, double& friendMin, double& targetMin) {
    tbullet trial;
    MakeTrialBullet(ch, trial);
    friendMin = 100;
    targetMin = 100;
    for (int step = 0; step < MaxTrialSteps; ++step) {
        StepBullet(trial, true);
        double d0 = Distance(trial.x, trial.y, ch.centreX, ch.centreY);
        if (d0 > 0) {
            int32_t count = charCount;
            for (int j = 1; j <= count; ++j) {
                const tchar& o = chars[j];
                if (!o.active || o.index == ch.index) continue;
                double ratio = Distance(trial.x, trial.y, o.centreX, o.centreY) / d0;
                if (ratio >= 0.5) continue;
                double& best = IsTarget(ch, o) ? targetMin : friendMin;
                if (ratio < best) best = ratio;
            }
        }
        if (trial.spent) break;
    }
}

bool IsTarget(const tchar& ch, const tchar& other) {
    if (GameMode >= 6 && GameMode <= 10) return true;
    return (ch.player > 0) != (other.player > 0);
}
