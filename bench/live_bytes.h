// Live heap bytes of a benchmark program, to tell what a structure costs per entry: the global
// operator new and delete count what malloc gave. Include it in one source file of a program.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace vigilor::bench {
inline std::size_t live_bytes = 0;
}  // namespace vigilor::bench

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    vigilor::bench::live_bytes += malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p) vigilor::bench::live_bytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
