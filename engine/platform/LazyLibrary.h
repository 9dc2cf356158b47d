#pragma once
// The libraries of the window, the sound device, the UI font, PNG writing, HTTP and the desktop
// keyring are opened when the program first calls into them, not when it starts: a headless run
// never loads them (together with the hundred libraries they pull in, they were a fifth of a
// headless battle's wall time). The program is linked against their headers only; every function
// it calls is defined in LazyLibrary.cpp as a forwarder that opens the library on its first call.
// A function that is new to the code fails to link until it is added there.
namespace fh {

// The address of `function` in the shared library `soname` (opened once, on the first request).
// A library or a function that cannot be found ends the program with exit status 127 and a
// message naming it, as a missing library at start-up would.
void* lazySymbol(const char* soname, const char* function);

}  // namespace fh
