// Input that piled up while the game was blocked is dropped, and only that:
// a close request waiting with it, and input arriving afterwards, stay.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/clock.h"
#include "platform/input.h"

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

TEST(InputQueueClosed, NothingHappensBeforeTheWindowSystemStarts) {
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_EVENTS));
    UseFakeClock(0);
    WaitDroppingInput(500);
    EXPECT_EQ(TickCount(), 500u);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_EVENTS));
    UseRealClock();
}
