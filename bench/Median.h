#pragma once

#include <vector>

// The median of the figures, the mean of the middle two for an even count.
double Median(std::vector<double> values);
