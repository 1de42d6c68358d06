// Start-up and end of Pelorin2.
#pragma once
#include <QString>

// The title of the application object.
QString Pelorin2Title();

// Registers the pictures of the windows (once; the windows do it themselves).
void InitPelorin2Pictures();

// Everything from the application object's initialisation to the end of the
// message loop: names, title, the main window and the hidden about box, the
// loop until the main window closes, and the destruction of both windows.
// Needs a QApplication and the process's sound and message-box services.
// Returns the exit code.
int RunPelorin2();
