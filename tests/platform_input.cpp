// SPDX-License-Identifier: GPL-3.0-or-later
// Input that piled up while the game was blocked is dropped, and only that:
// a close request waiting with it, and input arriving afterwards, stay.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {
struct InputQueue : ::testing::Test {
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        UseRealClock();
    }
    static void Push(uint32_t type) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_KEYDOWN) ev.key.keysym.scancode = SDL_SCANCODE_SPACE;
        if (type == SDL_MOUSEBUTTONDOWN) ev.button.button = SDL_BUTTON_LEFT;
        if (type == SDL_TEXTINPUT) ev.text.text[0] = 'a';
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    static std::vector<uint32_t> Waiting() {
        std::vector<uint32_t> types;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) types.push_back(ev.type);
        return types;
    }
};
}  // namespace

TEST_F(InputQueue, KeysClicksAndCharactersGoTheRestStays) {
    for (uint32_t t : {SDL_KEYDOWN, SDL_TEXTINPUT, SDL_KEYUP, SDL_QUIT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                       SDL_KEYDOWN, SDL_USEREVENT})
        Push(t);
    DropWaitingInput();
    EXPECT_EQ(Waiting(), (std::vector<uint32_t>{SDL_QUIT, SDL_USEREVENT}));
}

TEST_F(InputQueue, InputAfterTheWaitIsKept) {
    UseFakeClock(5000);
    Push(SDL_KEYDOWN);
    Push(SDL_MOUSEBUTTONDOWN);
    WaitDroppingInput(2000);
    EXPECT_EQ(TickCount(), 7000u);
    Push(SDL_KEYDOWN);
    Push(SDL_TEXTINPUT);
    EXPECT_EQ(Waiting(), (std::vector<uint32_t>{SDL_KEYDOWN, SDL_TEXTINPUT}));
}

// A source with a thread of its own (a phone's connection): the main loop
// hands its records on in the order they were pushed, and drops them with
// the rest of the input that waited through a pause.
TEST_F(InputQueue, RecordsPushedFromAnotherThreadReachTheLoopInOrder) {
    std::vector<int32_t> slots;
    int beats = 0;
    EventHandlers h;
    h.onTimer = [&] {
        if (slots.size() == 3 || ++beats > 100) RequestQuit();
    };
    h.onInput = [&](const tinput& in) {
        EXPECT_EQ(in.source, tsource::Phone);
        EXPECT_EQ(in.device, 7);
        slots.push_back(in.slot);
    };
    std::thread phone([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        for (int n = 1; n <= 3; ++n) PushInput(tinput{tsource::Phone, 7, n, tcommand::None, 0});
    });
    RunEventLoop(h);
    phone.join();
    EXPECT_EQ(slots, (std::vector<int32_t>{1, 2, 3}));

    PushInput(tinput{tsource::Phone, 7, 4, tcommand::None, 0});
    WaitDroppingInput(0);
    tinput late;
    EXPECT_FALSE(TakePushedInput(late));
}

TEST(InputQueueClosed, NothingHappensBeforeTheWindowSystemStarts) {
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_EVENTS));
    UseFakeClock(0);
    WaitDroppingInput(500);
    EXPECT_EQ(TickCount(), 500u);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_EVENTS));
    UseRealClock();
}
