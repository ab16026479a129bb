#pragma once

namespace fixtally {

// Value-axis maxima: the first step of the ladder 1000, 5000, 10000, 50000, 100000, ... (the
// line chart's ladder has no 5000) that the value does not exceed by more than 1e-7. The
// ladder goes on without end, so that the axis always reaches the value.
// The bar chart's value is 0.8 times the expenses plus the takings, in single precision.
double bar_axis_maximum(double expenses, double takings);
// The line chart's value is the largest expenses plus takings of any month row.
double line_axis_maximum(double largest_month_sum);

}  // namespace fixtally
