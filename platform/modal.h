#pragma once

class QDialog;

namespace platform {

// Runs the dialog's modal loop and returns its result (QDialog::Accepted or Rejected).
int open_modal(QDialog* dialog);

}  // namespace platform
