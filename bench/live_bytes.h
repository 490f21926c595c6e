// Live heap bytes of a benchmark program, to tell what a structure costs per entry: the global
// operator new and delete count what malloc gave. Include it in one source file of a program.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vigilor::bench {
inline std::size_t live_bytes = 0;
// Both deletes free here: one calling the other lets GCC see malloc's pointer reach operator
// delete once new is inlined, and warn of a mismatch.
inline void release(void* p) noexcept {
    if (p) live_bytes -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace vigilor::bench

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    vigilor::bench::live_bytes += malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    vigilor::bench::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    vigilor::bench::release(p);
}
