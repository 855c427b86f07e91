// SPDX-License-Identifier: MIT
// For the length of one wrapper call, the screen or picture member holds
// the function the hooks replaced, so the wrapper can call it through the
// member; afterwards the wrapper goes back in.
#pragma once

template <typename Proc>
class Unwrapped {
public:
    Unwrapped(Proc& member, Proc wrapped) : member_(member), hook_(member) { member_ = wrapped; }
    ~Unwrapped() { member_ = hook_; }
    Unwrapped(const Unwrapped&) = delete;
    Unwrapped& operator=(const Unwrapped&) = delete;

private:
    Proc& member_;
    Proc hook_;
};

template <typename Proc>
Unwrapped(Proc&, Proc) -> Unwrapped<Proc>;
