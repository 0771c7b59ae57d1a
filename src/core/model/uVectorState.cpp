/*
 * On x86 builds, clears the upper vector register state only when the CPU reports AVX, which is
 * checked once; other builds do nothing.
 */
#include "core/model/uVectorState.h"

#if defined(__x86_64__) || defined(__i386__)
namespace {
__attribute__((target("avx"))) void ClearUpperVectorState() {
  __builtin_ia32_vzeroupper();
}
} // namespace

void CleanVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ClearUpperVectorState();
}
#else
void CleanVectorState() {}
#endif
