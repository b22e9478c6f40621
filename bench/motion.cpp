// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what a player sees of a running game on an X display (the
// game's 800 x 600 picture at the top left of the screen, as under an
// 800 x 600 Xvfb): how many different pictures a second it shows, how evenly
// a walking figure moves from one refresh to the next, and how long after a
// key-down the presser's figure changes. bench/motion.sh starts the game and
// a match and runs it; see there for the numbers' meaning.
//
//   motion watch SECONDS [HZ]    distinct pictures a second; evenness of slot 1's figure
//   motion press COUNT [HZ]      key-down (F1) to slot 1's ammunition changing
//   motion shots DIR COUNT       the next COUNT different pictures as DIR/shot-NNN.ppm,
//                                each named with the ms it was first seen at, to look at
//
// HZ is the refresh the numbers are counted against (default 60). Output: one
// line of JSON.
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
#include <string>
#include <thread>
#include <vector>

namespace {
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

int Watch(double seconds, double hz) {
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
    std::printf("{\"seconds\":%.1f,\"grabs\":%d,\"distinctFrames\":%zu,\"distinctPerSecond\":%.1f,"
                "\"refreshes\":%zu,\"medianMove\":%.3f,\"steadyRefreshes\":%zu,\"stillRefreshes\":%d,"
                "\"meanMove\":%.3f,\"evennessCV\":%.3f,\"evennessWithinStepCV\":%.3f}\n",
                seconds, grabs, shown.size(), double(shown.size()) / seconds, moves.size(), median, steady.size(),
                still, mean, mean > 0 ? std::sqrt(var) / mean : NAN, withinCv);
    return 0;
}

using tfakekey = int (*)(Display*, unsigned int, Bool, unsigned long);

int Press(int count, double hz) {
    tgrabber g;
    // The test extension's library comes with xdotool; it is only opened here.
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fakeKey = xtst ? reinterpret_cast<tfakekey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fakeKey) Fail("cannot open libXtst.so.6 to press keys");
    const unsigned int f1 = XKeysymToKeycode(g.dpy, XK_F1);
    std::vector<double> lat;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        // The pistol is full again after a second and a bit; the press lands
        // at a random moment of the picture's rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(1600 + std::rand() % 200));
        const uint32_t* px = g.Grab();
        const tfigure before = FindCyan(px, g.Stride());
        const int ammo = AmmoNear(px, g.Stride(), before);
        if (ammo <= 0) {
            ++missed;
            continue;
        }
        fakeKey(g.dpy, f1, True, CurrentTime);
        XFlush(g.dpy);
        const auto down = tclock::now();
        fakeKey(g.dpy, f1, False, CurrentTime);
        XFlush(g.dpy);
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
    std::printf("{\"presses\":%d,\"measured\":%zu,\"missed\":%d,\"refreshMs\":%.2f,\"medianMs\":%.1f,\"p95Ms\":%.1f,"
                "\"minMs\":%.1f,\"maxMs\":%.1f}\n",
                count, lat.size(), missed, 1000 / hz, Percentile(lat, 0.5), Percentile(lat, 0.95),
                Percentile(lat, 0), Percentile(lat, 1));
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
    if (what == "watch" && argc > 2) return Watch(std::atof(argv[2]), hz);
    if (what == "press" && argc > 2) return Press(std::atoi(argv[2]), hz);
    if (what == "shots" && argc > 3) return Shots(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: motion watch SECONDS [HZ] | motion press COUNT [HZ] | motion shots DIR COUNT\n");
    return 2;
}
