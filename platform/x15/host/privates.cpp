// SPDX-License-Identifier: MIT
// Devices privates: per-object storage reserved by key. Each object's
// privates are a list of records, one per key, made on first use; a key
// requested with a size gets that many zeroed bytes in the record, and its
// lookup returns their address.
#include <cstddef>
#include <cstdlib>
#include <map>

#include "state.h"

struct _Private {
    DevPrivateKey key;
    pointer value;
    _Private* next;
};

namespace x15host {
namespace {

std::map<DevPrivateKey, unsigned>& sizes() {
    static std::map<DevPrivateKey, unsigned> s;
    return s;
}

constexpr size_t kStorageOffset =
    (sizeof(_Private) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

_Private* find(PrivateRec* list, DevPrivateKey key) {
    for (; list; list = list->next)
        if (list->key == key) return list;
    return nullptr;
}

_Private* findOrMake(PrivateRec** privates, DevPrivateKey key) {
    if (_Private* p = find(*privates, key)) return p;
    auto it = sizes().find(key);
    const unsigned size = it == sizes().end() ? 0 : it->second;
    auto* p = static_cast<_Private*>(calloc(1, kStorageOffset + size));
    if (!p) return nullptr;
    p->key = key;
    p->value = size ? reinterpret_cast<char*>(p) + kStorageOffset : nullptr;
    p->next = *privates;
    *privates = p;
    return p;
}

}  // namespace

void resetPrivates() { sizes().clear(); }

}  // namespace x15host

extern "C" {

Bool dixRequestPrivate(const DevPrivateKey key, unsigned size) {
    if (x15host::faults().requestPrivate) return FALSE;
    unsigned& s = x15host::sizes()[key];
    if (size > s) s = size;
    return TRUE;
}

pointer dixLookupPrivate(PrivateRec** privates, const DevPrivateKey key) {
    _Private* p = x15host::findOrMake(privates, key);
    return p ? p->value : nullptr;
}

pointer* dixLookupPrivateAddr(PrivateRec** privates, const DevPrivateKey key) {
    _Private* p = x15host::findOrMake(privates, key);
    return p ? &p->value : nullptr;
}

int dixSetPrivate(PrivateRec** privates, const DevPrivateKey key, pointer val) {
    if (x15host::faults().setPrivate) return FALSE;
    _Private* p = x15host::findOrMake(privates, key);
    if (!p) return FALSE;
    p->value = val;
    return TRUE;
}

void dixFreePrivates(PrivateRec* privates) {
    while (privates) {
        _Private* next = privates->next;
        free(privates);
        privates = next;
    }
}

}  // extern "C"
