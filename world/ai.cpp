// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/ai.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "content/modes.h"
#include "world/bullets.h"
#include "world/collide.h"
#include "world/tuning.h"

void AiDecide(tchar& ch) {
    if (ch.ammo <= 0) return;
    // One draw per shot in the magazine: a full pistol itches more.
    bool urge = false;
    for (int i = 0; i < ch.ammo; ++i)
        if (MatchRandom(1000) < AiFireChance) urge = true;
    if (!urge) return;
    // A friend only holds the shot back when he is nearer the path than a
    // target that is nearer than AimNear, so friends farther than that need
    // not be measured: starting their best at AimNear gives the same decision.
    double friendMin = 0, targetMin = 0;
    ScanAim(ch, AimNear, friendMin, targetMin);
    if (targetMin < AimNear && targetMin < friendMin) {
        Fire(ch);
    } else if (targetMin > AimClear && MatchRandom(100) < AimBlueChance) {
        Fire(ch);  // nobody near the path: now and then a shot into the blue
    }
}

void MakeTrialBullet(const tchar& ch, tbullet& bullet) {
    bullet.active = true;
    bullet.spent = false;
    bullet.owner = ch.index;
    bullet.prevX = ch.centreX;
    bullet.prevY = ch.centreY;
    bullet.dir = ch.aim + MatchRandom(2 * AimSpread) - AimSpread;
    bullet.x = ch.hand.x;
    bullet.y = ch.hand.y;
    bullet.z = ch.hand.z;
    bullet.colour = ch.colour;
    bullet.speed = AimTrialSpeed;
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

void EvaluateAim(tchar& ch, double& friendMin, double& targetMin) { ScanAim(ch, 100, friendMin, targetMin); }

void ScanAim(tchar& ch, double friendStart, double& friendMin, double& targetMin) {
    tbullet trial;
    MakeTrialBullet(ch, trial);
    friendMin = friendStart;
    targetMin = 100;
    const bool versus = IsVersusMode(GameMode);
    for (int step = 0; step < MaxTrialSteps; ++step) {
        StepBullet(trial, true);
        double d0 = Distance(trial.x, trial.y, ch.centreX, ch.centreY);
        if (d0 > 0) {
            // Squared distances weed out the figures far from the path before
            // the exact ratio is taken; the margin keeps every borderline case exact.
            const double reach = 0.25 * d0 * d0 * 1.000001 + 1;
            const tworldscan* cached = CurrentWorldScan();
            const int32_t count = charCount;
            auto consider = [&](int j) {
                const tchar& o = chars[j];
                double dx = double(trial.x) - o.centreX, dy = double(trial.y) - o.centreY;
                if (dx * dx + dy * dy > reach) return;
                if (!o.active || o.index == ch.index) return;
                bool target = IsTarget(ch, o);
                double& best = target ? targetMin : friendMin;
                // Only a figure that may beat the best so far needs its exact ratio.
                if (dx * dx + dy * dy > best * best * d0 * d0 * 1.000001 + 1) return;
                double ratio = std::sqrt(dx * dx + dy * dy) / d0;
                if (ratio >= 0.5) return;
                if (ratio < best) best = ratio;
            };
            if (cached) {
                // A rough pass in single precision over all slots, used or
                // not, four figures at a time, leaves a bit for each figure
                // that may come within reach and beat the best ratio of its
                // side so far; only those are looked at, in slot order.
                const float tx = float(trial.x), ty = float(trial.y);
                auto rough = [&](double best) {
                    const double beat = best * best * d0 * d0 * 1.000001 + 1;
                    return float(std::min(reach, beat)) * 1.001f + 64.0f;
                };
                const float targetReach = rough(targetMin), friendReach = rough(friendMin);
                // Every slot's side for this shooter: all ones for a target.
                const uint32_t flip = versus ? ~0u : (ch.player > 0 ? ~0u : 0u);
                const uint32_t all = versus ? ~0u : 0u;
                static_assert(MaxChars % 4 == 0 && MaxChars > 64 && MaxChars <= 128);
                auto four = [&](int j) -> uint64_t {
#if defined(__SSE2__)
                    const __m128 dx = _mm_sub_ps(_mm_set1_ps(tx), _mm_loadu_ps(&cached->centreXf[size_t(j)]));
                    const __m128 dy = _mm_sub_ps(_mm_set1_ps(ty), _mm_loadu_ps(&cached->centreYf[size_t(j)]));
                    const __m128i owned = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cached->playerOwned[size_t(j)]));
                    const __m128 side = _mm_castsi128_ps(_mm_or_si128(
                        _mm_xor_si128(owned, _mm_set1_epi32(int32_t(flip))), _mm_set1_epi32(int32_t(all))));
                    const __m128 limit = _mm_or_ps(_mm_and_ps(side, _mm_set1_ps(targetReach)),
                                                   _mm_andnot_ps(side, _mm_set1_ps(friendReach)));
                    const __m128 d = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), limit);
                    return uint64_t(_mm_movemask_ps(_mm_cmpngt_ps(d, _mm_setzero_ps())));
#else
                    uint64_t bits = 0;
                    for (int k = 0; k < 4; ++k) {
                        const float dx = tx - cached->centreXf[size_t(j + k)], dy = ty - cached->centreYf[size_t(j + k)];
                        const bool target = ((cached->playerOwned[size_t(j + k)] ^ flip) | all) != 0;
                        if (!(dx * dx + dy * dy - (target ? targetReach : friendReach) > 0)) bits |= uint64_t(1) << k;
                    }
                    return bits;
#endif
                };
                uint64_t low = 0, high = 0;
                for (int j = 0; j < 64; j += 4) low |= four(j) << j;
                for (int j = 64; j < MaxChars; j += 4) high |= four(j) << (j - 64);
                const uint64_t nearBits[2] = {low, high};
                for (int word = 0; word < 2; ++word)
                    for (uint64_t bits = nearBits[word]; bits; bits &= bits - 1) {
                        const int j = word * 64 + std::countr_zero(bits) + 1;
                        if (j > count) break;
                        consider(j);
                    }
            } else {
                for (int j = 1; j <= count; ++j) consider(j);
            }
        }
        if (trial.spent) break;
    }
}

bool IsTarget(const tchar& ch, const tchar& other) {
    if (IsVersusMode(GameMode)) return true;
    return (ch.player > 0) != (other.player > 0);
}
