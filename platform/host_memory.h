#pragma once
// The host running out of memory. The program's own allocations go through DOS, which answers
// with nothing; everything else (the machine, a front-end's picture, a tool's buffers) asks the
// host through operator new, which throws std::bad_alloc. That is caught only at the edges: a
// program's run on the machine (machine.host_out_of_memory), a writer thread, and the main
// functions, which end with the out-of-memory message and status 1.

// Puts a small reserve aside and installs the handler that gives it back at the first refused
// allocation, so that the exception which reports it can itself still be allocated (the C++
// runtime's own emergency pool is empty in a process that started with almost no memory).
// False when not even the reserve could be had.
bool hold_host_memory_reserve();
