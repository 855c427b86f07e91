// SPDX-License-Identifier: MIT
#include "dongle/ravix_sender.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "dongle/ravix_link.h"
#include "dongle/ravix_mode_choice.h"
#include "dongle/zv_driver.h"
#include "dongle/zv_stream.h"
#include "log/LineHandOff.h"
#include "log/RepeatingLine.h"
#include "xsrv.h"

namespace ravix {

struct Sender;

namespace {

enum class JobKind : uint8_t { Update, Overlay, Reattach, ModeSet, Pause };

enum class Outcome : uint8_t {
    Done,        // sent, set, paused
    Skipped,     // the handle was closed already: nothing was sent
    Lost,        // a transfer failed: the handle is closed
    NoChange,    // a probe found the USB device set as it was: no attempt made
    Attached,    // found, claimed and in its mode
    NotFound,    // not found, opened or claimed
    ModeNotSet,  // the mode was not set: the handle is closed
};

// A buffer of staged transfers: each a StagedTransfer record followed by
// its pixels, records kAlign-aligned.
struct StagingBuffer {
    uint8_t* bytes = nullptr;
    size_t size = 0, capacity = 0;
    size_t reserved = 0;       // offset of the record stagingSpace made room for
    size_t reservedBytes = 0;  // and the bytes of data after it
    bool out = false;          // handed to the sender thread and not yet taken back
    bool broken = false;       // room could not be had: the update is dropped
};

struct StagedTransfer {
    zv_command command;  // its data are the dataBytes after the record
    const char* who;
    size_t dataBytes;
};

constexpr size_t kAlign = 16;
constexpr size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
constexpr size_t kRecordSize = aligned(sizeof(StagedTransfer));

struct Job {
    JobKind kind;
    StagingBuffer* buffer;  // Update, Overlay
    uint8_t modeIndex;      // Reattach, ModeSet
    bool probe;             // Reattach: only when the device set changed
    bool attachedAtStart;   // ModeSet: the X thread saw the dongle attached
    const char* who;        // ModeSet
    unsigned pauseSeconds;  // Pause
    SenderPause pause;      // Pause: the caller's, or null to wait
    // What it did.
    Outcome outcome;
    bool deviceSetChanged;  // Reattach with probe
    bool unsettable;        // Reattach, ModeSet: the mode can never be set
};

// Jobs are counted from hand-over until the X thread took them back; there
// are never more than two updates, one picture, one re-attach and one mode
// change with its pause at a time, and a few taken back late.
constexpr unsigned kJobSlots = 16;

struct JobRing {
    Job jobs[kJobSlots];
    unsigned first = 0, count = 0;

    void push(const Job& job) { jobs[(first + count++) % kJobSlots] = job; }
    Job pop() {
        const Job job = jobs[first];
        first = (first + 1) % kJobSlots;
        --count;
        return job;
    }
};

}  // namespace

struct Sender {
    RavixDongle* dongle = nullptr;
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t work;  // to the sender thread: a job, or the stop
    pthread_cond_t idle;  // to waiters: the thread started, or a job ended

    // Under the lock.
    JobRing waiting;  // handed over, not begun
    JobRing done;     // ended, not yet taken back
    bool running = false;
    bool started = false;
    bool stopping = false;
    std::atomic<bool> news{false};  // done holds jobs

    // The sender thread's alone (until it is joined).
    uint8_t* streamBuffer = nullptr;  // an update's calls, dongle/zv_stream.h

    // The X thread's alone.
    StagingBuffer updates[2];
    StagingBuffer picture;      // the Xv picture handed over
    StagingBuffer nextPicture;  // the latest one, while that is out
    bool nextPictureWaits = false;
    StagingBuffer* staging = nullptr;  // the update being staged
    unsigned out = 0;                  // jobs handed over and not taken back
    bool reattachOut = false;
    bool wholePictureDue = false;
    bool updateWanted = false;  // an update found both buffers out
    bool unsettable = false;
    OsTimerPtr poll = nullptr;
    bool pollArmed = false;
    void (*wake)(void*) = nullptr;
    void* wakeArg = nullptr;
};

namespace {

// The module has one dongle, and so one sender.
Sender theSender;

// ---- The sender thread ---------------------------------------------------

StagedTransfer* transferAt(StagingBuffer& buffer, size_t at) {
    StagedTransfer* t = reinterpret_cast<StagedTransfer*>(buffer.bytes + at);
    t->command.data = t->dataBytes ? buffer.bytes + at + kRecordSize : nullptr;
    return t;
}

size_t nextTransfer(size_t at, const StagedTransfer* t) { return at + kRecordSize + aligned(t->dataBytes); }

Outcome giveUp(RavixDongle* dongle, const char* who) {
    giveUpHandle(dongle, who);
    return Outcome::Lost;
}

// The transfers of a staged buffer, in order, one command at a time; the
// first that fails gives the dongle up. Nothing goes to a dongle whose
// handle an earlier job closed.
Outcome sendStaged(RavixDongle* dongle, StagingBuffer& buffer) {
    if (!handleOpen(dongle)) return Outcome::Skipped;
    for (size_t at = 0; at < buffer.size;) {
        StagedTransfer* t = transferAt(buffer, at);
        if (zv_ioctl(dongle->handle, 0, &t->command) != 0) return giveUp(dongle, t->who);
        at = nextTransfer(at, t);
    }
    return Outcome::Done;
}

// An update's transfers as one stream on the data endpoint (the same bytes
// in calls of up to 1 MiB, dongle/zv_stream.h); other commands between them
// go as they are. A call that fails gives the dongle up, named after the
// transfer whose bytes it carried last. Without room for the stream the
// transfers go one at a time.
Outcome sendUpdate(RavixDongle* dongle, StagingBuffer& buffer, uint8_t* streamBuffer) {
    if (!streamBuffer) return sendStaged(dongle, buffer);
    if (!handleOpen(dongle)) return Outcome::Skipped;
    zv::TransferStream stream(dongle->handle, streamBuffer);
    const char* last = nullptr;
    for (size_t at = 0; at < buffer.size;) {
        StagedTransfer* t = transferAt(buffer, at);
        if (t->command.cmd == RVCMD_TRANSFER) {
            if (stream.add(t->command) != 0) return giveUp(dongle, t->who);
            last = t->who;
        } else {
            if (stream.finish() != 0) return giveUp(dongle, last);
            if (zv_ioctl(dongle->handle, 0, &t->command) != 0) return giveUp(dongle, t->who);
        }
        at = nextTransfer(at, t);
    }
    return stream.finish() != 0 ? giveUp(dongle, last) : Outcome::Done;
}

void reattach(RavixDongle* dongle, Job& job) {
    if (job.probe) {
        if (zv::busChanges() == 0) {
            job.outcome = Outcome::NoChange;
            return;
        }
        job.deviceSetChanged = true;
    }
    switch (attachAndSetMode(dongle, job.modeIndex)) {
        case AttachFailure::NoFailure: job.outcome = Outcome::Attached; break;
        case AttachFailure::NotFound: job.outcome = Outcome::NotFound; break;
        default: job.outcome = Outcome::ModeNotSet; break;
    }
    job.unsettable = modeUnsettable(dongle);
}

void setMode(RavixDongle* dongle, Job& job) {
    if (job.modeIndex == kNoMode) {
        closeHandle(dongle);
        job.outcome = Outcome::Done;
        return;
    }
    job.outcome = setModeAndSay(dongle, job.modeIndex, job.who) ? Outcome::Done : Outcome::ModeNotSet;
    job.unsettable = modeUnsettable(dongle);
}

void run(Sender* s, Job& job) {
    RavixDongle* dongle = s->dongle;
    switch (job.kind) {
        case JobKind::Update:
            // The stream's calls are gathered in a buffer of the thread's own.
            if (!s->streamBuffer) s->streamBuffer = static_cast<uint8_t*>(std::malloc(zv::kStreamCallBytes));
            job.outcome = sendUpdate(dongle, *job.buffer, s->streamBuffer);
            break;
        case JobKind::Overlay:
            job.outcome = sendStaged(dongle, *job.buffer);
            if (job.outcome == Outcome::Lost) RAVIX_LOG_REPEATING("%s: xv ioctl error\n", "PutImage");
            break;
        case JobKind::Reattach: reattach(dongle, job); break;
        case JobKind::ModeSet: setMode(dongle, job); break;
        case JobKind::Pause:
            job.pause(job.pauseSeconds);
            job.outcome = Outcome::Done;
            break;
    }
}

// A pause of the sender's own, under the lock: it ends early on a stop.
void waitUnlessStopped(Sender* s, unsigned seconds) {
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += time_t(seconds);
    while (!s->stopping && pthread_cond_timedwait(&s->work, &s->lock, &until) == 0) {}
}

void* senderMain(void* arg) {
    Sender* s = static_cast<Sender*>(arg);
    keepLinesOfThisThread();
    pthread_mutex_lock(&s->lock);
    s->started = true;
    pthread_cond_broadcast(&s->idle);
    for (;;) {
        while (!s->stopping && s->waiting.count == 0) pthread_cond_wait(&s->work, &s->lock);
        if (s->stopping) break;
        Job job = s->waiting.pop();
        s->running = true;
        if (job.kind == JobKind::Pause && !job.pause) {
            waitUnlessStopped(s, job.pauseSeconds);
            job.outcome = Outcome::Done;
        } else {
            pthread_mutex_unlock(&s->lock);
            run(s, job);
            pthread_mutex_lock(&s->lock);
        }
        s->running = false;
        s->done.push(job);
        s->news.store(true, std::memory_order_release);
        pthread_cond_broadcast(&s->idle);
    }
    pthread_mutex_unlock(&s->lock);
    return nullptr;
}

// ---- The X thread ----------------------------------------------------------

CARD32 pollSender(OsTimerPtr, CARD32, pointer arg);

void keepPolling(Sender* s) {
    if (s->pollArmed) return;
    s->poll = TimerSet(s->poll, 0, kSenderPollMs, pollSender, s->dongle);
    s->pollArmed = s->poll != nullptr;
}

// False when every slot is taken; the caller's job is then not done.
bool submit(Sender* s, Job job) {
    if (s->out >= kJobSlots) takeSenderNews(s->dongle);
    if (s->out >= kJobSlots) return false;
    if (job.buffer) job.buffer->out = true;
    ++s->out;
    pthread_mutex_lock(&s->lock);
    s->waiting.push(job);
    pthread_cond_signal(&s->work);
    pthread_mutex_unlock(&s->lock);
    keepPolling(s);
    return true;
}

StagingBuffer* freeUpdateBuffer(Sender* s) {
    for (StagingBuffer& b : s->updates)
        if (!b.out) return &b;
    return nullptr;
}

// A failure the sender met blocked no one: the next attempt waits only the
// back-off's step.
void noteFailureNow(RavixDongle* dongle, AttachFailure reason) {
    const uint32_t now = GetTimeInMillis();
    noteFailure(dongle->backoff, reason, now, now);
}

// What one job did, as the X thread keeps it: availability and back-off
// follow the dongle's fate, and buffers come back.
void takeBack(RavixDongle* dongle, Sender* s, const Job& job) {
    --s->out;
    if (job.buffer) job.buffer->out = false;
    switch (job.kind) {
        case JobKind::Update:
        case JobKind::Overlay:
            if (job.outcome == Outcome::Lost && !dongle->unavailable) {
                dongle->unavailable = 1;
                noteFailureNow(dongle, AttachFailure::Lost);
            }
            break;
        case JobKind::Reattach:
            s->reattachOut = false;
            if (job.deviceSetChanged) noteDeviceSetChanged(dongle->backoff, GetTimeInMillis());
            if (job.outcome == Outcome::NoChange) break;
            s->unsettable = job.unsettable;
            if (job.outcome == Outcome::Attached) {
                noteAttached(dongle->backoff);
                dongle->unavailable = 0;
                s->wholePictureDue = true;
            } else {
                dongle->unavailable = 1;
                noteFailureNow(dongle,
                               job.outcome == Outcome::NotFound ? AttachFailure::NotFound : AttachFailure::ModeNotSet);
            }
            break;
        case JobKind::ModeSet:
            s->unsettable = job.unsettable;
            if (job.outcome == Outcome::ModeNotSet) {
                dongle->unavailable = 1;
                if (job.attachedAtStart) noteFailureNow(dongle, AttachFailure::Lost);
            }
            break;
        case JobKind::Pause: break;
    }
}

CARD32 pollSender(OsTimerPtr, CARD32, pointer arg) {
    RavixDongle* dongle = static_cast<RavixDongle*>(arg);
    Sender* s = dongle->sender;
    if (!s) return 0;
    takeSenderNews(dongle);
    if (s->wholePictureDue || (s->updateWanted && freeUpdateBuffer(s))) {
        s->updateWanted = false;
        s->wake(s->wakeArg);
    }
    s->pollArmed = s->out > 0 || s->updateWanted;
    return s->pollArmed ? kSenderPollMs : 0;
}

// Room for a record and bytes of data at the end of the buffer; null when
// it cannot grow.
uint8_t* makeRoom(StagingBuffer& b, size_t bytes) {
    const size_t need = b.size + kRecordSize + aligned(bytes);
    if (need > b.capacity) {
        size_t capacity = b.capacity ? b.capacity : kFirstStagingSize;
        while (capacity < need) capacity *= 2;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(b.bytes, capacity));
        if (!grown) return nullptr;
        b.bytes = grown;
        b.capacity = capacity;
    }
    b.reserved = b.size;
    b.reservedBytes = bytes;
    return b.bytes + b.size + kRecordSize;
}

void freeBuffer(StagingBuffer& b) {
    std::free(b.bytes);
    b = StagingBuffer{};
}

}  // namespace

bool startSender(RavixDongle* dongle, void (*wake)(void*), void* arg) {
    if (dongle->sender) return true;
    Sender* s = &theSender;
    s->dongle = dongle;
    s->wake = wake;
    s->wakeArg = arg;
    pthread_condattr_t monotonic;
    pthread_condattr_init(&monotonic);
    pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
    pthread_mutex_init(&s->lock, nullptr);
    pthread_cond_init(&s->work, &monotonic);
    pthread_cond_init(&s->idle, &monotonic);
    pthread_condattr_destroy(&monotonic);

    // The thread takes no signals: they stay with the X server's threads,
    // and no libusb call of the sender is cut short by one.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const int rc = pthread_create(&s->thread, nullptr, senderMain, s);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) {
        xf86Msg(X_ERROR, "%s: no sender thread (%s), updates are sent by the server's thread\n", "startSender",
                std::strerror(rc));
        pthread_cond_destroy(&s->idle);
        pthread_cond_destroy(&s->work);
        pthread_mutex_destroy(&s->lock);
        return false;
    }
    // The X thread writes no line before the thread knows its lines are kept.
    pthread_mutex_lock(&s->lock);
    while (!s->started) pthread_cond_wait(&s->idle, &s->lock);
    pthread_mutex_unlock(&s->lock);
    dongle->sender = s;
    return true;
}

void stopSender(RavixDongle* dongle) {
    Sender* s = dongle->sender;
    if (!s) return;
    pthread_mutex_lock(&s->lock);
    s->stopping = true;
    pthread_cond_broadcast(&s->work);
    pthread_mutex_unlock(&s->lock);
    pthread_join(s->thread, nullptr);
    stopKeepingLines();
    // What ended is taken back as usual; what never began is dropped.
    for (unsigned i = 0; i < s->done.count; ++i) takeBack(dongle, s, s->done.jobs[(s->done.first + i) % kJobSlots]);
    dongle->sender = nullptr;
    TimerFree(s->poll);
    for (StagingBuffer& b : s->updates) freeBuffer(b);
    freeBuffer(s->picture);
    freeBuffer(s->nextPicture);
    std::free(s->streamBuffer);
    pthread_cond_destroy(&s->idle);
    pthread_cond_destroy(&s->work);
    pthread_mutex_destroy(&s->lock);
    s->~Sender();
    new (s) Sender;
}

void takeSenderNews(RavixDongle* dongle) {
    Sender* s = dongle->sender;
    if (!s) return;
    if (!s->news.load(std::memory_order_acquire)) {
        writeKeptLines();
        return;
    }
    Job ended[kJobSlots];
    unsigned n = 0;
    pthread_mutex_lock(&s->lock);
    while (s->done.count) ended[n++] = s->done.pop();
    s->news.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&s->lock);
    // The jobs' own lines came before they ended.
    writeKeptLines();
    for (unsigned i = 0; i < n; ++i) takeBack(dongle, s, ended[i]);
    // The latest Xv picture follows the one that was out, unless the dongle
    // went away meanwhile.
    if (s->nextPictureWaits && !s->picture.out) {
        s->nextPictureWaits = false;
        if (!dongle->unavailable) {
            std::swap(s->picture, s->nextPicture);
            Job job{};
            job.kind = JobKind::Overlay;
            job.buffer = &s->picture;
            submit(s, job);
        }
    }
}

bool takeWholePictureDue(RavixDongle* dongle) {
    Sender* s = dongle->sender;
    if (!s || !s->wholePictureDue) return false;
    s->wholePictureDue = false;
    return true;
}

StagedUpdate::StagedUpdate(RavixDongle* dongle) : dongle_(dongle) {
    Sender* s = dongle->sender;
    if (s->staging) {
        open_ = true;
        return;
    }
    StagingBuffer* b = freeUpdateBuffer(s);
    if (!b || s->out >= kJobSlots) {
        s->updateWanted = true;
        keepPolling(s);
        return;
    }
    b->size = 0;
    b->broken = false;
    s->staging = b;
    open_ = outer_ = true;
}

StagedUpdate::~StagedUpdate() {
    if (!outer_) return;
    Sender* s = dongle_->sender;
    StagingBuffer* b = s->staging;
    s->staging = nullptr;
    if (b->broken) {
        // What could not be staged goes out with the whole picture, as
        // soon as there is room for it.
        s->wholePictureDue = true;
        s->wake(s->wakeArg);
        return;
    }
    if (b->size == 0) return;
    Job job{};
    job.kind = JobKind::Update;
    job.buffer = b;
    submit(s, job);
}

uint8_t* stagingSpace(RavixDongle* dongle, size_t bytes) {
    Sender* s = dongle->sender;
    if (!s->staging) {
        s->wholePictureDue = true;
        s->updateWanted = true;
        keepPolling(s);
        return nullptr;
    }
    uint8_t* room = s->staging->broken ? nullptr : makeRoom(*s->staging, bytes);
    if (!room) s->staging->broken = true;
    return room;
}

void stageTransfer(RavixDongle* dongle, const zv_command& command, const char* who) {
    StagingBuffer* b = dongle->sender->staging;
    if (!b || b->broken) return;
    StagedTransfer* t = reinterpret_cast<StagedTransfer*>(b->bytes + b->reserved);
    const uint8_t* data = static_cast<const uint8_t*>(command.data);
    const uint8_t* room = b->bytes + b->reserved + kRecordSize;
    t->command = command;
    t->who = who;
    t->dataBytes = data == room ? b->reservedBytes : 0;
    b->size = b->reserved + kRecordSize + aligned(t->dataBytes);
}

void submitReattach(RavixDongle* dongle, bool probe) {
    Sender* s = dongle->sender;
    if (s->reattachOut) return;
    Job job{};
    job.kind = JobKind::Reattach;
    job.modeIndex = dongle->modeIndex;
    job.probe = probe;
    s->reattachOut = submit(s, job);
}

bool reattachOut(const RavixDongle* dongle) { return dongle->sender->reattachOut; }

void submitModeSet(RavixDongle* dongle, uint8_t modeIndex, const char* who) {
    Sender* s = dongle->sender;
    // What waits was made for the mode before: dropped, buffers back.
    pthread_mutex_lock(&s->lock);
    JobRing kept;
    while (s->waiting.count) {
        const Job job = s->waiting.pop();
        if (job.kind == JobKind::Reattach) {
            kept.push(job);
            continue;
        }
        if (job.buffer) job.buffer->out = false;
        --s->out;
    }
    s->waiting = kept;
    pthread_mutex_unlock(&s->lock);
    s->nextPictureWaits = false;

    Job job{};
    job.kind = JobKind::ModeSet;
    job.modeIndex = modeIndex;
    job.who = who;
    job.attachedAtStart = !dongle->unavailable;
    if (!submit(s, job)) {
        ravix::logLine("%s: the sender thread has no room, the mode is not set\n", who);
        dongle->unavailable = 1;
    }
}

void submitPause(RavixDongle* dongle, unsigned seconds, SenderPause pause) {
    Job job{};
    job.kind = JobKind::Pause;
    job.pauseSeconds = seconds;
    job.pause = pause;
    submit(dongle->sender, job);
}

bool submitOverlay(RavixDongle* dongle, const zv_command& command, size_t bytes) {
    Sender* s = dongle->sender;
    // While a picture is out, the latest one waits in the other buffer.
    const bool waits = s->picture.out;
    StagingBuffer& b = waits ? s->nextPicture : s->picture;
    b.size = 0;
    b.broken = false;
    uint8_t* room = makeRoom(b, bytes);
    if (!room) return false;
    zv_command staged = command;
    if (bytes) {
        std::memcpy(room, command.data, bytes);
        staged.data = room;
    }
    StagedTransfer* t = reinterpret_cast<StagedTransfer*>(b.bytes + b.reserved);
    t->command = staged;
    t->who = "PutImage";
    t->dataBytes = bytes;
    b.size = kRecordSize + aligned(bytes);
    if (waits) {
        s->nextPictureWaits = true;
        return true;
    }
    Job job{};
    job.kind = JobKind::Overlay;
    job.buffer = &b;
    return submit(s, job);
}

bool modeSeenUnsettable(const RavixDongle* dongle) { return dongle->sender->unsettable; }

bool senderSettled(const RavixDongle* dongle) {
    const Sender* s = dongle->sender;
    return !s || (s->out == 0 && !s->updateWanted && !s->wholePictureDue);
}

bool waitForSenderIdle(RavixDongle* dongle, unsigned timeoutMs) {
    Sender* s = dongle->sender;
    if (!s) return true;
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += time_t(timeoutMs / 1000);
    until.tv_nsec += long(timeoutMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&s->lock);
    bool idle = true;
    while ((s->running || s->waiting.count) && idle) idle = pthread_cond_timedwait(&s->idle, &s->lock, &until) == 0;
    idle = !s->running && !s->waiting.count;
    pthread_mutex_unlock(&s->lock);
    return idle;
}

}  // namespace ravix
