#pragma once

class QWidget;

namespace platform {

// Applies each QLineEdit's dynamic property "inputKind" below `root`: "normal", "readonly",
// "password", "integerText", "decimalText", "integer", "longInteger", "double".
void apply_input_kinds(QWidget* root);

}  // namespace platform
