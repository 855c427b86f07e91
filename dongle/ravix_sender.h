// SPDX-License-Identifier: MIT
// The sender thread of the deferred update mode: once it runs, every USB
// call of the module is made by it, so the X server's thread never waits
// for the wire.
//
// The X thread stages each update completely - every transfer of it, with
// its pixels copied out of the frame copy - into one of two staging buffers
// and hands the buffer over; while the sender thread has it on the wire the
// X thread merges new changes and may stage the next update into the other
// buffer. With both buffers handed over, changes keep merging until one
// comes back, so an update always takes the latest picture. The other work
// on the dongle - finding it again, a mode set, the pause after a mode
// change, an Xv picture - goes the same way, as jobs run in the order they
// were handed over; a job never runs beside another.
//
// The sender thread touches the driver's records (zv_handle, zv_device) and
// nothing of the X server: the X thread keeps every field of the dongle
// object, the back-off of re-attach attempts included, and learns what the
// jobs did (a dongle lost or attached, a mode not set) from a timer of its
// own while jobs are out. The sender's log lines are written by the X
// thread as well (log/LineHandOff.h). A failure the sender met blocked no
// one: the back-off takes it as a failure of no length.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "dongle/RavixDongle.h"
#include "dongle/zv_ioctl.h"

namespace ravix {

// How long a pause job lasts unless the caller gives its own pause: the
// sender waits, and a stop ends the wait.
using SenderPause = void (*)(unsigned seconds);

// While jobs are out, the X thread looks at what they did this often.
constexpr uint32_t kSenderPollMs = 2;
// An update buffer starts this large and grows to the largest update.
constexpr size_t kFirstStagingSize = 1 << 20;

// Starts the sender thread. wake(arg) is called on the X thread when the
// updates have something to send that no change reported: the whole
// picture after a re-attach, or changes that waited for a free buffer.
// False when the thread cannot be started; the X thread then sends itself.
bool startSender(RavixDongle* dongle, void (*wake)(void* arg), void* arg);
// Ends the sender thread: the job it runs completes (a pause ends at
// once), jobs still waiting are dropped, and the thread is joined. Its log
// lines are written. Nothing happens without a sender.
void stopSender(RavixDongle* dongle);
// True while the dongle's transfers go through the sender thread.
inline bool sendsFromThread(const RavixDongle* dongle) { return dongle->sender != nullptr; }

// The X thread takes in what the finished jobs did: the dongle's
// availability and the back-off follow them, log lines are written, and
// buffers come back.
void takeSenderNews(RavixDongle* dongle);
// True once after an attach: the whole picture is to be sent.
bool takeWholePictureDue(RavixDongle* dongle);

// One update, staged while the object lives: every transfer made through
// stageTransfer meanwhile lands in one staging buffer, handed to the sender
// thread when the object goes (or given back when nothing was staged). An
// update made while another is open joins it. open() is false when both
// buffers are out: the caller leaves its changes pending, and wake is
// called once a buffer is back.
class StagedUpdate {
public:
    explicit StagedUpdate(RavixDongle* dongle);
    ~StagedUpdate();
    StagedUpdate(const StagedUpdate&) = delete;
    StagedUpdate& operator=(const StagedUpdate&) = delete;

    bool open() const { return open_; }

private:
    RavixDongle* dongle_;
    bool open_ = false;
    bool outer_ = false;  // this object opened the buffer
};

// Room for bytes of pixels in the update being staged (one is opened for
// the call when none is), or null: no buffer is free or the room cannot be
// had. Then the whole picture goes with the next update that can be staged.
uint8_t* stagingSpace(RavixDongle* dongle, size_t bytes);
// Adds a transfer to the update being staged: command's data are the
// bytes just filled at the latest stagingSpace. who names the operation in
// the lines of a loss.
void stageTransfer(RavixDongle* dongle, const zv_command& command, const char* who);

// Jobs. Each is handed to the sender thread at once, in this order on the
// wire; what it did comes back with takeSenderNews.
// Finds the dongle again and sets modeIndex; with probe only when the USB
// device set changed since it was last looked at.
void submitReattach(RavixDongle* dongle, bool probe);
// True while a re-attach is out.
bool reattachOut(const RavixDongle* dongle);
// Sets modeIndex; kNoMode only closes the handle. who names the caller in
// the mode set's lines. Updates and pictures not yet begun are dropped:
// they were made for the mode before.
void submitModeSet(RavixDongle* dongle, uint8_t modeIndex, const char* who);
// The dongle settles after a mode change: nothing else goes out meanwhile.
// pause: the caller's own pause function, or null to wait seconds.
void submitPause(RavixDongle* dongle, unsigned seconds, SenderPause pause);
// An Xv picture: command's data (bytes of them) are copied. While the
// picture before is still out it waits, and a later one takes its place:
// the dongle gets the latest picture next. False when it cannot be kept.
bool submitOverlay(RavixDongle* dongle, const zv_command& command, size_t bytes);

// True when the last mode set or attach found the mode impossible to set.
bool modeSeenUnsettable(const RavixDongle* dongle);

// For tests: waits until no job waits or runs, up to timeoutMs of real
// time; true when the sender is idle.
bool waitForSenderIdle(RavixDongle* dongle, unsigned timeoutMs);
// True when every job was taken back and no update waits for a buffer or
// for the whole picture: nothing more goes out unless something changes.
bool senderSettled(const RavixDongle* dongle);

}  // namespace ravix
