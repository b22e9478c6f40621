// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's picture options: --data DIR, --frames DIR --every K
// --between K and --bench-frames. They join main.cpp through the hooks of simulate.h.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Draw/UPic.h"
#include "bench/gfx_heavyscene.h"
#include "gfx/between.h"
#include "gfx/scene.h"
#include "gfx/surface.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "tools/simulate/simulate.h"
#include "ui/status.h"
#include "ui/text.h"

namespace {

std::string dataDir;
std::string framesDir;
int64_t every = 1;
int between = 1;  // pictures per step: the step's own and between-1 on the way to the next
bool benchFrames = false;
std::unique_ptr<TBitmap> back;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "simulate: %s\n", text.c_str());
    std::exit(2);
}

int Option(const std::vector<std::string>& args, size_t at) {
    const std::string& a = args[at];
    auto value = [&]() -> const std::string& {
        if (at + 1 >= args.size()) Fail(a + " needs a value");
        return args[at + 1];
    };
    if (a == "--data") {
        dataDir = value();
        return 2;
    }
    if (a == "--frames") {
        framesDir = value();
        return 2;
    }
    if (a == "--every") {
        const std::string& v = value();
        char* end = nullptr;
        const long long k = std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || k < 1 || k > 1000000) Fail("--every: " + v + " is not a number from 1");
        every = k;
        return 2;
    }
    if (a == "--between") {
        const std::string& v = value();
        char* end = nullptr;
        const long k = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0' || k < 1 || k > 100) Fail("--between: " + v + " is not a number from 1 to 100");
        between = int(k);
        return 2;
    }
    if (a == "--bench-frames") {
        benchFrames = true;
        // Like --bench it needs no match options; RunInstead takes over before
        // the world's own benchmark would run.
        SimOptions.bench = true;
        return 1;
    }
    return 0;
}

// Reads the sprites, pictures and rooms and makes the picture every frame
// is drawn into, as the game's start-up does.
void LoadGraphics() {
    // Beside the runner lies tools/; the game's data is in the game folder.
    SetDataDir(dataDir.empty() ? DataDir() + "../game/" : dataDir);
    try {
        LoadSprites();
    } catch (const DataFileError& e) {
        std::fprintf(stderr, "simulate: %s\n", e.what());
        std::exit(1);
    }
    back = std::make_unique<TBitmap>(800, 600, pf16bit);
    BackBitmap = back.get();
    BackCanvas = &back->Canvas();
    TextCanvas = BackCanvas;
}

void BeforeMatch() {
    if (framesDir.empty() && dataDir.empty()) return;
    LoadGraphics();
    if (!framesDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(framesDir, ec);
        if (ec) Fail(framesDir + ": " + ec.message());
    }
}

void SaveFrame(const std::string& name) {
    std::string error;
    if (!BackBitmap->SaveToFile(framesDir + name, &error)) Fail(error.empty() ? framesDir + name + ": cannot write" : error);
}

void OnFrame(int64_t tick) {
    if (framesDir.empty() || tick % every != 0) return;
    char name[48];
    if (between == 1) {
        DrawScene();
        DrawStatus();
        std::snprintf(name, sizeof name, "/frame-%06lld.bmp", static_cast<long long>(tick));
        SaveFrame(name);
        return;
    }
    // The pictures a display of `between` times the step rate shows until
    // the next step; the first is the step's own.
    for (int j = 0; j < between; ++j) {
        DrawSceneBetween(double(j) / between);
        DrawStatus();
        std::snprintf(name, sizeof name, "/frame-%06lld-%02d.bmp", static_cast<long long>(tick), j);
        SaveFrame(name);
    }
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool RunInstead(int& exitCode) {
    if (!benchFrames) return false;
    LoadGraphics();
    BuildHeavyScene();
    constexpr int Warm = 50, Frames = 2000;
    for (int i = 0; i < Warm; i++) {
        DrawScene();
        DrawStatus();
    }
    // Thread CPU time: the machine may be busy with other work, and the
    // question is what one core can draw.
    const double cpuStart = ThreadSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Frames; i++) {
        DrawScene();
        DrawStatus();
        for (int k = 1; k <= thingCount; k++) things[k].age++;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ThreadSeconds() - cpuStart;
    std::printf("{\"benchmark\":\"complete frames: pub, 100 figures, 100 bottles, 1000 bullets, 10 panels\","
                "\"frames\":%d,\"cpuSeconds\":%.3f,\"framesPerSecond\":%.0f,\"wallSeconds\":%.3f}\n",
                Frames, cpu, Frames / cpu, secs);
    exitCode = 0;
    return true;
}

struct tinstall {
    tinstall() {
        SimExtraOption = Option;
        SimBeforeMatch = BeforeMatch;
        SimOnFrame = OnFrame;
        SimRunInstead = RunInstead;
        SimExtraUsage =
            "                [--data DIR] [--frames DIR [--every K] [--between K]] [--bench-frames]\n"
            "  --data: the game's data folder (default: the game folder beside tools/)\n"
            "  --frames: writes every K-th frame (default every one) as DIR/frame-NNNNNN.bmp\n"
            "  --between: K pictures per step instead, as a display K times as fast shows\n"
            "             them: the step's own and those on the way to the next step,\n"
            "             DIR/frame-NNNNNN-JJ.bmp\n"
            "  --bench-frames: complete frames per second of the heaviest scene\n";
    }
} install;

}  // namespace
