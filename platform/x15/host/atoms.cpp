// SPDX-License-Identifier: MIT
// Atoms: names interned as numbers. Numbers up to 68 are the protocol's
// predefined atoms; names made here get the numbers after them.
#include <map>
#include <string>

#include "state.h"

namespace x15host {
namespace {
constexpr Atom kLastPredefined = 68;
std::map<std::string, Atom>& atoms() {
    static std::map<std::string, Atom> a;
    return a;
}
}  // namespace

void resetAtoms() { atoms().clear(); }

}  // namespace x15host

// Returns the atom of the first len bytes of string, making it when makeit
// is set; 0 (None) when the name is unknown and not to be made.
extern "C" Atom MakeAtom(const char* string, unsigned len, Bool makeit) {
    auto& a = x15host::atoms();
    const std::string name(string, len);
    auto it = a.find(name);
    if (it != a.end()) return it->second;
    if (!makeit) return 0;
    const Atom atom = x15host::kLastPredefined + 1 + static_cast<Atom>(a.size());
    a.emplace(name, atom);
    return atom;
}
