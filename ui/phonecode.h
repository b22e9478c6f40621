// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phones' QR code and address on the set-up screen.
#include "gfx/surface.h"
#include "phones/qr.h"

// Where the code stands while the phones are open: the set-up's texts keep
// to the left of PhoneCodeLeft. Any address of ours (an IPv4 address, a
// port, the token) makes a code of 29 modules at medium correction.
constexpr int PhoneCodeLeft = 521, PhoneCodeTop = 80;
// Pixels per module: a version-3 code of 29 modules with its quiet zone is
// 259 pixels wide, about 10 cm on a 24-inch screen, which a phone's camera
// reads from two metres and more.
constexpr int PhoneCodeModule = 7;

// Draws the code of the open phones' address, on white with a quiet zone,
// the address in plain letters under it, and to its left a line that says
// what to do with it. Nothing when the phones are closed.
void DrawPhoneCode(TCanvas& canvas);
// Any code on white with its quiet zone at (left, top); returns its side in pixels.
int DrawQrCode(TCanvas& canvas, const tqrcode& code, int left, int top, int module);

// The same, smaller, at the foot of the results of a match played here, for
// the phones to take its clips: a code of 29 modules is 148 pixels wide.
constexpr int ResultsCodeModule = 4, ResultsCodeLeft = 640, ResultsCodeTop = 392;
void DrawResultsPhoneCode(TCanvas& canvas);
