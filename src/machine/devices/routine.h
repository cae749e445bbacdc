#pragma once

namespace machine {

// Code that an interrupt vector can point at: a C++ function standing in for
// a routine at a real-mode address, called with its context.
using Routine = void (*)(void* context);

}  // namespace machine
