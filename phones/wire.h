// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes on the phones' wire: the head of an HTTP request, the WebSocket
// handshake and the frames of a WebSocket. Plain functions on buffers, no
// sockets, so every rule here is checked (and fuzzed) without a network.
// Everything read is outside input from anybody on the network.
#include <cstddef>
#include <cstdint>
#include <string>

// A request head longer than this is no phone's browser: refused unread.
constexpr size_t MaxRequestHead = 4096;

struct trequest {
    std::string method, path, query;  // path without the query, query without "?"
    bool upgrade = false;             // asks for a WebSocket (Upgrade: websocket, Connection: upgrade)
    std::string wsKey;                // Sec-WebSocket-Key
    std::string wsVersion;            // Sec-WebSocket-Version
    std::string range;                // Range; given twice, "," (several: refused)
};

enum class HeadRead : uint8_t { Incomplete, Complete, Bad };

// Reads the head at the start of `in` (request line, header lines, blank
// line). Complete sets *used to the head's length; Bad when it is not a
// request head or is longer than MaxRequestHead.
HeadRead ReadRequestHead(const std::string& in, trequest& out, size_t* used);

// The Sec-WebSocket-Accept that answers a key.
std::string WebSocketAccept(const std::string& key);
// Whether a key is what a browser sends: 16 bytes in base64.
bool WebSocketKeyShaped(const std::string& key);

// The head of a frame from a phone. Frames from a client are masked.
struct tframe {
    uint8_t opcode = 0;
    bool fin = false;
    uint64_t length = 0;  // as the header declares it
    size_t headSize = 0;
    uint8_t mask[4]{};
};
enum class FrameRead : uint8_t { Incomplete, Complete, Bad };
// Reads a frame's head at the start of `data`; Bad for reserved bits, an
// unmasked frame or a control frame that is fragmented or longer than 125
// bytes. The payload's size is judged by the caller, from `length`, before
// a byte of it is held.
FrameRead ReadFrameHead(const uint8_t* data, size_t size, tframe& out);
// The payload of a complete frame, unmasked.
std::string FramePayload(const uint8_t* data, const tframe& f);

constexpr uint8_t WsText = 0x1, WsClose = 0x8, WsPing = 0x9, WsPong = 0xA;
// A whole frame from the server (never masked).
std::string ServerFrame(uint8_t opcode, const std::string& payload);
// A whole frame as a browser sends it, masked with `mask`: for the tests and
// the fuzzer, which play the phones.
std::string ClientFrame(uint8_t opcode, const std::string& payload, uint32_t mask, bool fin = true);
