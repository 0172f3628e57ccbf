#pragma once

#include <cstring>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace ostrel
{

/** Element-wise loops over blocks of samples, four at a time.

    GCC at -O2 (the RelWithDebInfo build that the tests and benchmarks run) leaves a
    loop of unknown length one sample at a time, so the chain's gains, mixes and
    copies would all run scalar. A loop written with eachSample() is written once, as
    a generic lambda over a lane type L that offers L::load, L::store, L::splat, the
    arithmetic operators and a per-lane choice (L::above, L::anyOf, L::choose): the
    body runs for four neighbouring samples with L = FourLanes, and for the last few
    with L = OneLane. Both run the same operations in the same order, so every sample
    gets exactly the result the plain scalar loop would give it, whichever width
    computed it.

    Without GCC's or Clang's vector types (MSVC) every sample takes the one-lane path.
*/
namespace lanes
{
    struct OneLane
    {
        using V = float;
        static constexpr int width = 1;

        static V load (const float* p) noexcept       { return *p; }
        static void store (float* p, V v) noexcept    { *p = v; }
        static V splat (float v) noexcept             { return v; }

        using Mask = bool;
        static Mask above (V a, V b) noexcept         { return a > b; }
        static bool anyOf (Mask m) noexcept           { return m; }
        static V choose (Mask m, V a, V b) noexcept   { return m ? a : b; }
    };

#if defined (__GNUC__) || defined (__clang__)
 #define OSTREL_SAMPLE_LANES 1

    struct FourLanes
    {
        typedef float V __attribute__ ((vector_size (16)));
        static constexpr int width = 4;

        static V load (const float* p) noexcept       { V v; std::memcpy (&v, p, sizeof v); return v; }
        static void store (float* p, V v) noexcept    { std::memcpy (p, &v, sizeof v); }
        static V splat (float v) noexcept             { return V { v, v, v, v }; }

        /** Per lane all ones where a > b (never for a NaN), else zero. */
        typedef int Mask __attribute__ ((vector_size (16)));
        static Mask above (V a, V b) noexcept         { return a > b; }
       #if defined (__SSE__)
        static bool anyOf (Mask m) noexcept           { return _mm_movemask_ps ((__m128) m) != 0; }
       #else
        static bool anyOf (Mask m) noexcept           { return (m[0] | m[1] | m[2] | m[3]) != 0; }
       #endif
        static V choose (Mask m, V a, V b) noexcept   { return (V) ((m & (Mask) a) | (~m & (Mask) b)); }
    };
#else
 #define OSTREL_SAMPLE_LANES 0
#endif
} // namespace lanes

/** Calls body (lane, i) for i = 0 .. n - 1, lane.width samples from i at a time. The
    body is taken by value: its captures then stay in registers, where the stores
    through the samples' pointers could otherwise reach them. */
template <typename Body>
inline void eachSample (int n, Body body) noexcept
{
    int i = 0;

   #if OSTREL_SAMPLE_LANES
    for (; i + lanes::FourLanes::width <= n; i += lanes::FourLanes::width)
        body (lanes::FourLanes {}, i);
   #endif

    for (; i < n; ++i)
        body (lanes::OneLane {}, i);
}

/** x[i] *= gain for both channels of a stereo pair. */
inline void multiplyPair (float* left, float* right, float gain, int n) noexcept
{
    eachSample (n, [=] (auto lane, int i)
    {
        using L = decltype (lane);
        const auto g = L::splat (gain);
        L::store (left + i, L::load (left + i) * g);
        L::store (right + i, L::load (right + i) * g);
    });
}

} // namespace ostrel
