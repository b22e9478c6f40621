// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/bullets.h"

#include <cmath>

#include "world/chars.h"
#include "world/collide.h"
#include "world/events.h"
#include "world/geom.h"
#include "world/slots.h"
#include "world/tuning.h"

// Handles a pistol's reload and shot and moves the bullets on the floor. Fire spends a round, lets
// the recoil reset heading and swing, then has SpawnBullet fill a free slot. UpdateBullets later
// runs StepBullet on the active slots; each step first tests the stretch flown last time and only
// then makes the next move. A bullet stopped by a wall or figure is marked spent and gives up its
// slot one step later. Slots count from 1, and bulletCount shrinks only when the last ones fall
// idle.
void ReloadTick(tchar& ch) {
    if (ch.armTimer > 0) --ch.armTimer;
    if (ch.ammo == MagazineSize) return;
    if (ch.reloadTimer <= 0) {
        ++ch.ammo;
        EmitSound("ShotReload", 0);
        // The wait counts down to 0 and the call after that adds the round, so rounds come
        // ReloadTicks + 1 calls apart.
        ch.reloadTimer = ReloadTicks;
    } else {
        --ch.reloadTimer;
    }
}

void Fire(tchar& ch) {
    if (ch.ammo <= 0) {
        // Every press on an empty pistol starts the reload wait again.
        ch.reloadTimer = ReloadTicks;
        EmitSound("ShotEmpty", 0);
        return;
    }
    if (ch.armTimer > 0) return;
    ch.armTimer = ShotArmTicks;
    --ch.ammo;
    // The recoil sends him straight away from the shot.
    ch.heading = ch.pivotLeg == 1 ? (ch.legAngle + 900) % 3600 : (ch.legAngle + 2700) % 3600;
    bool towards = ch.pivotLeg == 1;
    if (ch.clockwise == towards) {
        ch.turnSpeed += RecoilSpeedUp;
    } else {
        ch.clockwise = towards;
        ch.turnSpeed -= RecoilTurnRound;
    }
    // The bullet takes hand and aim from the pose before the shot. ComputePose must follow, since
    // armTimer now pulls the hand in and lifts it.
    SpawnBullet(ch);
    ComputePose(ch);
}

void SpawnBullet(tchar& ch) {
    const int slot = TakeFreeSlot(bullets, bulletCount);
    if (slot == 0) {
        EmitError("too many bullets");
        return;
    }
    tbullet& b = bullets[slot];
    b.active = true;
    b.spent = false;
    b.owner = ch.index;
    b.x = ch.hand.x;
    b.y = ch.hand.y;
    b.z = ch.hand.z;
    b.dir = ch.aim;
    // The first move tested runs from the body to the hand, so a wall in
    // between already catches the shot.
    b.prevX = ch.centreX;
    b.prevY = ch.centreY;
    b.colour = ch.colour;
    b.speed = BulletSpeed;
    EmitSound("ShotFire", 0);
}

void StepBullet(tbullet& bullet, bool trial) {
    if (bullet.spent) {
        bullet.active = false;
        return;
    }
    int32_t cx = 0, cy = 0, victim = 0;
    bool wallHorizontal = false;
    if (BulletCollides(bullet, trial, cx, cy, wallHorizontal, victim)) {
        if (victim == 0) {
            bullet.x = cx;
            bullet.y = cy;
            // Within 44.5 degrees of the wall's line it glances off; steeper, it stops.
            int32_t r = wallHorizontal ? bullet.dir % 1800 : (bullet.dir + 900) % 1800;
            // Here r is 900 when the flight runs along the wall. Direction 1000 on a horizontal
            // wall gives r = 1000, inside 455 to 1345, and leaves as 800.
            if (r >= 900 - BounceTolerance && r <= 900 + BounceTolerance) {
                bullet.dir = wallHorizontal ? (5400 - bullet.dir) % 3600 : (3600 - bullet.dir) % 3600;
                if (!trial) EmitSound("ShotBounce", 0);
            } else {
                bullet.spent = true;
            }
        } else {
            HitChar(chars[victim], BulletDamage, bullet.owner);
            EmitSound("au?5", 0);
            bullet.spent = true;
        }
    }
    if (bullet.spent) return;
    if (bullet.x > BulletWorldRight || bullet.x < BulletWorldLeft || bullet.y > BulletWorldBottom ||
        bullet.y < BulletWorldTop) {
        bullet.active = false;
        // ScanAim's loop watches spent alone, so it is set here too.
        bullet.spent = true;
        return;
    }
    bullet.prevX = bullet.x;
    bullet.prevY = bullet.y;
    tsincos d = SinCos(bullet.dir);
    bullet.x += Nearest(d.s * bullet.speed);
    bullet.y -= Nearest(d.c * bullet.speed);
}

void UpdateBullets() {
    BeginWorldScan();
    int32_t count = bulletCount;
    for (int i = 1; i <= count; ++i)
        if (bullets[i].active) StepBullet(bullets[i], false);
    EndWorldScan();
    while (bulletCount > 0 && !bullets[bulletCount].active) --bulletCount;
}
