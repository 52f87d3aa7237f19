#pragma once
// A bench case and its plain reference timed by the same clock in the same run: the thread's
// processor time (so that on a busy machine the work is counted, not the waits for a core), and
// the counters "ref_per_item" (seconds per item of the reference) and "ratio" (the case's time
// over the reference's).

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

struct SideBySide {
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    }
    template <class Work>
    static double time(Work&& work) {
        const double start = now();
        work();
        return now() - start;
    }
    // Adds the reference's time per item and the ratio to the case's counters; `items` is the
    // number of items both handled, `name` the reference counter's name.
    void report(benchmark::State& state, double items, const char* name = "ref_per_item") const {
        state.counters[name] = benchmark::Counter(items > 0.0 ? reference / items * 1e-9 : 0.0);
        state.counters["ratio"] = benchmark::Counter(reference > 0.0 ? world / reference : 0.0);
    }
    double world = 0.0;     // ns of the case
    double reference = 0.0; // ns of the reference
};
