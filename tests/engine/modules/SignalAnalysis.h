#pragma once
// Small measurement helpers for the engine module tests.

#include <cmath>
#include <complex>
#include <vector>

namespace TarnixTest {

// Power spectrum (|X|^2) of the first power-of-two samples of `x` under a 4-term
// Blackman-Harris window; bin k is k * sampleRate / size.
inline std::vector<double> PowerSpectrum(const std::vector<float>& x, size_t size)
{
    std::vector<std::complex<double>> a(size);
    for (size_t n = 0; n < size; ++n)
    {
        const double p = 2.0 * M_PI * static_cast<double>(n) / static_cast<double>(size);
        const double w =
            0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
        a[n] = x[n] * w;
    }
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= size; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < size; i += len)
        {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> power(size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// Times (in samples, interpolated) at which `x` crosses zero upward.
inline std::vector<double> RisingZeroCrossings(const std::vector<float>& x)
{
    std::vector<double> times;
    for (size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
            times.push_back(static_cast<float>(n - 1) + x[n - 1] / (x[n - 1] - x[n]));
    return times;
}

}  // namespace TarnixTest
