#pragma once
#include <QString>
#include <vector>

namespace platform {
class ReportListView;
}

namespace fixtally {

// Direction of the next header sort, shared by the eight main lists for the whole run:
// 1 ascending, 0 descending. Every header click flips it before it sorts.
extern int list_sort_flag;

// The number a cell text starts with: blanks trimmed, full-width characters read as their
// ASCII counterparts, then a leading decimal number (sign, digits, point, exponent); 0 when
// the text does not start with one. "12.5" -> 12.5, "３０" -> 30, "2012年3月5日" -> 2012.
double cell_numeric_value(const QString& text);

// The source rows 0 .. n-1 in ascending order of their values, exactly as the header sort's
// insertion search places them one after the other (values within 1e-7 count as equal, and
// the search decides where an equal value goes).
std::vector<int> insertion_sorted_rows(const std::vector<double>& values);

// The header click: disables the list, flips list_sort_flag, reorders whole rows by the
// numeric value of `column` (ascending when the flag is 1, the reverse when 0), keeps the
// current row current at its new place, and enables the list again.
void sort_list_by_column(platform::ReportListView* list, int column);

// Makes every header click of `list` sort it.
void connect_header_sorting(platform::ReportListView* list);

}  // namespace fixtally
