// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code a friend types to join: new for every network game, ten symbols
// of an alphabet with nothing that looks like another (no 0 and O, no 1, I
// and L, no 2 and Z, 5 and S, 8 and B, U and V), 45 bits, shown in two
// groups of five. Typed in, case, spaces and dashes do not matter.
#include <cstdint>
#include <optional>
#include <string>

constexpr const char* JoinAlphabet = "34679ACDEFGHJKMNPQRTWXY";
constexpr int JoinCodeLength = 10;

// A fresh code from the system's random source (none if it has none).
std::optional<std::string> NewJoinCode();
// The code as shown: "ACD47 KMNPQ".
std::string ShowJoinCode(const std::string& code);
// What a person typed as a code, or none when it cannot be one.
std::optional<std::string> ParseJoinCode(const std::string& typed);
// Compares without telling by its time how much of it was right.
bool SameJoinCode(const std::string& a, const std::string& b);
