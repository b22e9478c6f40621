// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Draw/UPic.h"
#include "app/clipfile.h"
#include "content/roster.h"
#include "gfx/between.h"
#include "gfx/scene.h"
#include "gfx/surface.h"
#include "platform/clock.h"
#include "platform/errorbox.h"
#include "platform/paths.h"
#include "platform/quitsignal.h"
#include "platform/video.h"
#include "platform/videolibs.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "sound/system.h"
#include "ui/results.h"
#include "ui/status.h"
#include "ui/text.h"
#include "world/session.h"

namespace {
bool lastExportFitted = true;

// The game stands on a decided match's last frame with the outcome over it
// for this long; an aborted one for the short pause Esc makes.
constexpr uint32_t DecidedHoldMs = 2000;
constexpr uint32_t AbortHoldMs = 500;

// What the match's events tell the export loop.
bool decided = false;
bool ended = false;
// The export's own sound system, which the match's sounds go to.
TSoundSystem* exportSounds = nullptr;

void AnnounceDecision(bool victory) {
    // The banner goes over the match as its rules decided it (a tour is in
    // the pub by now, its pictures still to come).
    static tmatch now;
    MatchSaveTo(now);
    MatchLoadFrom(MatchAtDecision());
    DrawScene();
    DrawStatus();
    MatchLoadFrom(now);
    DrawDecisionBanner(*BackCanvas, victory);
    decided = true;
}

// The game's handling of the events, but the sounds go into the clip and
// nothing is filed among the high scores: watching is not playing.
teventcalls ExportEventCalls() {
    teventcalls c = GameEventCalls();
    c.sound = [](const std::string& name, int volume) {
        const std::string path = DataPath("Sounds/" + name + ".wav");
        std::error_code ec;
        if (exportSounds && std::filesystem::exists(path, ec)) exportSounds->QueueSound(path, volume);
    };
    c.decided = AnnounceDecision;
    c.ended = [] { ended = true; };
    c.filed = nullptr;
    c.error = nullptr;
    return c;
}

// Before the clip's part begins the match runs unheard: its sounds would
// otherwise all start together on the first picture.
teventcalls UnheardEventCalls() {
    teventcalls c = ExportEventCalls();
    c.sound = nullptr;
    return c;
}

// When the match was last decided, or given up: the end of its last moments.
double DecisionTime(const treplay& r) {
    static bool marked;
    teventcalls c;
    c.decided = [](bool) { marked = true; };
    c.ended = [] { marked = true; };
    double t = 0, mark = 0;
    BeginReplayedMatch(r);
    DropEvents();
    for (size_t k = 0; k < r.commands.size(); ++k) {
        if (k > 0) t += r.commands[k].gapMs;
        marked = false;
        RunTic(ReplayCommand(r, k));
        CarryOutEvents(c);
        if (marked) mark = t;
    }
    DropEvents();
    return mark > 0 ? mark : t;
}

// One picture of the match a fraction f of the way from its last step to
// the next: between two steps when the clip has more pictures than the
// world has steps.
void DrawMatchAt(const texportoptions& o, double f) {
    if (o.frameRate > int32_t(1000 / StepIntervalMs))
        DrawSceneBetween(f);
    else
        DrawScene();
    DrawStatus();
}

// The span of the recording in milliseconds: to its last command.
uint32_t RecordedSpan(const treplay& r) {
    uint64_t span = 0;
    for (size_t k = 1; k < r.commands.size(); ++k) span += r.commands[k].gapMs;
    return uint32_t(std::min<uint64_t>(span, UINT32_MAX));
}

struct texport {
    const texportoptions& o;
    TVideoFile& video;
    TSfxThread& worker;
    TAudioDevice& device;
    uint32_t totalMs = 0;
    int64_t frames = 0;       // pictures written
    int64_t soundFrames = 0;  // sound frames written
    std::vector<int16_t> mix;
    std::chrono::steady_clock::time_point shownAt{};
    bool terminal = ::isatty(2) == 1;
    int shownTenth = 0;

    double from = 0, to = -1;  // the clip's part of the match; to < 0: its end

    double FrameMs() const { return 1000.0 / o.frameRate; }
    // The time of picture k from the clip's start, in milliseconds.
    double FrameTime(int64_t k) const { return double(k) * FrameMs(); }
    // ... and from the match's.
    double MatchTime(int64_t k) const { return from + FrameTime(k); }
    bool PastTheEnd() const { return to >= 0 && MatchTime(frames) >= to; }

    // One picture (drawn anew or the one before) and the sound that plays while it shows.
    bool Emit(bool redraw, std::string& error) {
        if (QuitSignal() != 0) {
            error = "stopped";
            return false;
        }
        if (redraw) {
            if (!video.AddPicture(reinterpret_cast<const uint16_t*>(BackBitmap->ScanLine(0)), BackBitmap->RowStep(),
                                  error))
                return false;
        } else if (!video.RepeatPicture(error)) {
            return false;
        }
        ++frames;
        const int64_t soundEnd = int64_t(std::llround(double(frames) * 44100.0 / o.frameRate));
        const uint32_t n = uint32_t(soundEnd - soundFrames);
        worker.Pass(true);
        mix.resize(size_t(n) * 2);
        device.Mix(mix.data(), n);
        soundFrames = soundEnd;
        if (!video.AddSound(mix.data(), n, error)) return false;
        Progress(false);
        return true;
    }

    // On a terminal one line counts up; into a log, a line every tenth.
    void Progress(bool last) {
        if (!o.progress) return;
        const double all = totalMs / 1000.0, done = std::fmin(FrameTime(frames) / 1000.0, all);
        const int percent = last || all <= 0 ? 100 : int(std::min(100.0, 100 * done / all));
        if (terminal) {
            const auto now = std::chrono::steady_clock::now();
            if (!last && now - shownAt < std::chrono::milliseconds(250)) return;
            shownAt = now;
            std::fprintf(stderr, "\rhlidka: exporting %3d %% (%.1f of %.1f s)%s", percent, done, all,
                         last ? "\n" : "");
        } else if ((last && shownTenth < 10) || percent / 10 > shownTenth) {
            shownTenth = percent / 10;
            std::fprintf(stderr, "hlidka: exporting %3d %% (%.1f of %.1f s)\n", percent, done, all);
        }
        std::fflush(stderr);
    }
};
}  // namespace

bool ClipVideoSettings(const texportoptions& o, double durationMs, tvideosettings& v, std::string& error) {
    v = tvideosettings{};
    v.scale = o.scale;
    v.frameRate = o.frameRate;
    v.threads = o.threads;
    const bool share = o.quality == texportoptions::tquality::share;
    if (share) {
        // Looked at frame by frame, 23 keeps the floor's boards, the figures'
        // outlines and the names as crisp as 20 does with the fastest preset.
        v.quality = 23;
        v.compact = true;
        v.soundBitRate = 128000;
    }
    int64_t limit = o.sizeLimit;
    if (limit == 0 && share)
        limit = std::max(ShareLeastBytes, int64_t(double(ShareBytesPerMinute) * durationMs / 60000.0));
    if (limit == 0) return true;
    const double seconds = std::max(durationMs, 1000.0) / 1000.0;
    // The file's index and the sound come off the top, with room to spare.
    const double bits = double(limit) * 8 * 0.92 - double(v.soundBitRate) * seconds;
    // A fifth of it may be spent ahead, so the moments that move most stay sharp.
    const double buffer = bits / 5;
    const double rate = (bits - buffer) / seconds;
    if (rate < 150e3) {
        char text[160];
        std::snprintf(text, sizeof text, "a clip of %.0f s does not fit in %.1f MB", seconds, double(limit) / 1e6);
        error = text;
        return false;
    }
    v.maxVideoBitRate = int64_t(rate);
    v.videoBuffer = int64_t(std::min(buffer, 2e9));
    return true;
}

bool ExportReplay(const treplay& r, const std::string& mp4, const texportoptions& o, std::string& error) {
    auto picture = std::make_unique<TBitmap>(kScreenWidth, kScreenHeight, pf16bit);
    TBitmap* oldBitmap = BackBitmap;
    TCanvas* oldCanvas = BackCanvas;
    BackBitmap = picture.get();
    BackCanvas = &picture->Canvas();
    TextCanvas = BackCanvas;

    // The game's own mixer, pulled by hand in step with the pictures.
    TAudioDevice* device = nullptr;
    auto sounds = std::make_unique<TSoundSystem>([&device] {
        auto d = TAudioDevice::OpenOffline(44100);
        device = d.get();
        return d;
    });
    bool ok = sounds->Open();
    sounds->SetMasterVolume(1000);
    TSfxThread* worker = ok ? sounds->StartManualWorker() : nullptr;
    exportSounds = sounds.get();

    // The part of the match the clip shows.
    const double span = RecordedSpan(r);
    double from = o.fromMs, to = o.toMs;
    if (o.lastMs > 0) from = std::max(from, DecisionTime(r) - o.lastMs);
    const double clipMs = (to >= 0 ? std::min(to, span + DecidedHoldMs) : span + DecidedHoldMs) - from;
    tvideosettings settings;
    tclipfile clip;
    std::unique_ptr<TVideoFile> video;
    if (!worker) {
        error = "cannot start the offline mixer";
    } else if (from > 0 && from >= span) {
        char text[96];
        std::snprintf(text, sizeof text, "the match is only %.1f s long", span / 1000);
        error = text;
    } else if (!ClipVideoSettings(o, clipMs, settings, error)) {
    } else if (OpenClipFile(mp4, o.replayFile, clip, error)) video = TVideoFile::Create(clip.fd, mp4, settings, error);
    ok = video != nullptr;
    lastExportFitted = true;

    if (ok) {
        texport e{o, *video, *worker, *device, 0, 0, 0, {}, {}, ::isatty(2) == 1, 0, from, to};
        // The clip runs from the match's first timer event (or `from`) to its
        // last command and the pause that follows (or `to`).
        e.totalMs = uint32_t(std::max(0.0, (to >= 0 ? std::min(to, span) : span) - from));
        decided = ended = false;
        const teventcalls calls = ExportEventCalls(), unheard = UnheardEventCalls();
        BeginReplayedMatch(r);
        CarryOutEvents(from > 0 ? unheard : calls);
        double eventTime = 0;  // of the command about to run, from the first
        double lastStepTime = -1;  // of the last command that took a timer event
        bool changed = true;
        double heldUntil = -1;  // the decided match's last frame stays up till then
        auto fraction = [&](double t) {
            return lastStepTime < 0 || MatchOver || Match.ended ? 0.0 : std::clamp((t - lastStepTime) / StepIntervalMs, 0.0, 1.0);
        };
        for (size_t k = 0; ok && !ended && !e.PastTheEnd() && k < r.commands.size(); ++k) {
            if (k > 0) eventTime += r.commands[k].gapMs;
            while (ok && e.MatchTime(e.frames) < eventTime && !e.PastTheEnd()) {
                const bool held = e.MatchTime(e.frames) < heldUntil;
                const bool redraw = (changed || o.frameRate > int32_t(1000 / StepIntervalMs)) && !held;
                if (redraw) {
                    DrawMatchAt(o, fraction(e.MatchTime(e.frames)));
                    changed = false;
                }
                ok = e.Emit(redraw || e.frames == 0, error);
            }
            if (e.PastTheEnd()) break;
            RunTic(ReplayCommand(r, k));
            CarryOutEvents(eventTime < from ? unheard : calls);
            // The pictures go towards the step the recording takes next.
            if (k + 1 < r.commands.size()) ForeseeNextStep(ReplayCommand(r, k + 1).presses, r.commands[k + 1].abort ? 0 : 1);
            if (!r.commands[k].abort) lastStepTime = eventTime;
            changed = true;
            if (ended && k + 1 < r.commands.size()) lastExportFitted = false;
            if (decided) {
                decided = false;
                heldUntil = eventTime + DecidedHoldMs;
                // The banner is drawn over the frame; it shows from the next picture on.
                if (eventTime >= from) ok = ok && e.Emit(true, error);
                changed = false;
            }
        }
        if (ok) {
            // The last step is shown too.
            double end = std::max(eventTime + (MatchAborted ? AbortHoldMs : 1), heldUntil);
            if (to >= 0) end = std::min(end, to);
            e.totalMs = uint32_t(std::max<double>(e.totalMs, end - from));
            while (ok && e.MatchTime(e.frames) < end) {
                const bool redraw = changed && e.MatchTime(e.frames) >= heldUntil;
                if (redraw) {
                    DrawMatchAt(o, fraction(e.MatchTime(e.frames)));
                    changed = false;
                }
                ok = e.Emit(redraw || e.frames == 0, error);
            }
        }
        ok = ok && video->Finish(error);
        e.Progress(true);
    }
    video.reset();
    ok = ok && KeepClipFile(clip, error);
    DropClipFile(clip);
    exportSounds = nullptr;
    sounds.reset();
    BackBitmap = oldBitmap;
    BackCanvas = oldCanvas;
    TextCanvas = oldCanvas;
    return ok;
}

int RunExport(const std::string& replayPath, const std::string& mp4, const texportoptions& options) {
    // Ctrl+C or the game ending a clip it made: the unfinished file goes.
    CatchQuitSignals();
    treplay r;
    std::string why;
    if (LoadReplay(replayPath, r, why) != treplayread::ok) {
        std::fprintf(stderr, "hlidka: %s\n", why.c_str());
        return 1;
    }
    if (!LoadVideoLibraries(why)) {
        std::fprintf(stderr, "hlidka: cannot make clips without FFmpeg's libraries: %s\n", why.c_str());
        return 1;
    }
    try {
        LoadSprites();
    } catch (const DataFileError& e) {
        std::fprintf(stderr, "hlidka: %s\n", e.what());
        return 1;
    }
    InitRoster();
    std::string error;
    texportoptions o = options;
    o.replayFile = replayPath;
    if (!ExportReplay(r, mp4, o, error)) {
        std::fprintf(stderr, "hlidka: cannot export %s: %s\n", replayPath.c_str(), error.c_str());
        return 1;
    }
    if (!lastExportFitted)
        std::fprintf(stderr, "hlidka: %s does not fit this game's rules; the clip shows the match going differently\n",
                     replayPath.c_str());
    return 0;
}
