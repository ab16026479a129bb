#pragma once

class QPoint;

namespace fixtally {

// The five operation buttons and the matching "编辑(&E)" entries, by current module.
void operation_add();
void operation_modify();
void operation_delete();
void operation_query();
void operation_export();
// Double click on a main list (the stock list only for group 1) and right click on a row.
void main_list_double_clicked(int module);
void main_list_right_clicked(int module, const QPoint& global_position);

}  // namespace fixtally
