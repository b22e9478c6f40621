// SPDX-License-Identifier: GPL-3.0-or-later
// Complete match frames (scene and status) of the heaviest scene, and the
// figure decoder against SDL's own run-length blitter, both from a source
// already in the picture's colours and from the palette-indexed figure.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Draw/UPic.h"
#include "bench/gfx_heavyscene.h"
#include "gfx/between.h"
#include "gfx/scene.h"
#include "gfx/surface.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "ui/status.h"

namespace {

bool Ready() {
    static const bool ready = [] {
        SetDataDir(GAME_DIR);
        SetErrorHandler([](const std::string&) {});
        try {
            LoadSprites();
        } catch (const DataFileError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
        static TBitmap back(800, 600, pf16bit);
        BackBitmap = &back;
        BackCanvas = &back.Canvas();
        return true;
    }();
    return ready;
}

void BM_HeavyFrame(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no game data");
    BuildHeavyScene();
    for (auto _ : state) {
        DrawScene();
        DrawStatus();
        benchmark::DoNotOptimize(BackBitmap->ScanLine(0));
        for (int i = 1; i <= thingCount; i++) things[i].age++;
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

// The same scene a third of the way to the next step: every figure's swing
// and every bullet's flight foreseen, as each refresh of a 60 Hz display does.
void BM_HeavyFrameBetween(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no game data");
    BuildHeavyScene();
    for (auto _ : state) {
        DrawSceneBetween(1.0 / 3);
        DrawStatus();
        benchmark::DoNotOptimize(BackBitmap->ScanLine(0));
        for (int i = 1; i <= thingCount; i++) things[i].age++;
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeavyFrameBetween)->Unit(benchmark::kMicrosecond);

// A standing policeman, drawn fully inside the picture.
constexpr int Frame = 19;
constexpr int AtX = 400, AtY = 300;

void BM_FigureOurs(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no game data");
    TBitmap pic(800, 600, pf16bit);
    for (auto _ : state) {
        DrawGmxFrame(&pic, AtX, AtY, CopPal.get(), Frame, CopSet.get());
        benchmark::DoNotOptimize(pic.ScanLine(AtY));
    }
}
BENCHMARK(BM_FigureOurs)->Unit(benchmark::kNanosecond);

// Blits src onto dst at `to` once per iteration, then frees both surfaces.
void TimeBlits(benchmark::State& state, SDL_Surface* src, SDL_Surface* dst, const SDL_Rect& to) {
    for (auto _ : state) {
        SDL_Rect r = to;
        SDL_BlitSurface(src, nullptr, dst, &r);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

void BM_FigureSdlRle(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no game data");
    const tgmxframe& f = CopSet->frames[Frame - 1];
    // The same frame as an RGB565 surface whose transparent pixels hold a key
    // colour no figure uses, run-length coded by SDL itself.
    constexpr uint16_t Key = 0xF81F;
    TBitmap scratch(f.width, f.height, pf16bit);
    tpal16 keyPal = *CopPal;
    for (int y = 0; y < f.height; y++) {
        auto* row = reinterpret_cast<uint16_t*>(scratch.ScanLine(y));
        for (int x = 0; x < f.width; x++) row[x] = Key;
    }
    DrawGmxFrame(&scratch, -f.offsetX, -f.offsetY, &keyPal, Frame, CopSet.get());
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < f.height; y++)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, scratch.ScanLine(y), size_t(f.width) * 2);
    SDL_SetColorKey(src, SDL_TRUE, Key);
    SDL_SetSurfaceRLE(src, 1);
    SDL_Rect to{AtX + f.offsetX, AtY + f.offsetY, f.width, f.height};
    SDL_BlitSurface(src, nullptr, dst, &to);  // the first blit encodes the runs
    TimeBlits(state, src, dst, to);
}
BENCHMARK(BM_FigureSdlRle)->Unit(benchmark::kNanosecond);

// What SDL has to do to draw our data as it is stored: an 8-bit surface of
// palette indices with the frame's palette, a colour key on an index the
// frame never uses, run-length coded by SDL and blitted onto RGB565. The
// result is checked against our decoder, so both draw the same pixels.
void BM_FigureSdlRleIndexed(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no game data");
    const tgmxframe& f = CopSet->frames[Frame - 1];
    bool used[256] = {};
    for (uint8_t i : f.indices) used[i] = true;
    int key = 0;
    while (key < 256 && used[key]) key++;
    if (key == 256) return state.SkipWithError("the frame uses every index; no colour key left");

    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        // 5-6-5 widened by repeating the top bits, so SDL narrows it back exactly.
        const uint16_t c = (*CopPal)[size_t(i)];
        const int r = c >> 11, g = c >> 5 & 0x3F, b = c & 0x1F;
        colours[i] = SDL_Color{Uint8(r << 3 | r >> 2), Uint8(g << 2 | g >> 4), Uint8(b << 3 | b >> 2), 255};
    }
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < f.height; y++) std::memset(static_cast<uint8_t*>(src->pixels) + y * src->pitch, key, f.width);
    for (const tgmxframe::tspan& sp : f.spans)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + sp.row * src->pitch + sp.col, f.indices.data() + sp.first,
                    sp.len);
    SDL_SetColorKey(src, SDL_TRUE, Uint32(key));
    SDL_SetSurfaceRLE(src, 1);
    SDL_Rect to{AtX + f.offsetX, AtY + f.offsetY, f.width, f.height};
    SDL_FillRect(dst, nullptr, 0x1234);
    SDL_Rect first = to;
    SDL_BlitSurface(src, nullptr, dst, &first);  // the first blit encodes the runs

    TBitmap ours(800, 600, pf16bit);
    for (int y = 0; y < 600; y++) {
        auto* row = reinterpret_cast<uint16_t*>(ours.ScanLine(y));
        for (int x = 0; x < 800; x++) row[x] = 0x1234;
    }
    DrawGmxFrame(&ours, AtX, AtY, CopPal.get(), Frame, CopSet.get());
    for (int y = 0; y < 600; y++)
        if (std::memcmp(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch, ours.ScanLine(y), 800 * 2) != 0) {
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
            return state.SkipWithError("SDL drew other pixels than our decoder");
        }

    TimeBlits(state, src, dst, to);
}
BENCHMARK(BM_FigureSdlRleIndexed)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
