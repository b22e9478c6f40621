#include "world/ai.h"

#include <cmath>

#include "platform/random.h"
#include "world/collide.h"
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
    const bool versus = GameMode >= 6 && GameMode <= 10;
    for (int step = 0; step < MaxTrialSteps; ++step) {
        StepBullet(trial, true);
        double d0 = Distance(trial.x, trial.y, ch.centreX, ch.centreY);
        if (d0 > 0) {
            // Squared distances weed out the figures far from the path before
            // the exact ratio is taken; the margin keeps every borderline case exact.
            const double reach = 0.25 * d0 * d0 * 1.000001 + 1;
            const tworldscan* cached = CurrentWorldScan();
            const int32_t count = charCount;
            // A rough pass in single precision (which the compiler runs four
            // figures at a time) leaves only the figures near the path.
            float near[MaxChars];
            if (cached) {
                const float tx = float(trial.x), ty = float(trial.y);
                const float roughReach = float(reach) * 1.001f + 64.0f;
                // All slots, used or not: a fixed count the compiler can vectorise.
                for (int j = 0; j < MaxChars; ++j) {
                    float dx = tx - cached->centreXf[size_t(j)], dy = ty - cached->centreYf[size_t(j)];
                    near[j] = dx * dx + dy * dy - roughReach;
                }
            }
            for (int j = 1; j <= count; ++j) {
                if (cached && near[j - 1] > 0) continue;
                const tchar& o = chars[j];
                double dx = double(trial.x) - o.centreX, dy = double(trial.y) - o.centreY;
                if (dx * dx + dy * dy > reach) continue;
                if (!o.active || o.index == ch.index) continue;
                bool target = versus || (ch.player > 0) != (o.player > 0);
                double& best = target ? targetMin : friendMin;
                // Only a figure that may beat the best so far needs its exact ratio.
                if (dx * dx + dy * dy > best * best * d0 * d0 * 1.000001 + 1) continue;
                double ratio = std::sqrt(dx * dx + dy * dy) / d0;
                if (ratio >= 0.5) continue;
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
