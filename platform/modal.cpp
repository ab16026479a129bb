/*
 * Runs a dialog modally; under a test script it records the dialog's object name, shows it without
 * blocking and hands it to the next queued driver, rejecting it when none is queued.
 */
#include "platform/modal.h"

#include "platform/test_script.h"

#include <QCoreApplication>
#include <QDialog>

namespace platform {

int open_modal(QDialog* dialog)
{
    if (TestScript* script = test_script()) {
        script->opened_modals << dialog->objectName();
        dialog->setModal(true);
        dialog->show();
        QCoreApplication::processEvents();
        if (script->modal_drivers.empty()) {
            dialog->reject();
        } else {
            auto driver = std::move(script->modal_drivers.front());
            script->modal_drivers.pop_front();
            driver(dialog);
            // A driver that leaves the dialog open counts as a rejection, so the call never waits.
            if (dialog->isVisible())
                dialog->reject();
        }
        return dialog->result();
    }
    return dialog->exec();
}

}  // namespace platform
