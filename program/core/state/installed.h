// One object of a kind that the program runs on, which a test may replace: the program's own,
// made with the Program that holds it (program.h), and a pointer to the one in force. A test
// replaces one for its whole length by setting the pointer on its own fresh Program;
// `ScopedInstall` puts another in place for less than that and then the one before back.
// Main thread only.
#pragma once

#include <memory>

namespace yov {

// A replaceable object: the program's own and the one in force.
template <class T>
class Seam {
public:
    Seam() : own_(std::make_unique<T>()), current(own_.get()) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

private:
    std::unique_ptr<T> own_;

public:
    T* current;
};

// The object in force for T: the seam of the Program in force, named beside T's accessor.
template <class T>
T*& Installed();

template <class T>
class ScopedInstall {
public:
    explicit ScopedInstall(T& object) : previous_(Installed<T>()) { Installed<T>() = &object; }
    ~ScopedInstall() { Installed<T>() = previous_; }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T* previous_;
};

template <class T>
class FreshInstall {
public:
    FreshInstall() = default;
    FreshInstall(const FreshInstall&) = delete;
    FreshInstall& operator=(const FreshInstall&) = delete;

private:
    T own_;
    ScopedInstall<T> use_{own_};
};

}  // namespace yov
