/*
 * Sorts its own copy of the figures, which must not be empty.
 */
#include "Median.h"

#include <algorithm>

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
