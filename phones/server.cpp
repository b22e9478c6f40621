// SPDX-License-Identifier: GPL-3.0-or-later
#include "phones/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "phones/token.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/netaddr.h"

namespace {

struct tserver {
    std::string token, host;
    int port = 0;
    int listener = -1;
    int wakeFd = -1;  // an eventfd: the main loop's mail, and the stop
    std::thread net;

    // The main loop's mail: taken only for a copy.
    std::mutex mailLock;
    tphoneview view;
    uint64_t viewVersion = 0;
    std::vector<tanswer> answers;
    // The touch times of each slot's presses pushed and not yet handled, oldest first.
    std::array<std::deque<double>, SlotCount + 1> touches;
    bool stopping = false;
    // The seats of the phones closed before this opening, and those held
    // when this one closes.
    tseats keep, kept;

    ~tserver() {
        if (listener >= 0) close(listener);
        if (wakeFd >= 0) close(wakeFd);
    }
};

// Null while the phones are closed. The pointer itself has no lock, so the functions that open,
// close and feed the server must not run at the same time as each other.
std::unique_ptr<tserver> server;

// When the game is ended from outside its loop (Xlib ends the process when
// the X server goes away) the phones are closed in order before the server
// goes: its thread left joinable at exit would abort the process.
struct tcloseatexit {
    ~tcloseatexit();
} closeAtExit;

uint32_t Now() { return TickCount(); }

// How long the closing phones are given to take their goodbye.
constexpr uint32_t CloseFlushMs = 300;

void Wake(tserver& s) {
    const uint64_t one = 1;
    // A full counter is a wake-up already waiting.
    [[maybe_unused]] ssize_t r = write(s.wakeFd, &one, sizeof one);
}

// Sends what the service has for a link, as much as the socket takes now.
void Flush(tphoneservice& svc, tlink& l, int fd, uint32_t now) {
    while (!l.out.empty()) {
        const ssize_t n = send(fd, l.out.data(), l.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            svc.Sent(l.id, size_t(n), now);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        svc.Hangup(l.id, now);
        return;
    }
}

// The phone's address, which its downloads are counted by.
std::string PeerAddress(const sockaddr_storage& peer) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    else if (peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, text, sizeof text);
    return text;
}

void Serve(tserver& s) {
    tphoneservice svc(s.token, "ws://" + s.host + ":" + std::to_string(s.port));
    if (PhoneClipsHook) svc.clips = PhoneClipsHook;
    svc.onAsk = [](const tphoneask& a) { PhoneQueue().Push(a); };
    svc.onPress = [&s](int slot, double touchMs) {
        {
            std::lock_guard<std::mutex> m(s.mailLock);
            auto& waiting = s.touches[size_t(slot)];
            if (waiting.size() >= 64) waiting.pop_front();
            waiting.push_back(touchMs);
        }
        PushInput(tinput{tsource::Phone, slot, slot, tcommand::None, 0});
    };
    svc.onHold = [](int slot) { PushInput(tinput{tsource::Phone, slot, 0, tcommand::Pause, 0}); };
    svc.KeepSeats(s.keep, Now());
    std::map<int, int> fds;  // link id -> socket
    uint64_t version = 0;
    std::vector<pollfd> polled;
    std::vector<int> polledIds;
    std::vector<tanswer> answers;
    uint32_t acceptAgainAt = Now();
    for (;;) {
        // Out of descriptors, the door is looked at again a moment later
        // rather than in a loop that spins.
        const bool door = TickDiff(Now(), acceptAgainAt) >= 0;
        polled.assign({{s.wakeFd, POLLIN, 0}, {door ? s.listener : -1, POLLIN, 0}});
        polledIds.assign({0, 0});
        for (const tlink& l : svc.Links()) {
            if (l.stage == LinkStage::Gone) continue;
            polled.push_back({fds[l.id], short(POLLIN | (l.out.empty() ? 0 : POLLOUT)), 0});
            polledIds.push_back(l.id);
        }
        // The time limits are counted in tenths of a second at least.
        if (poll(polled.data(), nfds_t(polled.size()), 100) < 0 && errno != EINTR) break;
        const uint32_t now = Now();
        if (polled[0].revents) {
            uint64_t count;
            [[maybe_unused]] ssize_t r = read(s.wakeFd, &count, sizeof count);
        }
        {
            std::lock_guard<std::mutex> g(s.mailLock);
            if (s.stopping) break;
            if (s.viewVersion != version) {
                version = s.viewVersion;
                svc.SetView(s.view, now);
            }
            answers.swap(s.answers);
        }
        for (const tanswer& a : answers) svc.Answer(a, now);
        answers.clear();
        if (polled[1].revents & POLLIN) {
            // A bounded round, so a flood of connections cannot keep the
            // phones already in from being served.
            for (int i = 0; i < MaxWaitingLinks; ++i) {
                sockaddr_storage peer{};
                socklen_t peerSize = sizeof peer;
                const int fd = accept4(s.listener, reinterpret_cast<sockaddr*>(&peer), &peerSize,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                        acceptAgainAt = now + 100;
                    break;
                }
                const int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                fds[svc.Accept(now, PeerAddress(peer))] = fd;
            }
        }
        char buf[4096];
        for (size_t i = 2; i < polled.size(); ++i) {
            if (!polled[i].revents) continue;
            const int id = polledIds[i];
            if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(polled[i].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) svc.Receive(id, buf, size_t(n), now);
                else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) svc.Hangup(id, now);
            }
        }
        svc.Tick(now);
        for (tlink& l : svc.Links())
            if (l.stage != LinkStage::Gone && !l.out.empty()) Flush(svc, l, fds[l.id], now);
        for (int id : svc.TakeGone()) {
            auto at = fds.find(id);
            if (at == fds.end()) continue;
            close(at->second);
            fds.erase(at);
        }
    }
    // Every page is told that this address is closed, so it stops coming
    // back to it; a moment is enough for a few hundred bytes each.
    const uint32_t closedAt = Now();
    svc.CloseAll(closedAt);
    for (;;) {
        polled.clear();
        polledIds.clear();
        for (tlink& l : svc.Links()) {
            if (l.stage == LinkStage::Gone || l.out.empty()) continue;
            polled.push_back({fds[l.id], POLLOUT, 0});
            polledIds.push_back(l.id);
        }
        if (polled.empty() || TickDiff(Now(), closedAt) >= int32_t(CloseFlushMs)) break;
        if (poll(polled.data(), nfds_t(polled.size()), 20) < 0 && errno != EINTR) break;
        const uint32_t now = Now();
        for (size_t i = 0; i < polled.size(); ++i)
            if (tlink* l = svc.Find(polledIds[i]); l && polled[i].revents) Flush(svc, *l, polled[i].fd, now);
    }
    {
        std::lock_guard<std::mutex> g(s.mailLock);
        s.kept = svc.Seats();
    }
    for (auto& [id, fd] : fds) close(fd);
}

}  // namespace

// Counted in microseconds and then divided, so fractions of a millisecond survive: 1500
// microseconds give 1.5.
double WallClockMs() {
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

bool OpenPhones(std::string* error, const tseats* returning) {
    if (server) return true;
    auto s = std::make_unique<tserver>();
    if (returning) s->keep = *returning;
    s->token = MakeToken();
    if (s->token.empty()) {
        if (error) *error = "the system gave no random numbers for the phones' address";
        return false;
    }
    s->host = LocalNetworkAddress("HLIDKA_PHONES_HOST", PhonesHostChosen);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(uint16_t(PhonesPortChosen));
    if (inet_pton(AF_INET, s->host.c_str(), &at.sin_addr) != 1) {
        if (error) *error = "'" + s->host + "' is not an IPv4 address";
        return false;
    }
    s->listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The port of the last opening again when it is free: a page keeps its
    // slot's key in the storage of its address's host and port, so a phone
    // that scans the new code finds its key there and gets its slot back.
    static int lastPort = 0;
    bool bound = false;
    if (s->listener >= 0 && setsockopt(s->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0) {
        at.sin_port = htons(uint16_t(lastPort));
        bound = lastPort != 0 && bind(s->listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
        at.sin_port = 0;
        if (!bound) bound = bind(s->listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    if (!bound || listen(s->listener, 128) != 0) {
        if (error) *error = "cannot listen on " + s->host + ": " + std::strerror(errno);
        return false;
    }
    socklen_t len = sizeof at;
    if (getsockname(s->listener, reinterpret_cast<sockaddr*>(&at), &len) != 0 || at.sin_port == 0) {
        if (error) *error = "the server got no port";
        return false;
    }
    s->port = ntohs(at.sin_port);
    lastPort = s->port;
    s->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s->wakeFd < 0) {
        if (error) *error = std::string("no event for the server's thread: ") + std::strerror(errno);
        return false;
    }
    tserver* raw = s.get();
    s->net = std::thread([raw] { Serve(*raw); });
    server = std::move(s);
    return true;
}

void ClosePhones(tseats* kept) {
    if (!server) return;
    {
        std::lock_guard<std::mutex> g(server->mailLock);
        server->stopping = true;
    }
    Wake(*server);
    // The thread waits only in poll(), which the wake-up ends.
    if (server->net.joinable()) server->net.join();
    if (kept) *kept = server->kept;
    server.reset();
}

// Static objects are destroyed in reverse order and closeAtExit is declared after server, so
// server still exists here.
tcloseatexit::~tcloseatexit() { ClosePhones(); }

bool PhonesOpen() { return server != nullptr; }

std::string PhonesAddress() {
    if (!server) return {};
    return "http://" + server->host + ":" + std::to_string(server->port) + "/" + server->token;
}

// Scheme names ignore case and the token has no small letters, so raising the scheme is the only
// difference from PhonesAddress.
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
    Wake(*server);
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
    Wake(*server);
}

void ForgetPhonePresses() {
    if (!server) return;
    std::lock_guard<std::mutex> g(server->mailLock);
    // Answers already queued for the keeper are left and still go out; only touches without an
    // answer are forgotten.
    for (auto& waiting : server->touches) waiting.clear();
}
