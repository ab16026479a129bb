#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace platform {

struct ShownMessage {
    QString text;
    QString title;
    int flags = 0;
};

// What a test installs to answer the program's prompts and to fix time. While a script is
// installed, message boxes and dialogs are not shown: they are answered from the queues below
// and recorded. Production code calls the same functions and never looks at this.
struct TestScript {
    // Answers for message boxes in the order they come; an empty queue answers IDOK.
    std::deque<int> message_answers;
    std::vector<ShownMessage> shown_messages;

    // Answers for choose_file / choose_folder; an empty queue answers "" (cancelled).
    std::deque<QString> file_answers;
    std::deque<QString> folder_answers;
    QStringList file_dialog_starts;  // the start path each choose_file was shown with

    // Drivers for modal windows in the order they open. Each gets the dialog, visible and
    // filled by its creation code, and may type, click and finally accept or reject it.
    // A dialog opened with an empty queue is recorded and rejected.
    std::deque<std::function<void(QDialog*)>> modal_drivers;
    QStringList opened_modals;  // objectName of every modal window opened

    // Today's date and time; unset means the real clock.
    std::optional<QDateTime> now;
    // Total of the fixed waits asked for; waits return at once.
    qint64 waited_ms = 0;

    QString program_folder;          // folder of the "program file"; empty means the real one
    std::optional<int> ended_with;   // exit code given to end_process
    QStringList opened_urls;         // what open_url / start_program were asked to open
    std::optional<bool> system_tray;  // whether the desktop shows tray icons; unset: ask it
};

// Installs the script (nullptr removes it). The script stays owned by the caller.
void install_test_script(TestScript* script);
TestScript* test_script();

}  // namespace platform
