// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what a player sees of a running game on an X display: how many
// different pictures a second it shows and how evenly they come, how evenly
// a walking figure moves from one picture to the next, and how long after a
// key-down the presser's picture is shown. bench/motion.sh starts the game
// and a match and runs it; see there for the numbers' meaning.
//
//   motion watch SECONDS [HZ] [TRACE]   pictures a second and their spacing; evenness of slot 1's figure
//   motion press COUNT [HZ] [TRACE]     key-down (F1) to the first picture shown after the game took it
//   motion shots DIR COUNT              the next COUNT different pictures as DIR/shot-NNN.ppm,
//                                       each named with the ms it was first seen at, to look at
//
// The figures come from the game's own trace (HLIDKA_TRACE, the file TRACE):
// every press it took and every picture it showed, with where slot 1's
// figure stood in the world in each. Screen grabs (the 800 x 600 picture at
// the top left of the screen, as under an 800 x 600 Xvfb) give the same
// figures by pixels, kept as a cross-check: they lose presses whose change
// hides between two grabs, and follow the pixels' rounding rather than the
// figure. A game without a trace (an older build) gets those alone. HZ is
// the refresh the pixel figures are counted against (default 60). Output:
// one line of JSON.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// The monotonic clock, as the game's trace stamps its lines.
using tclock = std::chrono::steady_clock;
constexpr int W = 800, H = 600;
// The status panels on the right name slot 1 in its colour too.
constexpr int RoomRight = 690;

double Ms(tclock::time_point a, tclock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "motion: %s\n", why.c_str());
    std::exit(2);
}

struct tgrabber {
    Display* dpy = nullptr;
    XImage* img = nullptr;
    XShmSegmentInfo shm{};
    tgrabber() {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) Fail("cannot open the display");
        if (!XShmQueryExtension(dpy)) Fail("the display has no shared-memory images");
        const int scr = DefaultScreen(dpy);
        img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, nullptr, &shm,
                              W, H);
        if (!img || img->bits_per_pixel != 32) Fail("needs a 24-bit display");
        shm.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * H, IPC_CREAT | 0600);
        shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        XShmAttach(dpy, &shm);
        XSync(dpy, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);
    }
    ~tgrabber() {
        XShmDetach(dpy, &shm);
        shmdt(shm.shmaddr);
        XCloseDisplay(dpy);
    }
    // The screen as it is now, 0x00RRGGBB per pixel.
    const uint32_t* Grab() {
        XShmGetImage(dpy, DefaultRootWindow(dpy), img, 0, 0, AllPlanes);
        return reinterpret_cast<const uint32_t*>(img->data);
    }
    int Stride() const { return img->bytes_per_line / 4; }
};

// Slot 1's colour is the cyan 40E0E0; its figure's shades keep green and
// blue together, well above red. Nothing else in the rooms looks like that.
bool Cyan(uint32_t p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return g > 70 && b > 70 && std::abs(g - b) * 4 < std::max(g, b) && r * 10 < g * 7;
}
// The ammunition boxes above every figure: pure yellow.
bool AmmoYellow(uint32_t p) {
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return r > 235 && g > 235 && b < 40;
}

struct tfigure {
    int count = 0;
    double x = 0, y = 0;  // centroid
    int left = W, top = H, right = -1, bottom = -1;
};

tfigure FindCyan(const uint32_t* px, int stride) {
    tfigure f;
    double sx = 0, sy = 0;
    for (int y = 0; y < H; ++y) {
        const uint32_t* row = px + size_t(y) * size_t(stride);
        for (int x = 0; x < RoomRight; ++x) {
            if (!Cyan(row[x])) continue;
            ++f.count;
            sx += x;
            sy += y;
            f.left = std::min(f.left, x), f.right = std::max(f.right, x);
            f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
        }
    }
    if (f.count) f.x = sx / f.count, f.y = sy / f.count;
    return f;
}

// Yellow pixels in the box over the figure where its bars are drawn.
int AmmoNear(const uint32_t* px, int stride, const tfigure& f) {
    if (!f.count) return -1;
    int n = 0;
    for (int y = std::max(0, f.top - 40); y < std::min(H, f.top + 10); ++y)
        for (int x = std::max(0, f.left - 25); x < std::min(W, f.right + 25); ++x)
            n += AmmoYellow(px[size_t(y) * size_t(stride) + size_t(x)]);
    return n;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t i = size_t(at);
    return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * (at - double(i)) : v[i];
}

struct tshown {
    double at;  // ms from the start, when first seen
    tfigure fig;
};

// Not-a-number is no JSON: a figure that could not be had is null.
std::string Num(double v, const char* format = "%.1f") {
    if (!std::isfinite(v)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

int64_t Ns(tclock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// A line of the game's trace: what, when (ns), and its numbers.
struct tline {
    std::string what;
    int64_t t = 0;
    int64_t v[5] = {};
};

std::vector<tline> ReadTrace(const std::string& path, int64_t from, int64_t to) {
    std::vector<tline> out;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        tline l;
        if (!(words >> l.what >> l.t)) continue;
        for (int64_t& v : l.v) words >> v;
        if (l.t >= from && l.t <= to) out.push_back(l);
    }
    return out;
}

struct tspread {
    double mean = NAN, cv = NAN;
};
tspread Spread(const std::vector<double>& v) {
    tspread s;
    if (v.empty()) return s;
    double sum = 0, var = 0;
    for (double x : v) sum += x;
    s.mean = sum / double(v.size());
    for (double x : v) var += (x - s.mean) * (x - s.mean);
    s.cv = s.mean > 0 ? std::sqrt(var / double(v.size())) / s.mean : NAN;
    return s;
}

// The pictures the game showed between from and to, and where slot 1's
// figure was in each, from its trace: null when there is none.
std::string TracedWatch(const std::string& path, int64_t from, int64_t to) {
    if (path.empty()) return "null";
    const std::vector<tline> lines = ReadTrace(path, from, to);
    std::vector<int64_t> shown;
    struct tdrawn {
        int64_t tick, angle, leg;
    };
    std::vector<tdrawn> drawn;
    for (const tline& l : lines) {
        if (l.what == "present") shown.push_back(l.t);
        if (l.what == "drawn") drawn.push_back({l.v[0], l.v[2], l.v[3]});
    }
    if (shown.size() < 2) return "null";
    std::vector<double> spacing;
    for (size_t i = 1; i < shown.size(); ++i) spacing.push_back(double(shown[i] - shown[i - 1]) / 1e6);
    const tspread gaps = Spread(spacing);
    // The figure's swing (the angle of the foot round the one he stands on,
    // tenths of a degree) from each picture to the next belongs to the step the
    // first of the two was drawn in: a step's pictures should split its
    // movement evenly. Steps with a change of feet are left out, and so are
    // steps drawn with fewer or more pictures than most (a late frame).
    struct tstep {
        int64_t tick;
        std::vector<double> moves;
        bool feetChanged;
    };
    std::vector<tstep> steps;
    std::vector<double> all;
    for (size_t i = 1; i < drawn.size(); ++i) {
        const tdrawn &a = drawn[i - 1], &b = drawn[i];
        const double m = double(std::abs((b.angle - a.angle + 5400) % 3600 - 1800));
        if (steps.empty() || steps.back().tick != a.tick) steps.push_back({a.tick, {}, false});
        steps.back().moves.push_back(m);
        steps.back().feetChanged |= a.leg != b.leg;
    }
    std::vector<int> sizes(16, 0);
    for (const tstep& st : steps) sizes[std::min<size_t>(15, st.moves.size())]++;
    const int usual = int(std::max_element(sizes.begin() + 2, sizes.end()) - sizes.begin());
    double within = 0;
    size_t counted = 0, stepsCounted = 0;
    for (const tstep& st : steps) {
        if (st.feetChanged || int(st.moves.size()) != usual) continue;
        const tspread sp = Spread(st.moves);
        if (!(sp.mean > 0)) continue;  // lying down, or stopped by a wall
        for (double m : st.moves) within += (m - sp.mean) * (m - sp.mean), all.push_back(m);
        counted += st.moves.size();
        ++stepsCounted;
    }
    const tspread moves = Spread(all);
    const double withinCv = counted && moves.mean > 0 ? std::sqrt(within / double(counted)) / moves.mean : NAN;
    return "{\"shown\":" + std::to_string(shown.size()) + ",\"shownPerSecond\":" +
           Num(double(shown.size() - 1) / (double(shown.back() - shown.front()) / 1e9)) +
           ",\"spacingMeanMs\":" + Num(gaps.mean, "%.2f") + ",\"spacingCV\":" + Num(gaps.cv, "%.3f") +
           ",\"spacingMaxMs\":" + Num(*std::max_element(spacing.begin(), spacing.end())) +
           ",\"picturesPerStep\":" + std::to_string(usual) + ",\"stepsCounted\":" + std::to_string(stepsCounted) +
           ",\"meanSwingPerPicture\":" + Num(moves.mean, "%.2f") + ",\"evennessCV\":" + Num(moves.cv, "%.3f") +
           ",\"evennessWithinStepCV\":" + Num(withinCv, "%.3f") + "}";
}

// Each press sent (its time) against the game's trace: when it took the
// press, and when it showed the first picture after that.
std::string TracedPresses(const std::string& path, const std::vector<int64_t>& sent, int64_t to) {
    if (path.empty() || sent.empty()) return "null";
    const std::vector<tline> lines = ReadTrace(path, sent.front(), to);
    std::vector<double> toShown, toTaken, takenToShown;
    int lost = 0, unshown = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        const int64_t end = i + 1 < sent.size() ? sent[i + 1] : to;
        int64_t taken = -1, shown = -1;
        for (const tline& l : lines) {
            if (l.t < sent[i] || l.t >= end) continue;
            if (taken < 0 && l.what == "input" && l.v[0] == 1) taken = l.t;
            else if (taken >= 0 && l.what == "present") {
                shown = l.t;
                break;
            }
        }
        if (taken < 0) {
            ++lost;
            continue;
        }
        if (shown < 0) {
            ++unshown;
            continue;
        }
        toTaken.push_back(double(taken - sent[i]) / 1e6);
        takenToShown.push_back(double(shown - taken) / 1e6);
        toShown.push_back(double(shown - sent[i]) / 1e6);
    }
    return "{\"sent\":" + std::to_string(sent.size()) + ",\"taken\":" + std::to_string(sent.size() - size_t(lost)) +
           ",\"lost\":" + std::to_string(lost) + ",\"notShown\":" + std::to_string(unshown) +
           ",\"medianMs\":" + Num(Percentile(toShown, 0.5)) + ",\"p95Ms\":" + Num(Percentile(toShown, 0.95)) +
           ",\"maxMs\":" + Num(Percentile(toShown, 1)) +
           ",\"keyToTakenMedianMs\":" + Num(Percentile(toTaken, 0.5), "%.2f") +
           ",\"takenToShownMedianMs\":" + Num(Percentile(takenToShown, 0.5)) + "}";
}

int Watch(double seconds, double hz, const std::string& trace) {
    tgrabber g;
    std::vector<uint32_t> last(size_t(g.Stride()) * H);
    std::vector<tshown> shown;
    const auto start = tclock::now();
    int grabs = 0;
    bool first = true;
    for (;;) {
        const auto now = tclock::now();
        if (Ms(start, now) > seconds * 1000) break;
        const uint32_t* px = g.Grab();
        ++grabs;
        if (first || std::memcmp(px, last.data(), last.size() * 4) != 0) {
            std::memcpy(last.data(), px, last.size() * 4);
            shown.push_back({Ms(start, now), FindCyan(px, g.Stride())});
            first = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(3000));
    }
    // The movement from each shown picture to the next, at the refresh it
    // came with (its time since the first, in refreshes, rounded); a refresh
    // that brought no new picture shows the figure where it was: no movement.
    // Counting by pictures rather than by a grid of our own keeps the
    // grabber's few milliseconds of lateness out of the figures.
    const double period = 1000 / hz;
    struct tmove {
        long refresh;
        double px;
    };
    std::vector<tmove> moves;
    for (size_t i = 1; i < shown.size(); ++i) {
        const tfigure &a = shown[i - 1].fig, &b = shown[i].fig;
        const long ka = std::lround((shown[i - 1].at - shown[0].at) / period);
        const long kb = std::max(ka + 1, std::lround((shown[i].at - shown[0].at) / period));
        if (a.count <= 40 || b.count <= 40) continue;  // off the screen, or hidden
        for (long k = ka + 1; k < kb; ++k) moves.push_back({k, 0});
        moves.push_back({kb, std::hypot(b.x - a.x, b.y - a.y)});
    }
    // Steady walking only: a change of feet moves the whole figure by many
    // pixels at once, whatever the drawing does; those refreshes are left out.
    std::vector<double> all, steady;
    std::vector<tmove> steadyMoves;
    for (const tmove& m : moves) {
        all.push_back(m.px);
        if (m.px < 4) steady.push_back(m.px), steadyMoves.push_back(m);
    }
    const double median = Percentile(all, 0.5);
    double mean = 0, var = 0;
    for (double m : steady) mean += m;
    mean /= std::max<size_t>(1, steady.size());
    for (double m : steady) var += (m - mean) * (m - mean);
    var /= std::max<size_t>(1, steady.size());
    int still = 0;
    for (double m : steady) still += m < 0.01;
    // The world's stagger gives every step a swing of its own (0.3 to 1.3
    // times the figure's pace) and the steps' pictures show the pose to five
    // degrees, so the movement differs from step to step by the game's rules;
    // how evenly it is spread over the refreshes of each step is the
    // drawing's part. Steps are every third refresh at 60 Hz: of the three
    // ways to group the refreshes, the one with the least spread inside the
    // groups is the steps'.
    double withinCv = NAN;
    const int perStep = int(std::lround(hz / 20));
    if (perStep >= 2 && mean > 0) {
        double best = INFINITY;
        for (int phase = 0; phase < perStep; ++phase) {
            double sum = 0;
            size_t n = 0;
            for (size_t i = 0; i < steadyMoves.size();) {
                const long group = (steadyMoves[i].refresh + phase) / perStep;
                size_t j = i;
                double gm = 0;
                while (j < steadyMoves.size() && (steadyMoves[j].refresh + phase) / perStep == group) gm += steadyMoves[j++].px;
                // Only whole steps: a change of feet or a hidden figure leaves a part.
                if (j - i == size_t(perStep)) {
                    gm /= double(perStep);
                    for (size_t k = i; k < j; ++k) sum += (steadyMoves[k].px - gm) * (steadyMoves[k].px - gm), ++n;
                }
                i = j;
            }
            if (n > 0) best = std::min(best, std::sqrt(sum / double(n)) / mean);
        }
        withinCv = best;
    }
    if (std::getenv("MOTION_DUMP"))
        for (const tmove& m : moves) std::fprintf(stderr, "%ld:%.2f ", m.refresh, m.px);
    std::printf("{\"seconds\":%.1f,\"traced\":%s,\"pixelCrossCheck\":{\"grabs\":%d,\"distinctFrames\":%zu,"
                "\"distinctPerSecond\":%.1f,\"refreshes\":%zu,\"medianMove\":%s,\"steadyRefreshes\":%zu,"
                "\"stillRefreshes\":%d,\"meanMove\":%s,\"evennessCV\":%s,\"evennessWithinStepCV\":%s}}\n",
                seconds, TracedWatch(trace, Ns(start), Ns(start) + int64_t(seconds * 1e9)).c_str(), grabs,
                shown.size(), double(shown.size()) / seconds, moves.size(), Num(median, "%.3f").c_str(),
                steady.size(), still, Num(mean, "%.3f").c_str(), Num(mean > 0 ? std::sqrt(var) / mean : NAN, "%.3f").c_str(),
                Num(withinCv, "%.3f").c_str());
    return 0;
}

using tfakekey = int (*)(Display*, unsigned int, Bool, unsigned long);

int Press(int count, double hz, const std::string& trace) {
    tgrabber g;
    // The test extension's library comes with xdotool; it is only opened here.
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fakeKey = xtst ? reinterpret_cast<tfakekey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) Fail("cannot open libXtst.so.6 to press keys");
    const unsigned int f1 = XKeysymToKeycode(g.dpy, XK_F1);
    std::vector<double> lat;
    std::vector<int64_t> sent;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        // The pistol is full again after a second and a bit; the press lands
        // at a random moment of the picture's rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(1600 + std::rand() % 200));
        const uint32_t* px = g.Grab();
        const tfigure before = FindCyan(px, g.Stride());
        const int ammo = AmmoNear(px, g.Stride(), before);
        const auto down = tclock::now();
        fakeKey(g.dpy, f1, True, CurrentTime);
        XFlush(g.dpy);
        sent.push_back(Ns(down));
        fakeKey(g.dpy, f1, False, CurrentTime);
        XFlush(g.dpy);
        if (ammo <= 0) {
            ++missed;
            continue;
        }
        double at = -1;
        while (Ms(down, tclock::now()) < 300) {
            const auto t = tclock::now();
            px = g.Grab();
            const int now = AmmoNear(px, g.Stride(), FindCyan(px, g.Stride()));
            if (now >= 0 && now <= ammo - 2) {
                at = Ms(down, t);
                break;
            }
        }
        if (at < 0) ++missed;
        else lat.push_back(at);
    }
    // The last press's picture is in the trace well before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::printf("{\"presses\":%d,\"traced\":%s,\"pixelCrossCheck\":{\"measured\":%zu,\"missed\":%d,"
                "\"refreshMs\":%.2f,\"medianMs\":%s,\"p95Ms\":%s,\"minMs\":%s,\"maxMs\":%s}}\n",
                count, TracedPresses(trace, sent, Ns(tclock::now())).c_str(), lat.size(), missed, 1000 / hz,
                Num(Percentile(lat, 0.5)).c_str(), Num(Percentile(lat, 0.95)).c_str(), Num(Percentile(lat, 0)).c_str(),
                Num(Percentile(lat, 1)).c_str());
    return 0;
}
}  // namespace

int Shots(const std::string& dir, int count) {
    tgrabber g;
    std::vector<uint32_t> last(size_t(g.Stride()) * H);
    const auto start = tclock::now();
    for (int n = 0; n < count && Ms(start, tclock::now()) < 10000;) {
        const uint32_t* px = g.Grab();
        if (n > 0 && std::memcmp(px, last.data(), last.size() * 4) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
            continue;
        }
        std::memcpy(last.data(), px, last.size() * 4);
        char name[64];
        std::snprintf(name, sizeof name, "/shot-%03d-%05.0fms.ppm", n++, Ms(start, tclock::now()));
        FILE* f = std::fopen((dir + name).c_str(), "wb");
        if (!f) Fail(dir + name + ": cannot write");
        std::fprintf(f, "P6\n%d %d\n255\n", W, H);
        std::vector<uint8_t> rgb;
        rgb.reserve(size_t(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t p = last[size_t(y) * size_t(g.Stride()) + size_t(x)];
                rgb.push_back(uint8_t(p >> 16)), rgb.push_back(uint8_t(p >> 8)), rgb.push_back(uint8_t(p));
            }
        std::fwrite(rgb.data(), 1, rgb.size(), f);
        std::fclose(f);
    }
    return 0;
}

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const double hz = argc > 3 ? std::atof(argv[3]) : 60;
    // A trace that is not there (an older game) leaves the pixel figures alone.
    std::string trace = argc > 4 ? argv[4] : "";
    if (!trace.empty() && !std::ifstream(trace)) trace.clear();
    if (what == "watch" && argc > 2) return Watch(std::atof(argv[2]), hz, trace);
    if (what == "press" && argc > 2) return Press(std::atoi(argv[2]), hz, trace);
    if (what == "shots" && argc > 3) return Shots(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: motion watch SECONDS [HZ [TRACE]] | motion press COUNT [HZ [TRACE]] | "
                         "motion shots DIR COUNT\n");
    return 2;
}
