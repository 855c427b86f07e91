// SPDX-License-Identifier: MIT
// Extensions: registration with opcode, event and error ranges, the minor
// opcode of a request, dispatch of requests from host clients, and the
// close-down at server exit.
#include <cstring>

#include "state.h"

namespace x15host {
namespace {

// Opcode, event and error numbers that extensions are given, as the core
// protocol leaves them free.
constexpr int kFirstMajor = 128, kLastMajor = 255;
// Event and error limits are exclusive, one past the last usable number, whereas kLastMajor is
// itself a usable opcode.
constexpr int kFirstEvent = 64, kEventLimit = 128;
constexpr int kFirstError = 128, kErrorLimit = 256;

// The entry and its name come from the server's allocator and stay owned by the list until
// resetExtensions frees them.
struct Registered {
    ExtensionEntry* entry;
    int (*main)(ClientPtr);
    int (*swapped)(ClientPtr);
};

struct Extensions {
    std::vector<Registered> list;
    int nextEvent = kFirstEvent;
    int nextError = kFirstError;
    std::vector<SentError> errors;
};

Extensions& ext() {
    static Extensions e;
    return e;
}

// Writes v in the requested byte order: 0x0102 becomes 01 02 when bigEndian is set, 02 01
// otherwise.
void putCard16(uint8_t* p, unsigned v, bool bigEndian) {
    p[bigEndian ? 0 : 1] = static_cast<uint8_t>(v >> 8);
    p[bigEndian ? 1 : 0] = static_cast<uint8_t>(v);
}

}  // namespace

// Closes extensions down newest first. CloseDown runs while its entry is still whole; the privates
// and name are freed before the entry that points to them. The fresh Extensions at the end also
// restarts the event and error numbering and drops the recorded errors.
void resetExtensions() {
    Extensions& e = ext();
    for (auto it = e.list.rbegin(); it != e.list.rend(); ++it) {
        ExtensionEntry* entry = it->entry;
        if (entry->CloseDown) entry->CloseDown(entry);
        dixFreePrivates(entry->devPrivates);
        Xfree(entry->name);
        Xfree(entry);
    }
    e = Extensions{};
}

ExtensionEntry* findExtension(const std::string& name) {
    for (const Registered& r : ext().list)
        if (name == r.entry->name) return r.entry;
    return nullptr;
}

// AddExtension does not refuse a name that is already registered, so the count can exceed one;
// findExtension returns the earliest match.
int extensionCount(const std::string& name) {
    int n = 0;
    for (const Registered& r : ext().list) n += name == r.entry->name;
    return n;
}

const std::vector<SentError>& sentErrors() { return ext().errors; }

ClientRec makeClient(bool swapped, int index) {
    ClientRec c{};
    c.swapped = swapped ? TRUE : FALSE;
    c.noClientException = Success;
    c.index = index;
    return c;
}

int dispatch(ClientRec& client, int major, int minor, const std::vector<uint8_t>& body) {
    // Four header bytes plus the body, zero-padded to a multiple of four: a 5-byte body gives 4 +
    // 8 = 12 bytes, so a length of 3 units.
    std::vector<uint8_t> request(4 + (body.size() + 3) / 4 * 4, 0);
    const unsigned units = static_cast<unsigned>(request.size() / 4);
    request[0] = static_cast<uint8_t>(major);
    request[1] = static_cast<uint8_t>(minor);
    // The host is little-endian; a swapped client speaks big-endian.
    putCard16(&request[2], units, client.swapped);
    // The body is copied unchanged, so for a swapped client the caller must already have it in
    // big-endian order.
    if (!body.empty()) memcpy(&request[4], body.data(), body.size());

    client.requestBuffer = request.data();
    client.majorOp = static_cast<CARD8>(major);
    client.minorOp = static_cast<CARD8>(minor);
    client.req_len = units;
    ++client.sequence;
    // Stays the result when no registered extension has this major opcode; the error is then
    // recorded with minor opcode 0.
    int result = BadRequest;
    ExtensionEntry* entry = nullptr;
    for (const Registered& r : ext().list)
        if (r.entry->base == major) {
            entry = r.entry;
            result = (client.swapped ? r.swapped : r.main)(&client);
            break;
        }
    // A failed request is answered with an error unless the client is on its way out.
    if (result != Success && client.noClientException == Success) {
        // MinorOpcode may read the request, so this has to happen before requestBuffer is cleared.
        const int minorOp = entry && entry->MinorOpcode ? entry->MinorOpcode(&client) : 0;
        ext().errors.push_back({client.index, major, minorOp, result});
    }
    // The request bytes belong to this call and are gone once it returns.
    client.requestBuffer = nullptr;
    return result;
}

}  // namespace x15host

extern "C" {

ExtensionEntry* AddExtension(const char* name, int NumEvents, int NumErrors, int (*MainProc)(ClientPtr),
                             int (*SwappedMainProc)(ClientPtr), void (*CloseDownProc)(ExtensionEntry*),
                             unsigned short (*MinorOpcodeProc)(ClientPtr)) {
    x15host::Extensions& e = x15host::ext();
    if (x15host::faults().addExtension) return nullptr;
    if (!name || !MainProc || !SwappedMainProc || !MinorOpcodeProc || NumEvents < 0 || NumErrors < 0) return nullptr;
    const int major = x15host::kFirstMajor + static_cast<int>(e.list.size());
    if (major > x15host::kLastMajor || e.nextEvent + NumEvents > x15host::kEventLimit ||
        e.nextError + NumErrors > x15host::kErrorLimit)
        return nullptr;
    auto* entry = static_cast<ExtensionEntry*>(Xcalloc(sizeof(ExtensionEntry)));
    char* copy = static_cast<char*>(Xalloc(strlen(name) + 1));
    if (!entry || !copy) {
        Xfree(entry);
        Xfree(copy);
        return nullptr;
    }
    strcpy(copy, name);
    entry->index = static_cast<int>(e.list.size());
    entry->CloseDown = CloseDownProc;
    entry->name = copy;
    entry->base = major;
    if (NumEvents) {
        entry->eventBase = e.nextEvent;
        entry->eventLast = e.nextEvent + NumEvents;
        e.nextEvent += NumEvents;
    }
    if (NumErrors) {
        entry->errorBase = e.nextError;
        entry->errorLast = e.nextError + NumErrors;
        e.nextError += NumErrors;
    }
    entry->MinorOpcode = MinorOpcodeProc;
    e.list.push_back({entry, MainProc, SwappedMainProc});
    return entry;
}

// The minor opcode sits in the second byte of every extension request.
unsigned short StandardMinorOpcode(ClientPtr client) {
    return client->requestBuffer ? static_cast<const CARD8*>(client->requestBuffer)[1] : 0;
}

}  // extern "C"
