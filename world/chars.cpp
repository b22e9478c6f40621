// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/chars.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "content/modes.h"
#include "content/roster.h"
#include "world/events.h"
#include "world/geom.h"

namespace {
// Cosine and sine of 15 degrees, the tilt ComputePose gives the body.
const double C15 = ExactCos(std::numbers::pi / 12);
const double S15 = ExactSin(std::numbers::pi / 12);

// The three draws that give a fresh figure his first step.
void FreshMotion(tchar& ch) {
    ch.heading = MatchRandom(3600);
    ch.clockwise = MatchRandom(100) < 50;
    ch.pivotLeg = MatchRandom(100) < 50 ? 1 : 0;
    ch.legAngle = (ch.heading + 1800) % 3600;  // the swinging foot starts straight behind
    ch.turnSpeed = RestTurnSpeed;
    ch.life = FullLife;
    ch.ammo = MagazineSize;
    ch.reloadTimer = ReloadTicks;
    ch.ouchTimer = 0;
}

// Swing from heading to leg in tenths of a degree, -1800 to 1799 for angles in 0..3599. Leg 100
// and heading 3500 give 2000 - 1800 = 200, right across the zero mark.
int32_t SignedSwing(int32_t legAngle, int32_t heading) { return ((legAngle - heading + 5400) % 3600) - 1800; }
}  // namespace

void AddChar(int32_t x, int32_t y, int32_t owner) {
    if (charCount >= MaxChars) {
        EmitError("too many chars");
        return;
    }
    ++charCount;
    tchar& ch = chars[charCount];
    ch = tchar{};
    ch.index = charCount;
    ch.active = true;
    if (owner >= 1 && owner <= SlotCount) {
        ch.player = owner;
        ch.kind = MatchSlots[owner].side;
        ch.colour = PlayerColours[owner];
        ch.armed = true;
    } else {
        ch.player = 0;
        ch.kind = -owner;
        ch.colour = PlayerColours[SlotCount + ch.kind];
        ch.armed = ModeRule(GameMode).aiFireChance > 0;
    }
    ch.pivotX = x;
    ch.pivotY = y;
    FreshMotion(ch);
    EmitPalettes(ch);
    ComputePose(ch);
}

// Puts an existing figure back on his feet in the same slot; index, owner, kind, colour and armed
// stay as AddChar set them.
void ResetChar(int32_t index, int32_t x, int32_t y) {
    tchar& ch = chars[index];
    ch.active = true;
    ch.pivotX = x;
    ch.pivotY = y;
    FreshMotion(ch);
    ComputePose(ch);
}

void PlaceSwingFoot(tchar& ch) {
    tsincos a = SinCos(ch.legAngle);
    ch.swingX = ch.pivotX + Nearest(a.s * 500);
    ch.swingY = ch.pivotY - Nearest(a.c * 500);
    ch.centreX = (ch.pivotX + ch.swingX) / 2;
    ch.centreY = (ch.pivotY + ch.swingY) / 2;
}

// Derives body, aim and hand from pivot, legAngle, pivotLeg and armTimer, so it has to run again
// after any of these change. With legAngle 0 the pelvis lies 72 units ahead of the standing foot
// at height 619; the negative k then puts the neck 19 units behind the foot at height 957.
void ComputePose(tchar& ch) {
    PlaceSwingFoot(ch);
    tsincos h = SinCos(ch.legAngle);
    double s = h.s, c = h.c;
    // He leans over the standing foot, the body tilted back against the swing.
    ch.pelvis.x = ch.pivotX + Nearest(s * 150 * C15 / 2);
    ch.pelvis.y = ch.pivotY - Nearest(c * 150 * C15 / 2);
    ch.pelvis.z = 600 + Nearest(150 * S15 / 2);
    double k = -350 * S15;
    ch.neck.x = ch.pelvis.x + Nearest(s * k);
    ch.neck.y = ch.pelvis.y - Nearest(c * k);
    ch.neck.z = ch.pelvis.z + Nearest(350 * C15);
    double m = -100 * S15;
    ch.head.x = ch.neck.x + Nearest(s * m);
    ch.head.y = ch.neck.y - Nearest(c * m);
    ch.head.z = ch.neck.z + Nearest(100 * C15);
    // The pistol points square to the legs.
    ch.aim = ch.pivotLeg == 1 ? (ch.legAngle + 2700) % 3600 : (ch.legAngle + 900) % 3600;
    double r = std::sqrt(350.0 * 350.0 - 150.0 * 150.0);
    double lift = 0;
    if (ch.armTimer > 0) {
        r = r * ExactCos(std::numbers::pi / 3);
        // Uses the r already halved above: a reach of about 316 becomes 158, and the hand rises by
        // 137.
        lift = ExactSin(std::numbers::pi / 3) * r;
    }
    tsincos g = SinCos(ch.aim);
    ch.hand.x = ch.neck.x + Nearest(g.s * r);
    ch.hand.y = ch.neck.y - Nearest(g.c * r);
    ch.hand.z = ch.neck.z + Nearest(lift);
}

void TurnStep(tchar& ch) {
    int32_t d0 = SignedSwing(ch.legAngle, ch.heading);
    // The cosine of the bare number, not of an angle: this is the stagger.
    int32_t s = Nearest((std::fabs(CosRadians(d0)) + 0.3) * ch.turnSpeed);
    if (ch.clockwise)
        ch.legAngle = (ch.legAngle + s) % 3600;
    else
        // A swing of more than a turn must still land in 0..3599.
        ch.legAngle = ((ch.legAngle - s) % 3600 + 3600) % 3600;
    int32_t d1 = SignedSwing(ch.legAngle, ch.heading);
    // Arrived means the swing passed zero in the turning direction. Clockwise from -50 to 30
    // counts; the jump from 1799 to -1800 on the far side does not.
    bool arrived = ch.clockwise ? (d0 <= 0 && d1 >= 0) : (d0 >= 0 && d1 <= 0);
    if (arrived) {
        ch.legAngle = ch.heading;
        // SwapPivot makes the swinging foot the new pivot, so that foot must first be moved to the
        // snapped angle.
        PlaceSwingFoot(ch);
        SwapPivot(ch);
    }
    ComputePose(ch);
}

void SwapPivot(tchar& ch) {
    ch.pivotX = ch.swingX;
    ch.pivotY = ch.swingY;
    ch.pivotLeg ^= 1;
    // Seen from the new pivot the leg points the other way. Since pivotLeg changes too, the aim
    // holds still: leg 300 on pivotLeg 1 aims at 3000, and so does leg 2100 on pivotLeg 0.
    ch.legAngle = (ch.legAngle + 1800) % 3600;
    if (ch.flipPending) {
        ch.flipPending = false;
        ch.clockwise = !ch.clockwise;
    }
}

// Moves turnSpeed a fraction of the way back to RestTurnSpeed. Division rounds down from above,
// while the -1 and +1 round up from below, so neither side sticks one short of the rest speed.
void RelaxTurnSpeed(tchar& ch) {
    constexpr int32_t keep = TurnRelaxSteps - 1;
    if (ch.turnSpeed > RestTurnSpeed)
        ch.turnSpeed = (keep * ch.turnSpeed + RestTurnSpeed) / TurnRelaxSteps;
    else if (ch.turnSpeed < RestTurnSpeed)
        ch.turnSpeed = (keep * ch.turnSpeed + RestTurnSpeed - 1) / TurnRelaxSteps + 1;
}

void BumpWall(tchar& ch, bool hitHorizontal, bool hitVertical) {
    EmitSound("bum?6", -1000);
    ch.ouchTimer = 2;
    ch.clockwise = !ch.clockwise;
    // The reversed swing lasts only until the next change of foot, where SwapPivot turns it back.
    ch.flipPending = true;
    // In a corner he turns straight round; at a single wall the heading is mirrored, so 400 at a
    // vertical wall becomes 3200.
    if (hitHorizontal && hitVertical)
        ch.heading = (ch.heading + 1800) % 3600;
    else if (hitVertical)
        ch.heading = (3600 - ch.heading) % 3600;
    else if (hitHorizontal)
        ch.heading = (5400 - ch.heading) % 3600;
    ch.heading = (ch.heading + 3600 - BumpScatter + MatchRandom(2 * BumpScatter)) % 3600;
}

void CharContact(tchar& a, tchar& b) {
    // Unlike a wall bump this sets no flipPending, so SwapPivot does not undo the reversal by
    // itself.
    a.clockwise = !a.clockwise;
    b.clockwise = !b.clockwise;
    ExchangeImpulse(a, b);
}

namespace {
// The heading whose floor vector (sin, -cos) points along (p, q).
int32_t HeadingOf(double p, double q, int32_t old) {
    // A figure brought to a standstill has no direction, so he keeps his old heading.
    if (p == 0 && q == 0) return old;
    int32_t h = Atan2Tenths(p, -q);
    h %= 3600;
    if (h < 0) h += 3600;
    return h;
}
}  // namespace

// Treats heading and turnSpeed as a floor velocity and adds a push of about 100 along the line
// between the centres. If a moves right at 50 and b, to his right, moves left at 50, a ends at 50
// - 100 = -50 and b at 50: both turn round at the same speed.
void ExchangeImpulse(tchar& a, tchar& b) {
    tsincos ha = SinCos(a.heading), hb = SinCos(b.heading);
    double vax = a.turnSpeed * ha.s, vay = -a.turnSpeed * ha.c;
    double vbx = b.turnSpeed * hb.s, vby = -b.turnSpeed * hb.c;
    double dx = b.centreX - a.centreX, dy = b.centreY - a.centreY;
    double dist = std::sqrt(dx * dx + dy * dy);
    int32_t ux, uy;
    if (dist > 0) {
        ux = Nearest(dx / dist * 100);
        uy = Nearest(dy / dist * 100);
    } else {
        // Centres on top of each other: push along a's own heading.
        ux = Nearest(ha.s * 100);
        uy = -Nearest(ha.c * 100);
    }
    // The push runs from a to b: a is thrown back, b away, so they part.
    vax -= ux;
    vay -= uy;
    vbx += ux;
    vby += uy;
    a.turnSpeed = Nearest(std::sqrt(vax * vax + vay * vay));
    b.turnSpeed = Nearest(std::sqrt(vbx * vbx + vby * vby));
    a.heading = HeadingOf(vax, vay, a.heading);
    b.heading = HeadingOf(vbx, vby, b.heading);
}

void AddPlayerScore(tchar& ch, int32_t points) {
    // Computer figures have player 0 and no score to change.
    if (ch.player < 1) return;
    int32_t& score = MatchSlots[ch.player].score;
    score += points;
    if (score < 0) score = 0;
}

void HitChar(tchar& ch, int32_t damage, int32_t attacker) {
    if (damage == 0) return;
    const tmoderule& rule = ModeRule(GameMode);
    const bool scoringMode = rule.hitScores;
    // Charged for each damaging hit, whether or not he goes down; downPenalty comes on top when he
    // does.
    PenaltyTicks += rule.hitPenalty;
    if (attacker > 0 && scoringMode) AddPlayerScore(chars[attacker], 1);
    // Damage equal to the life left already puts him down.
    if (ch.life > damage) {
        ch.life -= damage;
        return;
    }
    ch.life = 0;
    ch.active = false;
    ch.downTimer = DownTicks;
    ch.pushed = 0;
    PenaltyTicks += rule.downPenalty;
    if (ch.player == 0) ++DownedCount;
    // With the point for the hit itself, a downing shot earns 3 in scoring modes. The downed
    // player loses 3, but a score of 2 stops at 0.
    if (attacker > 0 && scoringMode) AddPlayerScore(chars[attacker], 2);
    if (scoringMode) AddPlayerScore(ch, -3);
}

void SpawnAtFreeSpot(int32_t Owner) {
    int32_t x = 0, y = 0;
    FindFreeSpot(x, y);
    AddChar(x, y, Owner);
}

void SpawnReinforcement() {
    int32_t x = 0, y = 0;
    FindFreeSpot(x, y);
    // Checked before AddChar, which would report a full list as an error; here the missing figure
    // is only noted.
    if (charCount >= MaxChars) {
        NoteLeftOut(LeftOutReinforcements);
        return;
    }
    AddChar(x, y, -1);
}

void SpawnInArea(const tarea& Area, int32_t Owner) {
    int32_t x = 0, y = 0;
    RandomPointIn(Area, x, y);
    AddChar(x, y, Owner);
}
