"""The Python module's speed: 10^6 energies through Material.range, and the parts of it.

Prints the median over repeats, one "name: value unit" line each, as scripts/bench does.
"""

import statistics
import sys
import time

import numpy as np

import vorn


def median_seconds(call, repeats=9):
    call()  # NumPy's first use and the caches
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    water = vorn.material("water, liquid")
    # Spread over the table as the vorn-calc batch is: 10^-3 to 10^4 MeV, log-uniform.
    energies = 10.0 ** np.random.default_rng(1).uniform(-3, 4, 1_000_000)
    ranges = water.range(energies)
    seconds = median_seconds(lambda: water.range(energies))
    print(f"python_range_1e6_ms: {seconds * 1e3:.1f} ms ({seconds * 1e3:.0f} ns per value)")
    seconds = median_seconds(lambda: water.energy(ranges))
    print(f"python_energy_1e6_ms: {seconds * 1e3:.1f} ms")
    seconds = median_seconds(lambda: water.stopping(energies))
    print(f"python_stopping_1e6_ms: {seconds * 1e3:.1f} ms")
    seconds = median_seconds(lambda: water.range(150.0), repeats=2001)
    print(f"python_range_scalar_us: {seconds * 1e6:.2f} us")
    seconds = median_seconds(lambda: vorn.bragg(water, 230), repeats=21)
    print(f"python_bragg_curve_ms: {seconds * 1e3:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
