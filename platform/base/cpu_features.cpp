/*
 * Answers from a function-local static, so even concurrent first calls probe the processor just
 * once.
 */
#include "platform/base/cpu_features.h"

bool CpuHasAvx2()
{
#if BRIMORA_HAVE_AVX2_TARGET
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}
