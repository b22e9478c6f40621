// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <civetweb.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "phones/messages.h"
#include "phones/page.h"
#include "phones/queue.h"
#include "phones/token.h"
#include "platform/clock.h"
#include "platform/cp1250.h"
#include "platform/input.h"

namespace {

struct tconn {
    mg_connection* conn = nullptr;
    uint32_t serial = 0;
    int slot = 0;                // 0 while waiting for a seat
    uint32_t pressWindowAt = 0;  // start of the current second of presses
    int pressesInWindow = 0;
    std::string sent;            // the last state sent, so only changes go out
};

struct tanswer {
    int slot;
    double touchMs, firedMs;
    int shots;
};

struct tserver {
    mg_context* ctx = nullptr;
    std::string token, host;
    int port = 0;

    // Connections, seats and every write to a connection. Only the server's
    // threads take it; a connection is written to only while it is listed.
    std::mutex lock;
    std::vector<std::unique_ptr<tconn>> conns;
    tseats seats;
    uint32_t nextSerial = 1;

    // The main loop's mail: taken only for a copy.
    std::mutex mailLock;
    tphoneview view;
    uint64_t viewVersion = 0;
    std::vector<tanswer> answers;
    // The touch times of each slot's presses pushed and not yet handled, oldest first.
    std::array<std::deque<double>, SlotCount + 1> touches;
    bool stopping = false;
    std::condition_variable wake;
    std::thread keeper;

    // The keeper's and the handlers' copy of the view (under `lock`).
    tphoneview seen;
};

std::unique_ptr<tserver> server;

// When the game is ended from outside its loop (Xlib ends the process when
// the X server goes away) the phones are closed in order before the server
// goes: its keeper thread left joinable at exit would abort the process.
struct tcloseatexit {
    ~tcloseatexit();
} closeAtExit;

bool SameView(const tphoneview& a, const tphoneview& b) {
    return a.screen == b.screen && a.sides == b.sides && a.use.padHeld.item == b.use.padHeld.item &&
           a.use.switchedOn.item == b.use.switchedOn.item && a.side.item == b.side.item &&
           a.down.item == b.down.item && a.out.item == b.out.item && a.name.item == b.name.item;
}

uint32_t Now() { return TickCount(); }

std::string CssColour(uint32_t canvas) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", canvas & 0xFF, (canvas >> 8) & 0xFF, (canvas >> 16) & 0xFF);
    return buf;
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const uint8_t b = uint8_t(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* ScreenName(PhoneScreen s) {
    switch (s) {
    case PhoneScreen::Setup: return "setup";
    case PhoneScreen::Match: return "match";
    case PhoneScreen::Results: return "results";
    default: return "menus";
    }
}

// Everything a page shows, as one message.
std::string StateMessage(const tserver& s, const tconn& c) {
    const tphoneview& v = s.seen;
    std::string m = "{\"screen\":\"";
    m += ScreenName(v.screen);
    m += "\",\"slot\":" + std::to_string(c.slot);
    if (c.slot >= 1 && c.slot <= SlotCount) {
        m += ",\"colour\":\"" + CssColour(PlayerColours[c.slot]) + "\"";
        m += ",\"name\":" + JsonString(ToUtf8(v.name[c.slot]));
        m += ",\"side\":" + std::to_string(v.side[c.slot]);
        m += std::string(",\"sides\":") + (v.sides ? "true" : "false");
        m += std::string(",\"down\":") + (v.down[c.slot] ? "true" : "false");
        m += std::string(",\"out\":") + (v.out[c.slot] ? "true" : "false");
        m += ",\"key\":\"" + s.seats[c.slot].key + "\"";
    }
    m += ",\"free\":[";
    bool first = true;
    for (int i = 1; i <= SlotCount; ++i) {
        if (!SeatFree(s.seats, v.use, i)) continue;
        if (!first) m += ",";
        m += "[" + std::to_string(i) + ",\"" + CssColour(PlayerColours[i]) + "\"]";
        first = false;
    }
    return m + "]}";
}

// Under s.lock, so the connection cannot be closed meanwhile; the library
// keeps writes from several threads apart itself.
void Send(tconn& c, const std::string& text) {
    mg_websocket_write(c.conn, MG_WEBSOCKET_OPCODE_TEXT, text.data(), text.size());
}

void SendState(tserver& s, tconn& c) {
    std::string state = StateMessage(s, c);
    if (state == c.sent) return;
    c.sent = state;
    Send(c, state);
}

tconn* FindConn(tserver& s, const mg_connection* conn) {
    for (auto& c : s.conns)
        if (c->conn == conn) return c.get();
    return nullptr;
}

bool JoiningAllowed(const tserver& s) { return s.seen.screen != PhoneScreen::Match; }

// Under s.lock: seats a waiting connection when a slot is free.
void TrySeat(tserver& s, tconn& c, int wanted = 0) {
    if (c.slot != 0 || !JoiningAllowed(s)) return;
    std::string key = MakeToken();
    int slot = TakeSeat(s.seats, s.seen.use, key, wanted);
    if (slot == 0) return;
    c.slot = slot;
    PhoneQueue().Push({PhoneAsk::Join, slot, {}});
}

// Under s.lock (always taken before mailLock).
void RefreshView(tserver& s) {
    std::lock_guard<std::mutex> g(s.mailLock);
    s.seen = s.view;
}

// --- HTTP ---------------------------------------------------------------

void Refuse(mg_connection* conn, int status, const char* reason) {
    mg_printf(conn,
              "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n"
              "Connection: close\r\n\r\n%s\n",
              status, reason, std::strlen(reason) + 1, reason);
}

int PageHandler(mg_connection* conn, void* data) {
    tserver& s = *static_cast<tserver*>(data);
    const mg_request_info* ri = mg_get_request_info(conn);
    const std::string method = ri->request_method ? ri->request_method : "";
    const std::string uri = ri->local_uri ? ri->local_uri : "";
    if (uri.size() != TokenChars + 1 || uri[0] != '/' || !TokenMatches(s.token, uri.substr(1))) {
        Refuse(conn, 403, "Forbidden");
        return 403;
    }
    if (method != "GET" && method != "HEAD") {
        Refuse(conn, 405, "Method Not Allowed");
        return 405;
    }
    const std::string& page = PhonePageHtml();
    const std::string origin = "ws://" + s.host + ":" + std::to_string(s.port);
    mg_printf(conn,
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: %zu\r\n"
              "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
              "X-Frame-Options: DENY\r\n"
              "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; "
              "style-src 'unsafe-inline'; connect-src %s; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'\r\nConnection: close\r\n\r\n",
              page.size(), origin.c_str());
    if (method == "GET") mg_write(conn, page.data(), page.size());
    return 200;
}

// --- WebSocket ----------------------------------------------------------

int WsConnect(const mg_connection* conn, void* data) {
    tserver& s = *static_cast<tserver*>(data);
    const mg_request_info* ri = mg_get_request_info(conn);
    std::string given;
    if (!QueryValue(ri->query_string, "t", TokenChars, given) || !TokenMatches(s.token, given)) return 1;
    std::lock_guard<std::mutex> g(s.lock);
    if (int(s.conns.size()) >= MaxPhoneConnections) return 1;
    auto c = std::make_unique<tconn>();
    c->conn = const_cast<mg_connection*>(conn);
    c->serial = s.nextSerial++;
    s.conns.push_back(std::move(c));
    return 0;
}

void WsReady(mg_connection* conn, void* data) {
    tserver& s = *static_cast<tserver*>(data);
    const mg_request_info* ri = mg_get_request_info(conn);
    std::string key;
    const bool hasKey = QueryValue(ri->query_string, "k", TokenChars, key) && TokenShaped(key);
    std::lock_guard<std::mutex> g(s.lock);
    RefreshView(s);
    tconn* c = FindConn(s, conn);
    if (!c) return;
    if (hasKey) {
        if (int slot = ReturnToSeat(s.seats, key)) {
            // The old connection may not be noticed gone yet: the slot is the newcomer's now.
            for (auto& other : s.conns)
                if (other.get() != c && other->slot == slot) {
                    other->slot = 0;
                    mg_websocket_write(other->conn, MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE, "", 0);
                }
            c->slot = slot;
        }
    }
    TrySeat(s, *c);
    SendState(s, *c);
}

int WsData(mg_connection* conn, int bits, char* data, size_t size, void* cbdata) {
    tserver& s = *static_cast<tserver*>(cbdata);
    const int opcode = bits & 0x0F;
    if (opcode == MG_WEBSOCKET_OPCODE_CONNECTION_CLOSE) return 0;
    if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) return 1;
    // Our page sends short whole text frames only.
    if (opcode != MG_WEBSOCKET_OPCODE_TEXT || !(bits & 0x80)) return 0;
    tphonemsg msg;
    if (!ReadPhoneMessage(data, size, msg)) return 0;
    std::lock_guard<std::mutex> g(s.lock);
    RefreshView(s);
    tconn* c = FindConn(s, conn);
    if (!c) return 0;
    const int slot = c->slot;
    switch (msg.what) {
    case PhoneSays::KeepAlive:
        // Answered, so the phone's radio hears from us as often as it speaks.
        Send(*c, "k");
        break;
    case PhoneSays::Press: {
        if (slot == 0) break;
        const uint32_t now = Now();
        if (TickDiff(now, c->pressWindowAt) >= 1000) {
            c->pressWindowAt = now;
            c->pressesInWindow = 0;
        }
        if (++c->pressesInWindow > MaxPressesPerSecond) break;
        // Only in a match: on the set-up the slot's key would switch it off.
        if (s.seen.screen != PhoneScreen::Match) break;
        {
            std::lock_guard<std::mutex> m(s.mailLock);
            auto& waiting = s.touches[size_t(slot)];
            if (waiting.size() >= 64) waiting.pop_front();
            waiting.push_back(msg.touchMs);
        }
        PushInput(tinput{tsource::Phone, slot, slot, tcommand::None, 0});
        break;
    }
    case PhoneSays::Name:
        if (slot != 0 && !msg.name.empty() && JoiningAllowed(s))
            PhoneQueue().Push({PhoneAsk::Name, slot, msg.name});
        SendState(s, *c);
        break;
    case PhoneSays::Pick:
        if (slot != 0 && s.seen.screen == PhoneScreen::Setup && MoveSeat(s.seats, s.seen.use, slot, msg.slot)) {
            c->slot = msg.slot;
            PhoneQueue().Push({PhoneAsk::Leave, slot, {}});
            PhoneQueue().Push({PhoneAsk::Join, msg.slot, {}});
        }
        SendState(s, *c);
        break;
    case PhoneSays::Side:
        if (slot != 0 && s.seen.sides) PhoneQueue().Push({PhoneAsk::Side, slot, {}});
        break;
    }
    return 1;
}

void WsClose(const mg_connection* conn, void* data) {
    tserver& s = *static_cast<tserver*>(data);
    std::lock_guard<std::mutex> g(s.lock);
    for (size_t i = 0; i < s.conns.size(); ++i) {
        if (s.conns[i]->conn != conn) continue;
        if (s.conns[i]->slot != 0) DropSeat(s.seats, s.conns[i]->slot, Now());
        s.conns.erase(s.conns.begin() + ptrdiff_t(i));
        break;
    }
    s.wake.notify_one();
}

// --- the keeper: seats, expiry, and what the pages show ----------------

void Keep(tserver& s) {
    uint64_t version = 0;
    for (;;) {
        std::vector<tanswer> answers;
        {
            std::unique_lock<std::mutex> g(s.mailLock);
            s.wake.wait_for(g, std::chrono::milliseconds(100),
                            [&] { return s.stopping || !s.answers.empty() || s.viewVersion != version; });
            if (s.stopping) return;
            answers.swap(s.answers);
            version = s.viewVersion;
        }
        std::lock_guard<std::mutex> g(s.lock);
        RefreshView(s);
        const tslotflags freed = ExpireSeats(s.seats, Now());
        for (int i = 1; i <= SlotCount; ++i)
            if (freed[i]) PhoneQueue().Push({PhoneAsk::Leave, i, {}});
        for (auto& c : s.conns) TrySeat(s, *c);
        for (auto& c : s.conns) SendState(s, *c);
        for (const tanswer& a : answers)
            for (auto& c : s.conns)
                if (c->slot == a.slot) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "{\"fired\":%.3f,\"touch\":%.3f,\"shots\":%d}", a.firedMs,
                                  a.touchMs, a.shots);
                    Send(*c, buf);
                }
    }
}

bool PrivateAddress(uint32_t a, int* rank) {
    if ((a >> 16) == 0xC0A8) *rank = 0;           // 192.168/16
    else if ((a >> 24) == 10) *rank = 1;          // 10/8
    else if ((a >> 20) == 0xAC1) *rank = 2;       // 172.16/12
    else return false;
    return true;
}

bool VirtualBridge(const std::string& name) {
    for (const char* p : {"docker", "veth", "br-", "virbr", "vmnet", "vboxnet", "lxc", "lxd", "podman", "cni"})
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

int LogNothing(const mg_connection*, const char*) { return 1; }

// The library's listening thread looks at its stop flag only between two
// waits for a connection, and each wait lasts up to two seconds: knocking on
// our own door ends the wait, so stopping takes milliseconds, not a frozen
// game.
void StopKnocking(mg_context* ctx, const std::string& host, int port) {
    std::atomic<bool> stopped{false};
    std::thread knock([&] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return;
        while (!stopped) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    mg_stop(ctx);
    stopped = true;
    knock.join();
}

}  // namespace

std::string LocalNetworkAddress() {
    if (const char* host = std::getenv("HLIDKA_PHONES_HOST"); host && *host) return host;
    if (!PhonesHostChosen.empty()) return PhonesHostChosen;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "127.0.0.1";
    std::string best, other;
    int bestRank = 99;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        int rank = 0;
        const bool bridge = i->ifa_name && VirtualBridge(i->ifa_name);
        if (PrivateAddress(ntohl(in->sin_addr.s_addr), &rank) && !bridge) {
            if (rank < bestRank) best = text, bestRank = rank;
        } else if (other.empty() && !bridge) {
            other = text;
        }
    }
    freeifaddrs(list);
    if (!best.empty()) return best;
    if (!other.empty()) return other;
    return "127.0.0.1";
}

double WallClockMs() {
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

bool OpenPhones(std::string* error) {
    if (server) return true;
    auto s = std::make_unique<tserver>();
    s->token = MakeToken();
    if (s->token.empty()) {
        if (error) *error = "the system gave no random numbers for the phones' address";
        return false;
    }
    s->host = LocalNetworkAddress();
    const std::string listen = s->host + ":" + std::to_string(PhonesPortChosen);
    const std::string threads = std::to_string(MaxPhoneConnections + 6);
    const std::string idle = std::to_string(PhoneIdleMs);
    // No document root: nothing on disk is ever served.
    const char* options[] = {"listening_ports", listen.c_str(), "num_threads", threads.c_str(),
                             "request_timeout_ms", "10000", "websocket_timeout_ms", idle.c_str(),
                             "max_request_size", "4096", "enable_keep_alive", "no", nullptr};
    mg_callbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.log_message = LogNothing;
    mg_init_library(0);
    s->ctx = mg_start(&callbacks, s.get(), options);
    if (!s->ctx) {
        if (error) *error = "cannot listen on " + s->host;
        mg_exit_library();
        return false;
    }
    mg_server_port ports[2];
    if (mg_get_server_ports(s->ctx, 2, ports) < 1 || ports[0].port <= 0) {
        mg_stop(s->ctx);
        mg_exit_library();
        if (error) *error = "the server got no port";
        return false;
    }
    s->port = ports[0].port;
    mg_set_request_handler(s->ctx, "/", PageHandler, s.get());
    mg_set_websocket_handler(s->ctx, "/ws", WsConnect, WsReady, WsData, WsClose, s.get());
    tserver* raw = s.get();
    s->keeper = std::thread([raw] { Keep(*raw); });
    server = std::move(s);
    return true;
}

void ClosePhones() {
    if (!server) return;
    {
        std::lock_guard<std::mutex> g(server->mailLock);
        server->stopping = true;
    }
    server->wake.notify_one();
    if (server->keeper.joinable()) server->keeper.join();
    StopKnocking(server->ctx, server->host, server->port);
    mg_exit_library();
    server.reset();
}

tcloseatexit::~tcloseatexit() { ClosePhones(); }

bool PhonesOpen() { return server != nullptr; }

std::string PhonesAddress() {
    if (!server) return {};
    return "http://" + server->host + ":" + std::to_string(server->port) + "/" + server->token;
}

std::string PhonesCodeText() {
    if (!server) return {};
    return "HTTP://" + server->host + ":" + std::to_string(server->port) + "/" + server->token;
}

void PublishPhoneView(const tphoneview& view) {
    if (!server) return;
    {
        std::lock_guard<std::mutex> g(server->mailLock);
        if (SameView(server->view, view)) return;
        server->view = view;
        ++server->viewVersion;
    }
    server->wake.notify_one();
}

void AnswerPhonePress(int slot, double firedMs, int shots) {
    if (!server || slot < 1 || slot > SlotCount) return;
    {
        std::lock_guard<std::mutex> g(server->mailLock);
        auto& waiting = server->touches[size_t(slot)];
        if (waiting.empty()) return;
        const double touchMs = waiting.front();
        waiting.pop_front();
        if (server->answers.size() < 1000) server->answers.push_back({slot, touchMs, firedMs, shots});
    }
    server->wake.notify_one();
}

void ForgetPhonePresses() {
    if (!server) return;
    std::lock_guard<std::mutex> g(server->mailLock);
    for (auto& waiting : server->touches) waiting.clear();
}
