// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh 800 x 600 picture standing in for the game's off-screen frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "gfx/surface.h"

struct FrameTest : testing::Test {
    std::unique_ptr<TBitmap> bmp;
    void SetUp() override {
        bmp = std::make_unique<TBitmap>(800, 600, pf16bit);
        BackBitmap = bmp.get();
        BackCanvas = &bmp->Canvas();
    }
    void TearDown() override {
        BackBitmap = nullptr;
        BackCanvas = nullptr;
    }
    uint16_t At(int x, int y) { return reinterpret_cast<const uint16_t*>(bmp->ScanLine(y))[x]; }
};
