// core/drawing/avx2_region.h: marks a stretch of code to be compiled for AVX2, for loops that
// are chosen at run time only on processors that have it. gcc and clang spell this differently.
#pragma once

#ifdef __clang__
#define VX_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define VX_AVX2_END _Pragma("clang attribute pop")
#else
#define VX_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define VX_AVX2_END _Pragma("GCC pop_options")
#endif
