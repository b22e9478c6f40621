// SPDX-License-Identifier: GPL-3.0-or-later
// Which frame shows a pose, the depth order of a frame, and the overlays.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/colours.h"
#include "gfx/figures.h"
#include "gfx/projection.h"
#include "gfx/room.h"
#include "gfx/scene.h"
#include "tests/frame_fixture.h"

// A full turn is 3600 units. The standing frame is angle div 50 plus 1, with 72 more on leg 0: 199
// gives 3 + 1 + 72 = 76. The falling frame is angle div 200 plus 1, moved on by 9 on leg 0 and
// wrapped at 18: 3599 gives 18 + 9 - 18 = 9.
TEST(FigureFrames, StandingAndFallen) {
    struct tcase {
        int legAngle, pivotLeg, stand, fall;
    } cases[] = {
        {0, 1, 1, 1},      {0, 0, 73, 10},    {3599, 1, 72, 18}, {3599, 0, 144, 9},
        {49, 1, 1, 1},     {50, 1, 2, 1},     {199, 0, 76, 10},  {200, 0, 77, 11},
        {1800, 0, 109, 1}, {1799, 0, 108, 18},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.legAngle << " on leg " << c.pivotLeg);
        EXPECT_EQ(StandFrame(c.legAngle, c.pivotLeg), c.stand);
        EXPECT_EQ(FallFrame(c.legAngle, c.pivotLeg), c.fall);
    }
}

namespace {

// The world lives in global arrays with counts, so setting the counts to zero empties it. TearDown
// does the same, so that nothing is left behind for a later test.
struct SceneWorld : testing::Test {
    void SetUp() override {
        charCount = thingCount = bulletCount = 0;
        LayerCount = 0;
    }
    void TearDown() override { SetUp(); }
    // Slots count from 1 and may hold data from an earlier test, so the slot is cleared first.
    // Only pelvis.x is set, which lets a test use the key directly as the figure's depth.
    void Char(int32_t key, bool active = true, int32_t downTimer = 0) {
        tchar& ch = chars[++charCount];
        ch = {};
        ch.active = active;
        ch.downTimer = downTimer;
        ch.pelvis.x = key;
    }
    void Thing(int32_t key, bool active = true) {
        tthing& t = things[++thingCount];
        t = {};
        t.active = active;
        t.kind = ThingBottle;
        t.x = key;
    }
    void Layer(int32_t depth) { Layers[++LayerCount] = {LayerCount, PartWhole, depth}; }
    // BuildSceneOrder fills the front of a fixed array and returns how many items it wrote; the
    // rest of the array is left out of the comparison.
    std::vector<tsceneitem> Order() {
        std::array<tsceneitem, MaxSceneItems> out;
        const int32_t n = BuildSceneOrder(out);
        return {out.begin(), out.begin() + n};
    }
};

constexpr auto L = tsceneitemkind::layer;
constexpr auto C = tsceneitemkind::character;
constexpr auto T = tsceneitemkind::thing;

}  // namespace

TEST_F(SceneWorld, LayersAloneComeInDepthOrderAfterTheFloor) {
    Layer(-100);
    Layer(10);
    Layer(20);
    EXPECT_EQ(Order(), (std::vector<tsceneitem>{{L, 2}, {L, 3}}));
}

// Calls to Char and Thing number their items from 1, hidden ones included. Figure 3 and thing 2
// are therefore missing from the expected list while figure 4 and thing 3 keep their numbers.
TEST_F(SceneWorld, FiguresAndThingsInterleaveWithLayersByDepth) {
    Layer(0);      // the floor, drawn before everything else
    Layer(3000);   // same key as the first figure: the figure goes first and the layer covers him
    Layer(9000);
    Char(3000);
    Char(8000, false, 5);   // lying down, still shown
    Char(1000, false, 0);   // down and gone
    Thing(3000);            // same key as the figure: after him, before the layer
    Thing(500, false);
    Thing(9500);
    Char(3000);             // equal key, higher index: after the first figure, before the thing
    EXPECT_EQ(Order(), (std::vector<tsceneitem>{{C, 1}, {C, 4}, {T, 1}, {L, 2}, {C, 2}, {L, 3}, {T, 3}}));
}

TEST_F(SceneWorld, SortsAnyOrderOfKeys) {
    Layer(0);
    const int32_t keys[] = {900, -50, 400, 400, 12000, 0, 7};
    for (int32_t k : keys) Char(k);
    const auto order = Order();
    ASSERT_EQ(order.size(), 7u);
    // Figure numbers in order of key: -50, 0, 7, 400, 400, 900, 12000. The two equal keys keep the
    // order 3, 4.
    const int32_t want[] = {2, 6, 7, 3, 4, 1, 5};
    for (size_t i = 0; i < order.size(); i++) EXPECT_EQ(order[i], (tsceneitem{C, want[i]})) << i;
}

// One swing takes 36 steps of age, 10 degrees each: age 9 is the top at 1250, 27 the bottom at
// 750, and age 3 adds 250 x sin 30 = 125.
TEST(Things, BobAQuarterOfTheirHoverHeight) {
    tthing t;
    t.hover = 1000;
    struct tcase {
        int age, h;
    } cases[] = {{0, 1000}, {9, 1250}, {18, 1000}, {27, 750}, {36, 1000}, {3, 1125}};
    for (const tcase& c : cases) {
        t.age = c.age;
        EXPECT_EQ(ThingHeight(t), c.h) << c.age;
    }
}

namespace {

struct Overlays : FrameTest {};

}  // namespace

TEST_F(Overlays, LifeBarsAndAmmunition) {
    // The bar has 16 columns for 1000 life, rounded down: 500 lights 8, and 62 x 16 / 1000 is just
    // under 1, so none. Player 0 stands for the computer and gets the orange pair of colours.
    struct tcase {
        const char* what;
        int32_t life, player, ammo;
        bool armed;
        int litColumns;
        uint16_t upper, lower;
    } cases[] = {
        {"full life, a player", 1000, 3, 0, false, 16, ColorTo565(RGBHex(0x80FF00)), ColorTo565(RGBHex(0x60C000))},
        {"half life, a computer", 500, 0, 0, false, 8, ColorTo565(RGBHex(0xFFA000)), ColorTo565(RGBHex(0xC07800))},
        {"below 63: an empty box", 62, 1, 0, false, 0, 0, 0},
        {"armed with three shots", 1000, 1, 3, true, 16, ColorTo565(RGBHex(0x80FF00)), ColorTo565(RGBHex(0x60C000))},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // A blue ground tells untouched pixels from the black box. The colour is read back from
        // the canvas, so the comparison uses its 16-bit value.
        BackCanvas->Brush.Color = RGBHex(0x0000FF);
        BackCanvas->FillRect({0, 0, 800, 600});
        const uint16_t blue = At(0, 0);
        tchar ch;
        ch.active = true;
        ch.life = c.life;
        ch.player = c.player;
        ch.armed = c.armed;
        ch.ammo = c.ammo;
        ch.head = {5000, 5000, 1000};
        DrawCharacterBars(ch);
        const tscreenpos h = WorldToScreen(5000, 5000, 1000);
        // The bar starts 8 pixels left of the head, so its 16 columns are centred on it.
        const int x = h.x - 8, y = h.y - 18;
        // The black box spans x - 1 .. x + 16 and rows y .. y + 3.
        EXPECT_EQ(At(x - 1, y), 0);
        EXPECT_EQ(At(x + 16, y + 3), 0);
        EXPECT_EQ(At(x - 2, y), blue);
        EXPECT_EQ(At(x + 17, y), blue);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(At(x + i, y + 1), i < c.litColumns ? c.upper : 0) << i;
            EXPECT_EQ(At(x + i, y + 2), i < c.litColumns ? c.lower : 0) << i;
        }
        // Small yellow boxes above the bar, one per shot, 3 pixels apart.
        const uint16_t yellow = ColorTo565(RGBHex(0xFFFF00));
        // Box k starts at x + 3k - 3. With three shots the boxes at x, x + 3 and x + 6 are yellow
        // and the fourth place, x + 9, must still be blue.
        for (int k = 1; k <= 4; k++) EXPECT_EQ(At(x + 3 * k - 3, y - 4), k <= c.ammo ? yellow : blue) << k;
    }
}

TEST_F(Overlays, BulletsOfBothSizesAreTwoPixelsRound) {
    for (bool spent : {false, true}) {
        SCOPED_TRACE(spent ? "spent" : "flying");
        BackCanvas->Brush.Color = RGBHex(0x0000FF);
        BackCanvas->FillRect({0, 0, 800, 600});
        tbullet b;
        b.active = true;
        b.spent = spent;
        b.x = 5000;
        b.y = 5000;
        b.z = 1000;
        b.colour = RGBHex(0xFF0000);
        DrawBullet(b);
        const tscreenpos at = WorldToScreen(5000, 5000, 1000);
        // The ball's outline is the bullet's colour once spent, black while it flies.
        const uint16_t outline = spent ? ColorTo565(RGBHex(0xFF0000)) : 0;
        // The outline lies two pixels left of the centre and the ground begins at three, for
        // flying and spent bullets alike.
        EXPECT_EQ(At(at.x - 2, at.y), outline);
        EXPECT_EQ(At(at.x - 3, at.y), At(0, 0));
        EXPECT_EQ(At(at.x, at.y), ColorTo565(RGBHex(0xFF0000)));
        // The black shadow lies on the floor below the ball.
        const tscreenpos s = ShadowToScreen(5000, 5000, 1000);
        EXPECT_EQ(At(s.x, s.y), 0);
    }
}
