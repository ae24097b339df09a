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

bool CpuHasAvx512()
{
#if BRIMORA_HAVE_AVX2_TARGET
    static const bool has = []
    {
        __builtin_cpu_init();
        return CpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 &&
               __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
               __builtin_cpu_supports("avx512vbmi2") != 0 &&
               __builtin_cpu_supports("avx512vpopcntdq") != 0;
    }();
    return has;
#else
    return false;
#endif
}
