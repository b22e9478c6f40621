// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// This PC's address on the local network, which the phones and the PCs of a
// network game are told to reach it at.
#include <string>

// The address named by the environment variable `environmentName` (when
// set and not empty), else `chosen` (when not empty), else the first address
// of the local network: a private IPv4 address, preferring 192.168/16, then
// 10/8, then 172.16/12, skipping the bridges of containers and virtual
// machines; another non-loopback IPv4 address when there is none, else
// 127.0.0.1.
std::string LocalNetworkAddress(const char* environmentName, const std::string& chosen);
