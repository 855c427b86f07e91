// SPDX-License-Identifier: MIT
// Resources: the server's table of objects by id and type.
#include <map>
#include <utility>

#include "state.h"

namespace x15host {
namespace {
std::map<std::pair<XID, RESTYPE>, pointer>& table() {
    static std::map<std::pair<XID, RESTYPE>, pointer> t;
    return t;
}
}  // namespace

void addResource(XID id, RESTYPE type, pointer value) { table()[{id, type}] = value; }
void removeResource(XID id, RESTYPE type) { table().erase({id, type}); }
void resetResources() { table().clear(); }

}  // namespace x15host

extern "C" pointer LookupIDByType(XID id, RESTYPE rtype) {
    auto& t = x15host::table();
    auto it = t.find({id, rtype});
    return it == t.end() ? nullptr : it->second;
}
