// Figures of several runs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

struct Stats {
    std::vector<double> values;

    void add(double value) { values.push_back(value); }
    bool empty() const { return values.empty(); }
    double at(double fraction) const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        // Picks the nearest rank from a sorted copy, so values keep their order: with 4 values,
        // 0.5 gives 1.5, which lround rounds up to index 2, the upper middle.
        return sorted[static_cast<size_t>(std::lround(fraction * static_cast<double>(sorted.size() - 1)))];
    }
    double min() const { return at(0); }
    double median() const { return at(0.5); }
    double max() const { return at(1); }
};
