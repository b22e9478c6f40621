// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects, synthesised from oscillators, filtered noise and
// envelopes. Every effect uses its own fixed-seed noise generator, so the
// files come out byte for byte the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "tools/assetgen/assetgen.h"

namespace {

// Builds short effects as buffers of doubles at 44.1 kHz and writes them out as 16-bit wave files,
// with GenerateSounds driving the whole run. An effect function allocates a zeroed buffer, adds
// its layers into it, then cleans the ends and scales the result to a chosen peak, so amplitudes
// inside one effect matter only relative to each other. Oscillator phases, filter memories and
// noise generators advance one sample at a time, so swapping two layers that share a generator
// changes the output. The stereo pieces mix their notes first, add the room next and normalise
// last.
constexpr int Rate = 44100;
constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;

using tSignal = std::vector<double>;

// Both sides must have the same length: the mixing loops and WriteWave take their bounds from the
// left one and index the right with them.
struct tStereo {
    tSignal left, right;
};

// Rounds to the nearest sample, so a product that lands a hair under a whole number does not lose
// one. 0.0015 s is 66.15 samples and gives 66.
int Samples(double seconds) { return int(std::lround(seconds * Rate)); }

// xorshift32: small, fast and the same everywhere.
struct tNoise {
    uint32_t state;
    // A zero state would stay zero through every shift and xor, so a zero seed is swapped for a
    // fixed nonzero one.
    explicit tNoise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state is never zero, so dividing by 2^31 and subtracting 1 gives values strictly
        // between -1 and 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// RBJ biquad whose coefficients may change every sample.
struct tBiquad {
    // The defaults pass the input through unchanged until one of the filter shapes is set.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Dividing by a0 here lets Run leave it out. Only coefficients change, not the stored samples,
    // so a filter can be retuned in the middle of a sound without restarting.
    void Set(double nb0, double nb1, double nb2, double a0, double na1, double na2) {
        b0 = nb0 / a0;
        b1 = nb1 / a0;
        b2 = nb2 / a0;
        a1 = na1 / a0;
        a2 = na2 / a0;
    }
    void Lowpass(double f, double q) {
        double w = TwoPi * f / Rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    void Highpass(double f, double q) {
        double w = TwoPi * f / Rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Peak gain 1 at the centre.
    void Bandpass(double f, double q) {
        double w = TwoPi * f / Rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        Set(al, 0, -al, 1 + al, -2 * c, 1 - al);
    }
    double Run(double x) {
        // Works from the last two inputs and outputs. Call it once per sample and in order, since
        // each call shifts that history.
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A formant resonator with unity gain at 0 Hz, so a cascade of them shapes
// a voice the way a vocal tract does.
struct tResonator {
    double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
    void Set(double f, double bw) {
        double t = 1.0 / Rate;
        // bw sets how fast the resonance dies and f where it sits. Choosing a as 1 - b - c makes
        // the gain at 0 Hz exactly a / (1 - b - c) = 1.
        c = -std::exp(-TwoPi * bw * t);
        b = 2 * std::exp(-Pi * bw * t) * std::cos(TwoPi * f * t);
        a = 1 - b - c;
    }
    double Run(double x) {
        double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Eases from 0 to 1 with a flat slope at both ends. Input outside 0..1 is clamped, so callers can
// pass an unbounded ramp such as (x - 0.12) / 0.88 and get 0 before it and 1 after it.
double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Rises over `attack` seconds along a quarter sine, then decays with `tau`.
double Hit(double t, double attack, double tau) {
    if (t < 0) return 0;
    double rise = t < attack ? std::sin(0.5 * Pi * t / attack) : 1.0;
    // Until the attack ends the exponent is zero, so the decay starts from exactly 1 without a
    // step. With attack 0.001 and tau 0.002, t = 0.003 gives exp(-1), about 0.37. A zero attack
    // skips the division and starts at full level.
    return rise * std::exp(-(t - std::min(t, attack)) / tau);
}

// Adds to what the buffer already holds and stops at its end, so a tail longer than the effect is
// simply cut. start must not be negative, as only the upper bound is checked.
void AddSine(tSignal& s, double start, double length, double amp, double freq, double attack, double tau,
             double phase = 0) {
    int i0 = Samples(start), n = Samples(length);
    for (int i = 0; i < n && i0 + i < int(s.size()); i++) {
        double t = double(i) / Rate;
        s[i0 + i] += amp * Hit(t, attack, tau) * std::sin(TwoPi * freq * t + phase);
    }
}

// A struck bar or bell: inharmonic partials, the higher ones dying faster.
void AddBell(tSignal& s, double start, double amp, double freq, double tau) {
    static const double ratio[] = {1.0, 2.0, 3.01, 4.17, 5.43};
    static const double level[] = {1.0, 0.45, 0.18, 0.10, 0.05};
    for (int k = 0; k < 5; k++) {
        // The ratios ascend, so once one partial is too high the rest are too. A 2093 Hz bell tops
        // out at about 11365 Hz and keeps all five.
        if (freq * ratio[k] > 16000) break;
        // Six time constants leave the slowest partial at about 0.25% of its level. The fifth
        // partial decays 4.2 times faster than the first.
        AddSine(s, start, tau * 6, amp * level[k], freq * ratio[k], 0.002, tau / (1 + 0.8 * k));
    }
}

// A filtered noise burst: rise, exponential decay, through a band-pass.
void AddNoiseBurst(tSignal& s, tNoise& noise, double start, double amp, double attack, double tau,
                   double centre, double q) {
    // A fresh filter for each burst, while the noise comes from the caller's generator and moves
    // on. Two bursts in one effect therefore differ, and their order affects the samples.
    tBiquad bp;
    bp.Bandpass(centre, q);
    int i0 = Samples(start), n = Samples(attack + tau * 7);
    for (int i = 0; i < n && i0 + i < int(s.size()); i++) {
        double t = double(i) / Rate;
        s[i0 + i] += amp * Hit(t, attack, tau) * bp.Run(noise.Next());
    }
}

// The last touches every effect gets: no DC and no click at either end.
void Polish(tSignal& s) {
    double prevX = 0, prevY = 0;
    // The pole sits just below 1, at about 0.9979, which puts the high-pass corner near 15 Hz: a
    // constant offset drains away while audible bass stays.
    const double r = 1.0 - TwoPi * 15.0 / Rate;
    for (double& v : s) {
        double y = v - prevX + r * prevY;
        prevX = v;
        prevY = y;
        v = y;
    }
    // Fades follow the filter so that the outermost samples end up exactly zero. Capping each at a
    // quarter of the length keeps them from overlapping in a very short signal, and an empty one
    // skips both loops.
    int fadeIn = std::min<int>(Samples(0.0015), int(s.size()) / 4);
    int fadeOut = std::min<int>(Samples(0.012), int(s.size()) / 4);
    for (int i = 0; i < fadeIn; i++) s[i] *= double(i) / fadeIn;
    for (int i = 0; i < fadeOut; i++) s[s.size() - 1 - i] *= double(i) / fadeOut;
}

double Peak(const tSignal& s) {
    double top = 0;
    for (double v : s) top = std::max(top, std::abs(v));
    return top;
}

void Scale(tSignal& s, double gain) {
    for (double& v : s) v *= gain;
}

// Every effect ends at a fixed peak well below full scale, so several
// together rarely reach the mixer's limit.
tSignal Finished(tSignal s, double peak) {
    Polish(s);
    double top = Peak(s);
    if (top > 0) Scale(s, peak / top);
    return s;
}

// One gain for both sides, so the stereo picture stays as mixed.
void FinishStereo(tStereo& s, double peak) {
    Polish(s.left);
    Polish(s.right);
    double top = std::max(Peak(s.left), Peak(s.right));
    if (top > 0) {
        Scale(s.left, peak / top);
        Scale(s.right, peak / top);
    }
}

// The upper clamp stops one step short of 1.0, because 1.0 * 32768 does not fit in an int16_t. So
// 1.0 becomes 32767, 0.5 becomes 16384 and -1.0 becomes -32768.
int16_t ToPcm(double v) { return int16_t(std::lrint(std::clamp(v, -1.0, 32767.0 / 32768.0) * 32768.0)); }


// "RIFF", "WAVE", a 16-byte "fmt " chunk and "data": the layout the game reads.
void WriteWave(const std::string& path, const tSignal& left, const tSignal* right) {
    uint16_t channels = right ? 2 : 1;
    uint32_t dataBytes = uint32_t(left.size()) * 2 * channels;
    std::string out;
    out += "RIFF";
    // The size field counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data header make 36, plus the samples.
    PutLE32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutLE32(out, 16);
    PutLE16(out, 1);
    PutLE16(out, channels);
    PutLE32(out, Rate);
    // Bytes per second: 44100 * 2 * 2 = 176400 for stereo. It must agree with the rate, channel
    // count and sample size written around it.
    PutLE32(out, Rate * 2 * channels);
    PutLE16(out, uint16_t(2 * channels));
    PutLE16(out, 16);
    out += "data";
    PutLE32(out, dataBytes);
    for (size_t i = 0; i < left.size(); i++) {
        PutLE16(out, uint16_t(ToPcm(left[i])));
        if (right) PutLE16(out, uint16_t(ToPcm((*right)[i])));
    }
    // A failed open leaves the stream in a fail state, so the single test after the write catches
    // that as well.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// ---- pistol ----

tSignal ShotFire() {
    tSignal s(Samples(0.40));
    tNoise noise(0x51A7F1E5);
    tBiquad crackBand, crackTop, bodyLow;
    crackBand.Bandpass(1700, 0.7);
    crackTop.Lowpass(4500, 0.707);
    bodyLow.Lowpass(380, 0.8);
    // The falling pitches are summed into a phase step by step. Multiplying the current frequency
    // by t instead would bend the pitch wrongly, since the frequency itself changes with t. The
    // same pattern is used in the other gliding voices.
    double popPhase = 0, thumpPhase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / Rate;
        // One draw per sample feeds both the crack and the body, so the two bands come from the
        // same noise.
        double n = noise.Next();
        double crack = crackTop.Run(crackBand.Run(n)) * Hit(t, 0.0006, 0.011);
        // The rubbery part: a cork-like pop whose pitch drops fast.
        popPhase += TwoPi * (170 + 720 * std::exp(-t / 0.018)) / Rate;
        double pop = std::sin(popPhase) * Hit(t, 0.001, 0.032);
        thumpPhase += TwoPi * (52 + 105 * std::exp(-t / 0.028)) / Rate;
        double thump = std::sin(thumpPhase) * Hit(t, 0.002, 0.085);
        double body = bodyLow.Run(n) * Hit(t, 0.001, 0.045);
        s[i] = 1.1 * crack + 0.55 * pop + 0.95 * thump + 0.9 * body;
    }
    return Finished(std::move(s), 0.46);
}

tSignal ShotEmpty() {
    tSignal s(Samples(0.13));
    tNoise noise(0xC11C0001);
    // Trigger, then the hammer falling on nothing.
    AddNoiseBurst(s, noise, 0.000, 0.9, 0.0003, 0.0016, 3800, 0.9);
    AddSine(s, 0.000, 0.05, 0.22, 3150, 0.0004, 0.010);
    AddSine(s, 0.000, 0.05, 0.12, 4730, 0.0004, 0.006);
    AddNoiseBurst(s, noise, 0.034, 1.0, 0.0003, 0.0020, 2600, 0.8);
    AddSine(s, 0.034, 0.06, 0.26, 2280, 0.0004, 0.013);
    AddSine(s, 0.034, 0.06, 0.10, 5120, 0.0004, 0.006);
    return Finished(std::move(s), 0.36);
}

// A noise tick plus four ringing partials, with the higher ones weaker and shorter. A base of 1900
// puts the tick at 3420 Hz and the partials at 1900, 2888, 4389 and 5947 Hz.
void MetalClick(tSignal& s, tNoise& noise, double start, double amp, double base) {
    AddNoiseBurst(s, noise, start, amp, 0.0003, 0.0025, base * 1.8, 0.7);
    static const double ratio[] = {1.0, 1.52, 2.31, 3.13};
    static const double level[] = {0.42, 0.30, 0.20, 0.12};
    static const double tau[] = {0.045, 0.032, 0.022, 0.016};
    for (int k = 0; k < 4; k++) AddSine(s, start, 0.25, amp * level[k], base * ratio[k], 0.0004, tau[k]);
}

tSignal ShotReload() {
    tSignal s(Samples(0.40));
    tNoise noise(0x8E10AD00);
    MetalClick(s, noise, 0.00, 0.8, 1900);
    // The partials ask for 0.25 s from 0.17 s, past the end of the 0.40 s buffer. AddSine cuts
    // them there, where even the longest has decayed to under 1%.
    MetalClick(s, noise, 0.17, 1.0, 1240);
    // The slide seating home adds a short low knock to the clack.
    AddSine(s, 0.17, 0.12, 0.45, 180, 0.001, 0.028);
    return Finished(std::move(s), 0.42);
}

tSignal ShotBounce() {
    tSignal s(Samples(0.52));
    tNoise noise(0xB0C0B0C0);
    AddNoiseBurst(s, noise, 0.0, 0.7, 0.0003, 0.0022, 3000, 1.2);
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / Rate;
        // A spring: the pitch starts sharp and wobbles as it settles.
        double f = 430 * (1 + 0.22 * std::exp(-t / 0.07)) *
                   (1 + 0.07 * std::exp(-t / 0.14) * std::sin(TwoPi * 17 * t));
        phase += TwoPi * f / Rate;
        double v = 0;
        // Each harmonic decays in proportion to its number, with a time constant of 143 ms for the
        // first and 24 ms for the sixth, so the tone starts bright and dulls quickly.
        for (int k = 1; k <= 6; k++) v += std::pow(k, -1.3) * std::exp(-t * k * 7.0) * std::sin(k * phase);
        s[i] += 0.8 * v * Hit(t, 0.001, 0.12);
    }
    return Finished(std::move(s), 0.40);
}

// ---- voices ----

struct tCry {
    double f0;       // base pitch of the voice
    double length;   // seconds
    double turn;     // where the vowel moves from "a" to "u", as a part of the length
    double formant;  // vocal tract scale: above 1 for smaller people
    uint32_t seed;
};

// "Aaa-uu": a pained cry whose vowel glides from a to u while the pitch jumps
// up and sinks away.
tSignal Cry(const tCry& c) {
    tSignal s(Samples(c.length));
    tNoise noise(c.seed);
    tResonator f1, f2, f3, f4;
    tBiquad breathBand;
    breathBand.Bandpass(1800, 0.6);
    double phase = 0, drift = 0, last = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / Rate, x = t / c.length;
        // Pitch: sharp rise at the onset, then a long sag.
        double contour = 1.12 + 0.22 * Smooth(x / 0.12) - 0.45 * Smooth((x - 0.12) / 0.88);
        // A slow running average of noise, with a memory of about 1000 samples or 23 ms, makes the
        // pitch waver irregularly. It takes one draw per sample and the breath below takes
        // another.
        drift = 0.999 * drift + 0.001 * noise.Next();
        double vibrato = 0.018 * std::sin(TwoPi * 6.3 * t) * Smooth(x / 0.3);
        double f0 = c.f0 * contour * (1 + vibrato + 0.6 * drift);
        phase += TwoPi * f0 / Rate;
        // Takes off a whole number of turns, which leaves sin(k * phase) the same for an integer
        // k, so the wave does not jump and the argument stays small.
        if (phase > TwoPi * 1000) phase -= TwoPi * 1000;
        double source = 0;
        // The number of harmonics follows the pitch so that they stay below 5500 Hz, far from half
        // the sample rate. At 168 Hz there are 32.
        for (int k = 1; k * f0 < 5500; k++) source += std::pow(k, -1.15) * std::sin(k * phase);
        source += 0.35 * breathBand.Run(noise.Next());
        // The vowel blend is 0 until 0.2 before the turn, one half at the turn and 1 from 0.2
        // after it. With turn 0.45 the glide covers x from 0.25 to 0.65 and moves the first
        // formant from 780 to 330 Hz, times the voice scale.
        double v = Smooth((x - c.turn + 0.2) / 0.4);
        double sc = c.formant;
        f1.Set(sc * (780 + (330 - 780) * v), 90);
        f2.Set(sc * (1240 + (760 - 1240) * v), 110);
        f3.Set(sc * (2600 + (2380 - 2600) * v), 170);
        f4.Set(sc * 3500, 260);
        double y = f4.Run(f3.Run(f2.Run(f1.Run(source))));
        // Lips radiate the highs better than the cascade alone passes them.
        double bright = y - 0.6 * last;
        last = y;
        // The onset lasts a fixed 25 ms, while the release takes the last 38% of the cry, however
        // long that is.
        double env = Smooth(t / 0.025) * (1 - Smooth((x - 0.62) / 0.38));
        // The "u" is darker and quieter; lift it a little so the cry does not vanish.
        s[i] = bright * env * (1 + 0.6 * v);
    }
    return Finished(std::move(s), 0.50);
}

// ---- bodies ----

struct tThud {
    // The thump falls from fStart to fEnd in Hz and decays with tau in seconds. cut is the
    // low-pass corner of the slap and wall the lower of two resonances, also in Hz.
    double fStart, fEnd, tau, cut, wall;
    double second;  // a second, weaker bump after this many seconds (0: none)
    bool rattle;
    uint32_t seed;
};

// Layers a falling sine, a low-passed slap and a knock that excites two resonators. It runs from
// start to the end of the buffer and adds to what is there.
void AddThump(tSignal& s, tNoise& noise, const tThud& d, double start, double amp) {
    tBiquad low;
    low.Lowpass(d.cut, 0.7);
    tResonator wallA, wallB;
    wallA.Set(d.wall, 35);
    wallB.Set(d.wall * 2.37, 60);
    double phase = 0;
    int i0 = Samples(start);
    for (int i = 0; i0 + i < int(s.size()); i++) {
        double t = double(i) / Rate;
        phase += TwoPi * (d.fEnd + (d.fStart - d.fEnd) * std::exp(-t / 0.025)) / Rate;
        double n = noise.Next();
        double thump = std::sin(phase) * Hit(t, 0.0015, d.tau);
        double slap = low.Run(n) * Hit(t, 0.0008, 0.016);
        // A burst of a few milliseconds whose only job is to set the resonators going; they ring
        // on after it has died.
        double knock = n * Hit(t, 0.0003, 0.004);
        double wall = wallB.Run(wallA.Run(knock)) * 0.5;
        s[i0 + i] += amp * (thump + 1.1 * slap + 0.8 * wall);
    }
}

tSignal Thud(const tThud& d) {
    tSignal s(Samples(0.40));
    tNoise noise(d.seed);
    AddThump(s, noise, d, 0.0, 1.0);
    // The generator carries on from the first bump, so the second has different noise and is not
    // just a quieter copy.
    if (d.second > 0) AddThump(s, noise, d, d.second, 0.45);
    // The five ticks fall at 50, 93, 120, 163 and 190 ms; the k % 2 term makes the gaps alternate
    // between 43 and 27 ms. Their levels shrink from 0.35 to 0.07.
    if (d.rattle) {
        // Something on the wall shakes loose for a moment.
        for (int k = 0; k < 5; k++)
            AddNoiseBurst(s, noise, 0.05 + 0.035 * k + 0.008 * (k % 2), 0.35 / (1 + k), 0.0003, 0.003, 2400 + 300 * k,
                          2.0);
    }
    return Finished(std::move(s), 0.52);
}

// ---- items and menus ----

tSignal ItemHeal() {
    tSignal s(Samples(0.95));
    // Two gulps: short upward bubbles.
    for (int g = 0; g < 2; g++) {
        double start = 0.11 * g, len = 0.075, phase = 0;
        int i0 = Samples(start);
        // Nothing here checks the end of the buffer. The second gulp ends at 0.185 s, inside the
        // 0.95 s allocated, and changed timings must keep to that.
        for (int i = 0; i < Samples(len); i++) {
            double t = double(i) / Rate;
            // The pitch climbs by a factor of 2.2 over each gulp: 230 to 506 Hz, then 290 to 638
            // Hz. The squared sine envelope starts and ends at zero, so the bubbles join without
            // clicks.
            double f = (230 + 60 * g) * std::pow(2.2, t / len);
            phase += TwoPi * f / Rate;
            double env = std::pow(std::sin(Pi * t / len), 2);
            s[i0 + i] += 0.9 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase));
        }
    }
    // A rising C major arpeggio, started at 0.24 s when the gulps are over.
    static const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
    for (int k = 0; k < 4; k++) AddBell(s, 0.24 + 0.075 * k, 0.30, notes[k], 0.30);
    return Finished(std::move(s), 0.45);
}

tSignal WPReached() {
    tSignal s(Samples(0.85));
    AddBell(s, 0.00, 0.5, 1318.5, 0.32);
    // A soft sine an octave below the bell gives it body; the second bell gets the same at 880 Hz.
    AddSine(s, 0.00, 0.6, 0.12, 659.25, 0.003, 0.2);
    AddBell(s, 0.12, 0.55, 1760.0, 0.40);
    AddSine(s, 0.12, 0.7, 0.12, 880.0, 0.003, 0.25);
    return Finished(std::move(s), 0.45);
}

// The pitch settles on `to` after 40 ms while the tone rings on, so the order of the arguments
// decides whether the blip rises or falls.
tSignal Blip(double from, double to) {
    tSignal s(Samples(0.10));
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / Rate;
        phase += TwoPi * (from + (to - from) * Smooth(t / 0.04)) / Rate;
        s[i] = Hit(t, 0.004, 0.028) * (std::sin(phase) + 0.15 * std::sin(2 * phase));
    }
    return Finished(std::move(s), 0.30);
}

// Noise through band-passes that sweep up and down: air moving past.
tSignal Whoosh(double length, double low, double high, double top, double q, uint32_t seed) {
    tSignal s(Samples(length));
    tNoise noise(seed);
    tBiquad a, b, soft;
    soft.Lowpass(7000, 0.707);
    for (size_t i = 0; i < s.size(); i++) {
        double x = double(i) / double(s.size());
        double rise = Smooth(x / top), fall = Smooth((x - top) / (1 - top));
        // Sweeping the exponent gives even steps in pitch. From 600 to 2800 Hz the centre starts
        // at 600, reaches 2800 at top and falls back to about 1111 Hz, as fall undoes only 60% of
        // the climb.
        double f = low * std::pow(high / low, rise - 0.6 * fall);
        a.Bandpass(f, q);
        b.Bandpass(f * 1.9, q * 1.3);
        double n = noise.Next();
        // x stays below 1, so the sine is not negative and the fractional power is defined. The
        // 0.8 moves the loudest point forward to about 42% of the length.
        double env = std::pow(std::sin(Pi * std::pow(x, 0.8)), 1.6);
        s[i] = env * soft.Run(a.Run(n) + 0.5 * b.Run(n));
    }
    return Finished(std::move(s), 0.34);
}

tSignal MenuStart() {
    tSignal s(Samples(0.70));
    static const double chord[] = {523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 4; k++) {
        double start = 0.028 * k;
        for (int h = 1; h <= 6; h++) {
            // Levels fall with the square of the harmonic number and even harmonics are cut
            // further, so the second (0.1125) is about as strong as the third (0.111).
            double level = (h % 2 ? 1.0 : 0.45) / (h * h);
            // The length shrinks by the start time, so the staggered notes all stop at 0.68 s.
            AddSine(s, start, 0.68 - start, 0.28 * level, chord[k] * h, 0.005, 0.26 / (1 + 0.3 * h));
        }
    }
    AddBell(s, 0.09, 0.10, 2093.0, 0.22);
    return Finished(std::move(s), 0.40);
}

// ---- fanfares ----

struct tNote {
    // start and length are in seconds, freq in Hz, and pan runs from -1 (left) through 0 to 1
    // (right).
    double start, length, freq, amp, pan;
};

// A brass voice: harmonics that open up as the note gets louder, a scoop up
// into pitch at the attack and a vibrato that grows on long notes.
void Brass(tStereo& out, const tNote& n, double brightness, double vibratoDepth, tNoise& noise) {
    // The extra 0.35 s leaves room for the release, which has a 40 ms time constant and is
    // inaudible by then.
    int i0 = Samples(n.start), count = Samples(n.length + 0.35);
    double phase = 0;
    tBiquad breath;
    breath.Bandpass(1500, 0.8);
    // Constant-power panning: the squares of the two gains sum to 1. Pan 0 gives 0.707 on each
    // side, and -0.25 gives about 0.83 left and 0.56 right.
    double gl = std::cos((n.pan + 1) * Pi / 4), gr = std::sin((n.pan + 1) * Pi / 4);
    for (int i = 0; i < count && i0 + i < int(out.left.size()); i++) {
        double t = double(i) / Rate;
        // The bump centred on 35 ms pushes the attack to 1.18 before it settles at 1. The
        // brightness below caps this at 1, so the overshoot adds level but no extra harmonics.
        double env = Smooth(t / 0.035) * (1 + 0.18 * std::exp(-std::pow((t - 0.035) / 0.03, 2)));
        if (t > n.length) env *= std::exp(-(t - n.length) / 0.04);
        // Vibrato starts at 0.18 s and is full at 0.53 s, so a 0.11 s note is over before it
        // begins.
        double vib = vibratoDepth * Smooth((t - 0.18) / 0.35) * std::sin(TwoPi * 5.6 * t);
        double f = n.freq * (1 - 0.03 * std::exp(-t / 0.03)) * (1 + vib);
        phase += TwoPi * f / Rate;
        double b = brightness * std::min(env, 1.0);
        double v = 0;
        // The divisor grows from 0.8 in silence to 7.3 at full level and brightness 1, so loud
        // notes keep many more upper harmonics than quiet ones.
        for (int k = 1; k * f < 9000; k++)
            v += std::pow(k, -0.7) * std::exp(-(k - 1) / (0.8 + 6.5 * b * b)) * std::sin(k * phase);
        v += 0.3 * breath.Run(noise.Next()) * std::exp(-t / 0.03);
        v *= n.amp * env;
        out.left[i0 + i] += gl * v;
        out.right[i0 + i] += gr * v;
    }
}

// Renders one stroke on its own, then adds it equally to both sides so that it sits in the centre.
// The pitch drops from 102 to 88 Hz.
void Timpani(tStereo& out, double start, double amp, tNoise& noise) {
    tSignal s(Samples(0.9));
    double phase = 0;
    tBiquad low;
    low.Lowpass(500, 0.7);
    for (size_t i = 0; i < s.size(); i++) {
        double t = double(i) / Rate;
        phase += TwoPi * (88 + 14 * std::exp(-t / 0.05)) / Rate;
        s[i] = Hit(t, 0.002, 0.32) * std::sin(phase) + 0.6 * low.Run(noise.Next()) * Hit(t, 0.001, 0.03);
    }
    int i0 = Samples(start);
    for (size_t i = 0; i < s.size() && i0 + i < out.left.size(); i++) {
        out.left[i0 + i] += amp * s[i];
        out.right[i0 + i] += amp * s[i];
    }
}

// A small room: parallel combs into all-passes, different on each side.
void Room(tStereo& s, double wet) {
    auto reverb = [](const tSignal& in, const int* combs, const int* passes) {
        tSignal out(in.size(), 0.0);
        for (int c = 0; c < 4; c++) {
            std::vector<double> line(combs[c], 0.0);
            double damp = 0;
            for (size_t i = 0; i < in.size(); i++) {
                // The line is a ring as long as the delay, so the slot holds the value from
                // line.size() samples ago. It has to be read before it is overwritten.
                double& slot = line[i % line.size()];
                double y = slot;
                damp = 0.7 * y + 0.3 * damp;
                // The feedback is 0.78 of a smoothed echo whose own gain is at most 1, so each
                // pass is weaker and the tail dies out, the highs soonest.
                slot = in[i] + 0.78 * damp;
                out[i] += 0.25 * y;
            }
        }
        for (int p = 0; p < 2; p++) {
            std::vector<double> line(passes[p], 0.0);
            for (size_t i = 0; i < out.size(); i++) {
                double& slot = line[i % line.size()];
                double b = slot, x = out[i];
                // The matching 0.5 factors here and in the stored value make this an all-pass: it
                // smears echoes in time without colouring the steady tone.
                double y = -0.5 * x + b;
                slot = x + 0.5 * y;
                out[i] = y;
            }
        }
        return out;
    };
    // Delays in samples, 32 to 37 ms for the combs. Each right one is 23 longer than its left
    // partner, and that difference is what widens the mono input.
    static const int combsL[] = {1557, 1617, 1491, 1422}, combsR[] = {1580, 1640, 1514, 1445};
    static const int passL[] = {225, 556}, passR[] = {248, 579};
    tSignal mono(s.left.size());
    // The sum is taken before either side is changed, so both reverberations hear the same dry
    // signal.
    for (size_t i = 0; i < mono.size(); i++) mono[i] = 0.5 * (s.left[i] + s.right[i]);
    tSignal l = reverb(mono, combsL, passL), r = reverb(mono, combsR, passR);
    for (size_t i = 0; i < mono.size(); i++) {
        s.left[i] += wet * l[i];
        s.right[i] += wet * r[i];
    }
}

tStereo Victory() {
    tStereo s{tSignal(Samples(3.3)), tSignal(Samples(3.3))};
    tNoise noise(0xFA4FA4E1);
    const double G3 = 196.0, C3 = 130.81, G2 = 98.0, E4 = 329.63, G4 = 392.0, C5 = 523.25, E5 = 659.25;
    // Lead trumpet: ta-ta-ta TAA, ta TA TAAAA.
    const tNote lead[] = {{0.00, 0.11, G4, 0.9, -0.25}, {0.16, 0.11, G4, 0.9, -0.25}, {0.32, 0.11, G4, 0.9, -0.25},
                          {0.48, 0.40, C5, 1.0, -0.25}, {0.94, 0.15, G4, 0.9, -0.25}, {1.14, 0.20, C5, 1.0, -0.25},
                          {1.40, 1.30, E5, 1.0, -0.25}};
    const tNote second[] = {{0.00, 0.11, E4, 0.6, 0.3},  {0.16, 0.11, E4, 0.6, 0.3},  {0.32, 0.11, E4, 0.6, 0.3},
                            {0.48, 0.40, G4, 0.7, 0.3},  {0.94, 0.15, E4, 0.6, 0.3},  {1.14, 0.20, G4, 0.7, 0.3},
                            {1.40, 1.30, C5, 0.7, 0.3}};
    // The bass rests during the three pickup notes and enters with the first long one at 0.48 s,
    // together with the first drum stroke.
    const tNote bass[] = {{0.48, 0.40, C3, 0.8, 0.0}, {0.94, 0.15, G2, 0.7, 0.0}, {1.14, 0.20, G3, 0.7, 0.0},
                          {1.40, 1.30, C3, 0.9, 0.0}};
    // Only the closing 1.30 s note is longer than a second, so it alone gets vibrato. All the
    // parts and the drums draw from one generator, so reordering these calls changes the noise in
    // the result.
    for (const tNote& n : lead) Brass(s, n, 1.0, n.length > 1 ? 0.006 : 0.0, noise);
    for (const tNote& n : second) Brass(s, n, 0.8, n.length > 1 ? 0.005 : 0.0, noise);
    for (const tNote& n : bass) Brass(s, n, 0.6, 0.0, noise);
    Timpani(s, 0.48, 0.7, noise);
    Timpani(s, 1.40, 0.9, noise);
    Room(s, 0.22);
    FinishStereo(s, 0.50);
    return s;
}

tStereo Loss() {
    tStereo s{tSignal(Samples(3.4)), tSignal(Samples(3.4))};
    tNoise noise(0x5AD5AD00);
    // Wah, wah, wah, waaaah: a muted trombone sliding down by semitones.
    const double notes[] = {196.0, 185.0, 174.61, 164.81};
    const double starts[] = {0.0, 0.62, 1.24, 1.86};
    const double lengths[] = {0.50, 0.50, 0.50, 1.30};
    // The line is built in mono and copied to both sides; the stereo width comes from Room alone.
    tSignal mono(s.left.size(), 0.0);
    for (int k = 0; k < 4; k++) {
        bool last = k == 3;
        int i0 = Samples(starts[k]), count = Samples(lengths[k] + 0.35);
        double phase = 0;
        tBiquad mute;
        for (int i = 0; i < count && i0 + i < int(mono.size()); i++) {
            double t = double(i) / Rate, x = t / lengths[k];
            double env = Smooth(t / 0.05);
            if (t > lengths[k]) env *= std::exp(-(t - lengths[k]) / 0.05);
            // Each note droops at its start; the last one wobbles and sinks.
            double bend = -0.035 * std::exp(-t / 0.06);
            double wobble = last ? 0.028 * Smooth(x / 0.3) * std::sin(TwoPi * 4.6 * t) : 0.0;
            // The last note holds until 40% of its length and then sinks by 5%, from 164.81 to
            // about 157 Hz. The others sag by 1.2% by their nominal end.
            double sink = last ? -0.05 * Smooth((x - 0.4) / 0.6) : -0.012 * x;
            double f = notes[k] * (1 + bend + wobble + sink);
            phase += TwoPi * f / Rate;
            double v = 0;
            for (int h = 1; h * f < 6000; h++) v += std::pow(h, -0.8) * std::sin(h * phase);
            v += 0.04 * noise.Next() * std::exp(-t / 0.04) * Smooth(t / 0.01);
            // The mute opens and closes over each note: the "wah".
            double open = last ? std::sin(Pi * std::min(1.0, x / 0.5)) * (0.55 + 0.45 * std::sin(TwoPi * 2.3 * t))
                               : std::sin(Pi * std::min(1.0, x));
            // The cutoff moves between 320 Hz closed and at most 1820 Hz open. Ordinary notes are
            // widest open at their middle; the last opens around its first quarter and is closed
            // from halfway on.
            mute.Lowpass(320 + 1500 * std::max(open, 0.0), 2.2);
            double fade = last ? 1 - 0.5 * Smooth((x - 0.5) / 0.5) : 1.0;
            mono[i0 + i] += mute.Run(v) * env * fade;
        }
    }
    for (size_t i = 0; i < mono.size(); i++) s.left[i] = s.right[i] = mono[i];
    Room(s, 0.20);
    FinishStereo(s, 0.50);
    return s;
}

}  // namespace

// dir is joined to the folder name as plain text, so it must end in a separator or be empty.
// Existing files are overwritten, and a failed write throws, leaving the later sounds unwritten.
void GenerateSounds(const std::string& dir) {
    std::string folder = dir + "Sounds/";
    std::filesystem::create_directories(folder);
    auto mono = [&](const std::string& name, const tSignal& s) { WriteWave(folder + name + ".wav", s, nullptr); };
    auto stereo = [&](const std::string& name, const tStereo& s) {
        WriteWave(folder + name + ".wav", s.left, &s.right);
    };

    mono("ShotFire", ShotFire());
    mono("ShotEmpty", ShotEmpty());
    mono("ShotReload", ShotReload());
    mono("ShotBounce", ShotBounce());

    // The values follow the field order of tCry: pitch, length, turn, formant scale, seed. Higher
    // voices get a larger formant scale, as a smaller throat would have.
    const tCry cries[] = {{150, 0.55, 0.45, 1.00, 0xA0000001}, {215, 0.45, 0.40, 1.08, 0xA0000002},
                          {118, 0.70, 0.50, 0.95, 0xA0000003}, {285, 0.40, 0.35, 1.16, 0xA0000004},
                          {172, 0.62, 0.55, 1.03, 0xA0000005}};
    for (int k = 0; k < 5; k++) mono("au" + std::to_string(k + 1), Cry(cries[k]));

    // The fifth bumps again after 0.09 s and the sixth rattles; the other four differ only in
    // pitch, decay, filtering and seed.
    const tThud thuds[] = {{90, 48, 0.12, 900, 210, 0, false, 0xB0000001},
                           {110, 55, 0.10, 1400, 260, 0, false, 0xB0000002},
                           {75, 40, 0.16, 700, 170, 0, false, 0xB0000003},
                           {130, 62, 0.08, 1800, 320, 0, false, 0xB0000004},
                           {95, 50, 0.12, 1000, 230, 0.09, false, 0xB0000005},
                           {100, 52, 0.11, 1100, 190, 0, true, 0xB0000006}};
    for (int k = 0; k < 6; k++) mono("bum" + std::to_string(k + 1), Thud(thuds[k]));

    mono("ItemHeal", ItemHeal());
    mono("WPReached", WPReached());
    stereo("Victory", Victory());
    stereo("Loss", Loss());
    mono("MenuUp", Blip(820, 1000));
    mono("MenuDown", Blip(700, 580));
    mono("mapsel", Whoosh(0.32, 600, 2800, 0.55, 1.5, 0xD0000001));
    mono("MenuChange", Whoosh(0.70, 350, 3500, 0.45, 2.0, 0xD0000002));
    mono("MenuStart", MenuStart());
}
